// Times argline against its JavaScript peers on every workload. Contenders
// run interleaved, round after round, so that drift on a shared machine
// hits all of them alike; the table gives medians over the rounds.
//
//   npm run bench              the table
//   npm run bench -- --smoke   one call of each contender on each workload
//                              (argline alone on the 4 MiB line): checks
//                              that the benchmark runs, times nothing
//   npm run bench -- --floor   the floor module as one more contender (not
//                              on the 4 MiB line): the Node-API calls alone
//   npm run bench -- --baseline[=commit]
//                              argline built at that commit (2a480ee unless
//                              named) as more rows, native and WebAssembly,
//                              and the targets set against it
//
// The floor of the one-crossing design runs as three rows of its own every
// time (bench/contenders.mjs), and the run ends with the targets: each a
// ratio of two rows of this one run.
import { execFileSync } from 'node:child_process';
import { performance } from 'node:perf_hooks';
import { baselineContenders, contenders as peers, crossingFloors, floorContender } from './contenders.mjs';
import { inputsOf, workloads } from './workloads.mjs';
import { measurePeakMemory } from './memory.mjs';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 15);
const BATCH_MS = Number(process.env.BENCH_BATCH_MS ?? 25);
// A peer that takes seconds per call (quadratic on long lines) gets fewer
// rounds, so that one workload cannot hold the run for minutes.
const CONTENDER_BUDGET_MS = Number(process.env.BENCH_BUDGET_MS ?? 4000);
const MIN_ROUNDS = 3;
// On workloads marked `isolated` each peer runs in a child process, given up
// after this long.
const ISOLATED_TIMEOUT_MS = Number(process.env.BENCH_ISOLATED_TIMEOUT_MS ?? 60000);
const ISOLATED_ROUNDS = 5;

const SMOKE = process.argv.includes('--smoke');
const baselineFlag = process.argv.find((arg) => arg === '--baseline' || arg.startsWith('--baseline='));
const BASELINE = baselineFlag === undefined ? null : (baselineFlag.split('=')[1] ?? '2a480ee');
const contenders = [
  ...peers,
  ...crossingFloors(),
  ...(process.argv.includes('--floor') ? [floorContender()] : []),
  ...(BASELINE === null ? [] : baselineContenders(BASELINE)),
];

let sink = 0;

// The inputs of a workload are parsed in turn, one per call; each call is
// told its input's place in the list, for the floor's plans.
function timeBatch(contender, workload, calls) {
  const inputs = inputsOf(workload);
  const count = inputs.length;
  let turn = 0;
  const start = performance.now();
  for (let i = 0; i < calls; i++) {
    const input = inputs[turn];
    sink ^= Object.keys(contender.parse(input.text, input.config, turn)).length;
    turn = turn + 1 === count ? 0 : turn + 1;
  }
  return ((performance.now() - start) * 1e6) / calls;
}

// A first call compiles code (for the WebAssembly build, the module's
// functions too) and can take longer than a whole batch, which would make
// a plan of one call per batch, each still cold: calls are made and their
// times dropped until WARMUP_MS have passed.
const WARMUP_MS = Number(process.env.BENCH_WARMUP_MS ?? 50);
function warmUp(contender, workload) {
  const start = performance.now();
  for (let calls = 1; performance.now() - start < WARMUP_MS; calls *= 2) timeBatch(contender, workload, calls);
}

// How many calls fill a batch of BATCH_MS, and how many rounds of such
// batches fit the budget; found after a warm-up.
function plan(contender, workload) {
  warmUp(contender, workload);
  for (let calls = 1; ; calls *= 2) {
    const ns = timeBatch(contender, workload, calls);
    if (ns * calls >= BATCH_MS * 1e6 || calls >= 1 << 20) {
      const batchCalls = Math.max(1, Math.round((BATCH_MS * 1e6) / ns));
      const batchMs = (batchCalls * ns) / 1e6;
      const rounds = Math.floor(CONTENDER_BUDGET_MS / batchMs);
      return { calls: batchCalls, rounds: Math.max(MIN_ROUNDS, Math.min(ROUNDS, rounds)) };
    }
  }
}

