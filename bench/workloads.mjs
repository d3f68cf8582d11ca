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

const manyOptionsLine = Array.from({ length: 2000 }, (_, i) => `--opt${i}=v${i}`).join(' ');

// A wide configuration: every list 30 entries long, the ones that match last.
const wideConfig = {
  options: [{ name: 'target' }, { name: 'dir' }],
  prefixes: [...Array.from({ length: 29 }, (_, i) => `+${i}+`), '--'],
  separators: [...Array.from({ length: 29 }, (_, i) => `~${i}~`), '='],
  quotes: [...Array.from({ length: 29 }, (_, i) => [`<${i}`, `${i}>`]), ['"', '"']],
};

// `calls`: how many calls the instruction count averages over.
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
];

// The workloads whose instructions per call are counted, argline against
// the floor (`npm run bench:instructions`).
export const instructionWorkloads = workloads.filter((w) => w.calls !== undefined);
