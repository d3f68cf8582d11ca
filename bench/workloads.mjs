// The named inputs the benchmark runs every contender on.

const standardConfig = {
  options: [{ name: 'target' }, { name: 'dir' }],
  prefixes: ['--', '-'],
  separators: ['=', ':'],
  quotes: [['"', '"'], ["'", "'"]],
};

// A typical interactive line: two positionals, both prefixes, both
// separators, both quote styles.
const shortLine = `build "my app" --mode=release -j:4 'src dir' --verbose`;

// 40 tokens: quotes, repeated keys and text outside ASCII.
const fortyTokenLine = [
  'deploy', '"web frontend"', '--env=production', '--region:eu-west-1',
  '--tag=blue', '--tag=canary', '--tag=2026', '-v', '--replicas=12',
  "'rolling update'", '--owner=José', '--note=“hotfix”', '--dry-run',
  '--timeout:30s', 'extra', 'words', 'über', 'naïve', '--label=a', '--label=b',
  '--label=c', '--retry=3', '-f', '--path=/srv/app', '"quoted value"',
  '--user=renée', '--lang=日本語', 'stray', '--tag=last', '--x=1', '--y:2',
  '--z=3', 'one', 'two', 'three', '--force', '--message="ship it"', 'four',
  '--end=yes', 'done',
].join(' ');

// Builds a line of at least `bytes` bytes from a repeating mix of option,
// quoted and positional tokens.
function longLine(bytes) {
  const unit = '--key=value "quoted text here" plain --flag -x:1 word über ';
  return unit.repeat(Math.ceil(bytes / unit.length)).slice(0, bytes).trimEnd();
}

// Text beyond Latin-1, as a chat in Japanese or one full of emoji has:
// short values and positional words of three- and four-byte characters,
// 4,096 code units of it.
const japaneseConfig = {
  options: [{ name: 'who' }],
  prefixes: ['--'],
  separators: ['='],
  quotes: [['「', '」']],
};
const japaneseUnit = '--名前=田中 「東京 都」 絵文字😀 --件名=会議 普通の言葉 ';
const japaneseLine = japaneseUnit.repeat(Math.ceil(4096 / japaneseUnit.length)).slice(0, 4096).trimEnd();

const manyOptionsLine = Array.from({ length: 2000 }, (_, i) => `--opt${i}=v${i}`).join(' ');

// A wide configuration: every list 30 entries long, the ones that match last.
const wideConfig = {
  options: [{ name: 'target' }, { name: 'dir' }],
  prefixes: [...Array.from({ length: 29 }, (_, i) => `+${i}+`), '--'],
  separators: [...Array.from({ length: 29 }, (_, i) => `~${i}~`), '='],
  quotes: [...Array.from({ length: 29 }, (_, i) => [`<${i}`, `${i}>`]), ['"', '"']],
};

// Eight commands of a chat bot or a shell, each with the configuration its
// own author gave it: prefixes, separators and quote pairs vary from one to
// the next. A program parses with them in turn, one command per call.
const commands = [
  ['deploy web --env=prod --region=eu "blue green"', {
    options: [{ name: 'command' }, { name: 'service' }],
    prefixes: ['--', '-'],
    separators: ['='],
    quotes: [['"', '"']],
  }],
  ['!ban @user reason:"spam links" days:7', {
    options: [{ name: 'target' }],
    prefixes: ['!'],
    separators: [':'],
    quotes: [['"', '"'], ["'", "'"]],
  }],
  ['/remind me in 10m /to:"stand up"', {
    options: [{ name: 'who' }, { name: 'when' }],
    prefixes: ['/'],
    separators: [':'],
    quotes: [['"', '"']],
  }],
  ['git commit -m «first commit» --author=José', {
    options: [{ name: 'tool' }, { name: 'verb' }],
    prefixes: ['--', '-'],
    separators: ['='],
    quotes: [['«', '»'], ['"', '"']],
  }],
  ['play +volume=80 +shuffle [lofi beats]', {
    options: [{ name: 'action' }],
    prefixes: ['+'],
    separators: ['='],
    quotes: [['[', ']']],
  }],
  ['set key value ttl~60 «a b»', {
    options: [{ name: 'op' }, { name: 'key' }, { name: 'value' }],
    prefixes: ['ttl'],
    separators: ['~'],
    quotes: [['«', '»']],
  }],
  ['search --query "rust async" --limit:20 --lang=en', {
    options: [{ name: 'mode' }],
    prefixes: ['--'],
    separators: ['=', ':'],
    quotes: [['"', '"'], ["'", "'"]],
  }],
  ['weather Paris ::units=metric ::days=3', {
    options: [{ name: 'what' }, { name: 'where' }],
    prefixes: ['::'],
    separators: ['='],
    quotes: [],
  }],
].map(([text, config]) => ({ text, config }));

// 5,000 prefixes of about 20 bytes, some 100 KiB of text, with the two the
// line uses last, so that every one of them is in play.
const manyPrefixesConfig = {
  options: [{ name: 'target' }, { name: 'dir' }],
  prefixes: [...Array.from({ length: 4998 }, (_, i) => `--command-option-${i}-`), '--', '-'],
  separators: ['=', ':'],
  quotes: [['"', '"'], ["'", "'"]],
};

// `calls`: how many calls the instruction count averages over. `inputs`:
// the (text, config) pairs a workload parses in turn, one per call; a
// workload without them parses its one text and configuration every call.

export const workloads = [
  { name: 'short line (6 tokens)', text: shortLine, config: standardConfig, calls: 200 },
  { name: '40-token line', text: fortyTokenLine, config: standardConfig, calls: 100 },
  {
    name: '64 KiB line',
    text: longLine(64 * 1024),
    config: standardConfig,
    throughput: true,
    calls: 10,
  },
  {
    name: '4 MiB line',
    text: longLine(4 * 1024 * 1024),
    config: standardConfig,
    throughput: true,
    isolated: true,
  },
  { name: '2,000 distinct options', text: manyOptionsLine, config: standardConfig, calls: 10 },
  { name: 'short line, 30x30x30 config', text: shortLine, config: wideConfig, calls: 100 },
  {
    name: 'eight commands in turn',
    text: commands[0].text,
    config: commands[0].config,
    inputs: commands,
  },
  { name: 'short line, 5,000 prefixes', text: shortLine, config: manyPrefixesConfig },
  { name: '4,096 units of Japanese text', text: japaneseLine, config: japaneseConfig, throughput: true },
];

// The (text, config) pairs of a workload, one per call in turn.
export const inputsOf = (workload) =>
  workload.inputs ?? [{ text: workload.text, config: workload.config }];

// The workloads whose instructions per call are counted, argline against
// the floor (`npm run bench:instructions`).
export const instructionWorkloads = workloads.filter((w) => w.calls !== undefined);