// How many times faster argline is; a peer that timed out is at least the
// timeout's worth slower.
const formatRatio = (peerNs, oursNs) =>
  peerNs === Infinity
    ? `> ${((ISOLATED_TIMEOUT_MS * 1e6) / oursNs).toFixed(0)}x`
    : `${(peerNs / oursNs).toFixed(2)}x`;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function formatNs(ns) {
  if (Number.isNaN(ns)) return 'not run';
  if (ns === Infinity) return `> ${ISOLATED_TIMEOUT_MS / 1000} s`;
  if (ns >= 1e6) return `${(ns / 1e6).toFixed(2)} ms`;
  if (ns >= 1e3) return `${(ns / 1e3).toFixed(2)} us`;
  return `${ns.toFixed(0)} ns`;
}

// Peers on the longest line run one by one in child processes; argline runs
// here, like everywhere else.
function measureIsolated(workload) {
  return contenders.map((contender, i) => {
    if (i === 0 || contender.inProcess) return measureInProcess(workload, [contender])[0];
    if (contender.prepare) return NaN;
    const script = new URL('./isolated.mjs', import.meta.url).pathname;
    const args = [script, workload.name, contender.name, String(ISOLATED_ROUNDS)];
    try {
      return JSON.parse(execFileSync(process.execPath, args, { timeout: ISOLATED_TIMEOUT_MS })).ns;
    } catch (error) {
      if (error.signal !== 'SIGTERM') throw error;
      return Infinity; // still running when the time was up
    }
  });
}

function measureOnce(workload) {
  return contenders.map((contender, i) =>
    workload.isolated && i > 0 && !contender.inProcess ? NaN : timeBatch(contender, workload, 1),
  );
}

function measure(workload) {
  for (const contender of contenders) contender.prepare?.(workload);
  if (SMOKE) return measureOnce(workload);
  return workload.isolated ? measureIsolated(workload) : measureInProcess(workload, contenders);
}

function measureInProcess(workload, contenders) {
  const plans = contenders.map((c) => plan(c, workload));
  const samples = contenders.map(() => []);
  const rounds = Math.max(...plans.map((p) => p.rounds));
  for (let round = 0; round < rounds; round++) {
    // Rotate the order each round so that no contender always runs first.
    for (let k = 0; k < contenders.length; k++) {
      const i = (k + round) % contenders.length;
      if (round < plans[i].rounds) samples[i].push(timeBatch(contenders[i], workload, plans[i].calls));
    }
  }
  return samples.map(median);
}

// The fastest of the shell-style peers, against argline.
function versusFastest(medians) {
  const peers = medians.filter((_, i) => contenders[i].shellStyle && !Number.isNaN(medians[i]));
  if (peers.length === 0) return 'not run';
  return formatRatio(Math.min(...peers), medians[0]);
}

console.log(`node ${process.version}, up to ${ROUNDS} rounds of ~${BATCH_MS} ms per contender\n`);
const ours = {};
const rows = [];
// Every median of the run, by workload and contender.
const all = {};
for (const workload of workloads) {
  const bytes = Buffer.byteLength(workload.text);
  const medians = measure(workload);
  ours[workload.name] = medians[0];
  all[workload.name] = Object.fromEntries(contenders.map((c, i) => [c.name, medians[i]]));
  console.log(`${workload.name} (${bytes} bytes)`);
  contenders.forEach((contender, i) => {
    if (Number.isNaN(medians[i])) return console.log(`  ${contender.name.padEnd(24)}    not run`);
    const mbs = workload.throughput ? `  ${((bytes / medians[i]) * 1e3).toFixed(0).padStart(5)} MB/s` : '';
    const ratio = i === 0 ? '' : `  argline ${formatRatio(medians[i], medians[0])} faster`;
    console.log(`  ${contender.name.padEnd(24)} ${formatNs(medians[i]).padStart(10)}${mbs}${ratio}`);
  });
  console.log(`  -> vs fastest shell-style peer: ${versusFastest(medians)}\n`);
  const cell = (ns) =>
    workload.throughput && Number.isFinite(ns)
      ? `${formatNs(ns)} (${((bytes / ns) * 1e3).toFixed(0)} MB/s)`
      : formatNs(ns);
  rows.push(`| ${workload.name} | ${medians.map(cell).join(' | ')} | ${versusFastest(medians)} |`);
}

