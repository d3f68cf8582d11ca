// Runs under callgrind for `instructions.mjs`: for each workload, a warm-up,
// then `calls` calls of argline's `parser`, then the same of the floor's,
// five times over, with a call of the floor's `mark` between phases so that
// the counter dumps each phase on its own (the median of the five leaves out
// a phase that a garbage collection happened to fall into). Prints the plan
// of phases as JSON.
import { createRequire } from 'node:module';
import { instructionWorkloads } from './workloads.mjs';

const require = createRequire(import.meta.url);
const { parser } = require('..');
const [floorPath, scale] = process.argv.slice(2);
const floor = require(floorPath);

const WARM_UP = 20;
const REPEATS = Number(scale) > 0 ? 5 : 1;
const phases = [];
let sink = 0;

function phase(name, run, calls) {
  for (let i = 0; i < calls; i++) sink ^= Object.keys(run()).length;
  floor.mark();
  phases.push({ name, calls });
}

floor.mark(); // everything before this dump is start-up
for (const workload of instructionWorkloads) {
  const { text, config } = workload;
  const calls = Math.max(1, Math.round(workload.calls * Number(scale)));
  floor.prepare(parser(text, config));
  phase('warm-up', () => parser(text, config), WARM_UP);
  phase('warm-up', () => floor.parser(text, config), WARM_UP);
  for (let repeat = 0; repeat < REPEATS; repeat++) {
    phase(`${workload.name}\targline`, () => parser(text, config), calls);
    phase(`${workload.name}\tfloor`, () => floor.parser(text, config), calls);
  }
}
console.log(JSON.stringify(phases));
if (sink === 0.5) console.log(sink);
