// Times argline against its JavaScript peers on every workload. Contenders
// run interleaved, round after round, so that drift on a shared machine
// hits all of them alike; the table gives medians over the rounds.
import { performance } from 'node:perf_hooks';
import { contenders } from './contenders.mjs';
import { workloads } from './workloads.mjs';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 15);
const BATCH_MS = Number(process.env.BENCH_BATCH_MS ?? 25);

let sink = 0;

function timeBatch(contender, workload, calls) {
  const start = performance.now();
  for (let i = 0; i < calls; i++) {
    sink ^= Object.keys(contender.parse(workload.text, workload.config)).length;
  }
  return ((performance.now() - start) * 1e6) / calls;
}

// Enough calls per batch to fill BATCH_MS, found after a warm-up.
function callsPerBatch(contender, workload) {
  let calls = 1;
  for (;;) {
    const ns = timeBatch(contender, workload, calls);
    if (ns * calls >= BATCH_MS * 1e6 || calls >= 1 << 20) {
      return Math.max(1, Math.round((BATCH_MS * 1e6) / ns));
    }
    calls *= 2;
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function formatNs(ns) {
  if (ns >= 1e6) return `${(ns / 1e6).toFixed(2)} ms`;
  if (ns >= 1e3) return `${(ns / 1e3).toFixed(2)} us`;
  return `${ns.toFixed(0)} ns`;
}

function measure(workload) {
  const batches = contenders.map((c) => callsPerBatch(c, workload));
  const samples = contenders.map(() => []);
  for (let round = 0; round < ROUNDS; round++) {
    // Rotate the order each round so that no contender always runs first.
    for (let k = 0; k < contenders.length; k++) {
      const i = (k + round) % contenders.length;
      samples[i].push(timeBatch(contenders[i], workload, batches[i]));
    }
  }
  return samples.map(median);
}

console.log(`node ${process.version}, ${ROUNDS} rounds of ~${BATCH_MS} ms per contender\n`);
for (const workload of workloads) {
  const bytes = Buffer.byteLength(workload.text);
  const medians = measure(workload);
  const [ours, ...peers] = medians;
  console.log(`${workload.name} (${bytes} bytes)`);
  contenders.forEach((contender, i) => {
    const mbs = workload.throughput ? `  ${((bytes / medians[i]) * 1e3).toFixed(0)} MB/s` : '';
    const ratio = i === 0 ? '' : `  argline is ${(medians[i] / ours).toFixed(2)}x faster`;
    console.log(`  ${contender.name.padEnd(24)} ${formatNs(medians[i]).padStart(10)}${mbs}${ratio}`);
  });
  const fastestPeer = Math.min(...peers);
  console.log(`  -> vs fastest peer: ${(fastestPeer / ours).toFixed(2)}x\n`);
}
if (sink === 0.5) console.log(sink);