console.log(`| workload | ${contenders.map((c) => c.name).join(' | ')} | vs fastest shell-style peer |`);
console.log(`|${'---|'.repeat(contenders.length + 2)}`);
for (const row of rows) console.log(row);
console.log();

// The targets: [what, workload, row, against workload, against row, limit].
const named = (test) => contenders.find(test)?.name;
const crossing = named((c) => c.floor === 'crossing');
const mri = 'mri + string-argv';
const lexure = '@sapphire/lexure';
const base = named((c) => c.baseline === 'native');
const wasmBase = named((c) => c.baseline === 'wasm');
const targets = [
  ['short line vs one-crossing floor', 'short line (6 tokens)', 'argline', null, crossing, 2.0],
  ['40 tokens vs one-crossing floor', '40-token line', 'argline', null, crossing, 1.5],
  ['30x30x30 vs one-crossing floor', 'short line, 30x30x30 config', 'argline', null, crossing, 2.5],
  ['30x30x30 vs mri + string-argv', 'short line, 30x30x30 config', 'argline', null, mri, 0.9],
  ['eight commands vs mri + string-argv', 'eight commands in turn', 'argline', null, mri, 0.5],
  ['eight commands vs lexure', 'eight commands in turn', 'argline', null, lexure, 0.4],
  ['eight commands vs short line', 'eight commands in turn', 'argline', 'short line (6 tokens)', 'argline', 1.3],
  ['5,000 prefixes vs lexure', 'short line, 5,000 prefixes', 'argline', null, lexure, 0.5],
  ['64 KiB line vs baseline', '64 KiB line', 'argline', null, base, 0.7],
  ['4 MiB line vs baseline', '4 MiB line', 'argline', null, base, 0.6],
  ['2,000 keys vs baseline', '2,000 distinct options', 'argline', null, base, 1.0],
  ['WebAssembly eight commands vs baseline', 'eight commands in turn', 'argline (WebAssembly)', null, wasmBase, 0.4],
  ['WebAssembly vs native, short line', 'short line (6 tokens)', 'argline (WebAssembly)', null, 'argline', 1.3],
  ['WebAssembly vs native, 40 tokens', '40-token line', 'argline (WebAssembly)', null, 'argline', 1.3],
  ['WebAssembly vs native, eight commands', 'eight commands in turn', 'argline (WebAssembly)', null, 'argline', 1.3],
];
if (!SMOKE) console.log('| target | ratio | at most | met |');
if (!SMOKE) console.log('|---|---|---|---|');
for (const [what, workload, row, againstWorkload, againstRow, limit] of SMOKE ? [] : targets) {
  const ratio = againstRow === undefined ? NaN : all[workload][row] / all[againstWorkload ?? workload][againstRow];
  const met = Number.isFinite(ratio) ? (ratio <= limit ? 'yes' : 'no') : 'not run';
  console.log(`| ${what} | ${Number.isFinite(ratio) ? ratio.toFixed(2) : 'not run'} | ${limit} | ${met} |`);
}
console.log();

const growth = ours['4 MiB line'] / ours['64 KiB line'];
console.log(`4 MiB line costs ${growth.toFixed(1)}x the 64 KiB line (64x is linear)`);
const memory = measurePeakMemory();
console.log(
  `peak RSS during one 4 MiB parse: ${(memory.peakGrowth / 2 ** 20).toFixed(1)} MiB above the ` +
    `baseline, ${(memory.peakGrowth / memory.textBytes).toFixed(2)}x the text`,
);
if (sink === 0.5) console.log(sink);
