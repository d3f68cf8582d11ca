// Times one contender on one workload in a process of its own, so that the
// caller can give up on a peer that takes minutes (some are quadratic on
// long lines). Prints the median ns per call as JSON.
import { performance } from 'node:perf_hooks';
import { contenders } from './contenders.mjs';
import { workloads } from './workloads.mjs';

const [workloadName, contenderName, rounds] = process.argv.slice(2);
const workload = workloads.find((w) => w.name === workloadName);
const contender = contenders.find((c) => c.name === contenderName);

const times = [];
for (let round = 0; round < Number(rounds); round++) {
  const start = performance.now();
  contender.parse(workload.text, workload.config);
  times.push((performance.now() - start) * 1e6);
}
times.sort((a, b) => a - b);
console.log(JSON.stringify({ ns: times[times.length >> 1] }));
