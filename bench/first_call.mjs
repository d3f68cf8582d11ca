// What a short-lived process pays: the time to load the package, its first
// call (a configuration not seen before, code not yet compiled), the CPU
// time of the whole process up to the end of that call (every thread, Node's
// own start included), and the time per call with V8's JIT turned off
// (`--jitless`, as some locked-down hosts run), each the median over fresh
// processes. A first row gives the same process that loads and calls
// nothing, so that what the package adds to a command-line tool that parses
// one line shows. Another build can be measured beside it by naming its
// entry or .node file.
//
// With BENCH_COMPILE_CACHE=1, each build also runs with Node.js's compile
// cache (NODE_COMPILE_CACHE, Node.js 22.1 and later), filled by one process
// before the timed ones: what a tool that turns the cache on gets from it.
//
// The processes run without NODE_EXTRA_CA_CERTS: Node reads those
// certificates at every start, before any module loads, which can cost more
// CPU than all the rest of a short process and would hide what the package
// adds.
//
//   node bench/first_call.mjs [module ...]
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import * as nodeModule from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
// "<module>#cached" is the module run with a compile cache of its own.
const CACHED = '#cached';
const splitCached = (module) =>
  module.endsWith(CACHED) ? { file: module.slice(0, -CACHED.length), cached: true } : { file: module, cached: false };

const named = process.argv.length > 2 ? process.argv.slice(2) : [root];
const withCache = process.env.BENCH_COMPILE_CACHE === '1';
if (withCache && typeof nodeModule.enableCompileCache !== 'function') {
  console.error(`Node.js ${process.version} has no compile cache (22.1 and later have one)`);
  process.exit(1);
}
// Each build, and then each again with a cache of its own.
const cacheRoot = withCache ? mkdtempSync(join(tmpdir(), 'argline-bench-cache-')) : null;
const modules = withCache ? [...named, ...named.map((module) => `${module}${CACHED}`)] : named;
const PROCESSES = Number(process.env.BENCH_PROCESSES ?? 15);
const JITLESS_CALLS = 20000;

// One process: load, one call, then (for --jitless) many calls of the short
// line; times in ns. Without a module, it loads and calls nothing.
const probe = `
  const { workloads } = await import(${JSON.stringify(new URL('./workloads.mjs', import.meta.url).href)});
  const { text, config } = workloads[0];
  const { createRequire } = await import('node:module');
  const require = createRequire(import.meta.url);
  const none = process.argv[1] === '';
  let t = process.hrtime.bigint();
  const { parser } = none ? { parser: () => {} } : require(process.argv[1]);
  const load = Number(process.hrtime.bigint() - t);
  t = process.hrtime.bigint();
  parser(text, config);
  const first = Number(process.hrtime.bigint() - t);
  const used = process.cpuUsage();
  const cpu = (used.user + used.system) * 1e3;
  const calls = Number(process.argv[2]);
  t = process.hrtime.bigint();
  for (let i = 0; i < calls; i++) parser(text, config);
  const each = calls > 0 ? Number(process.hrtime.bigint() - t) / calls : 0;
  console.log(JSON.stringify({ load, first, cpu, each }));
`;

const env = { ...process.env };
delete env.NODE_EXTRA_CA_CERTS;

function run(module, flags, calls) {
  const { file, cached } = splitCached(module);
  const cacheEnv = cached ? { NODE_COMPILE_CACHE: join(cacheRoot, String(modules.indexOf(module))) } : {};
  const output = execFileSync(
    process.execPath,
    [...flags, '--input-type=module', '-e', probe, file, String(calls)],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], env: { ...env, ...cacheEnv } },
  );
  return JSON.parse(output);
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const us = (ns) => `${(ns / 1e3).toFixed(1)} us`;
const ms = (ns) => `${(ns / 1e6).toFixed(2)} ms`;
const nameOf = (module) => {
  const { file, cached } = splitCached(module);
  const name = file === root ? 'this checkout' : file;
  return cached ? `${name}, compile cache` : name;
};

// The bare process first, named by the empty string.
const measured = ['', ...modules];
console.log(`node ${process.version}, short line, medians of ${PROCESSES} fresh processes\n`);
console.log('| build | load | first call | whole process CPU | per call, --jitless |');
console.log('|---|---|---|---|---|');
const samples = measured.map((module) => ({
  load: [],
  first: [],
  started: [],
  cpu: [],
  jitless: module === '' ? null : [],
}));
// One process fills each cache, and the timed ones read it.
for (const module of modules) if (splitCached(module).cached) run(module, [], 0);
// Interleaved, so that drift hits every build alike.
for (let round = 0; round < PROCESSES; round++) {
  measured.forEach((module, i) => {
    const cold = run(module, [], 0);
    samples[i].load.push(cold.load);
    samples[i].first.push(cold.first);
    samples[i].started.push(cold.load + cold.first);
    samples[i].cpu.push(cold.cpu);
    if (round < 5 && samples[i].jitless !== null) {
      // V8 runs no WebAssembly without its JIT: that build gets no figure.
      try {
        samples[i].jitless.push(run(module, ['--jitless'], JITLESS_CALLS).each);
      } catch {
        samples[i].jitless = null;
      }
    }
  });
}
const bareCpu = median(samples[0].cpu);
measured.forEach((module, i) => {
  const s = samples[i];
  const cpu = `${ms(median(s.cpu))} (${(median(s.cpu) / bareCpu).toFixed(2)}x)`;
  if (module === '') {
    console.log(`| no module (the process alone) | - | - | ${cpu} | - |`);
    return;
  }
  const jitless = s.jitless === null ? 'none (no WebAssembly under --jitless)' : us(median(s.jitless));
  console.log(`| ${nameOf(module)} | ${us(median(s.load))} | ${us(median(s.first))} | ${cpu} | ${jitless} |`);
});

// Each further build against the first one named, from the same medians.
if (modules.length > 1) {
  const ratio = (i, field) => `${(median(samples[i][field]) / median(samples[1][field])).toFixed(2)}x`;
  console.log(`\nAgainst ${nameOf(modules[0])}:\n`);
  console.log('| build | first call | load and first call | whole process CPU |');
  console.log('|---|---|---|---|');
  for (let i = 2; i < measured.length; i++) {
    console.log(`| ${nameOf(measured[i])} | ${ratio(i, 'first')} | ${ratio(i, 'started')} | ${ratio(i, 'cpu')} |`);
  }
}
if (cacheRoot !== null) rmSync(cacheRoot, { recursive: true, force: true });
