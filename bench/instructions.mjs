// Counts the instructions of one whole call of `parser`: the reader and the
// filler in JavaScript, the crossing, the parse, V8 and the C library, all of
// it, against the floor (bench/floor/floor.c: the Node-API calls that reading
// the configuration call by call takes, and nothing else). Instruction counts
// do not drift with the machine's load the way times do, so a change can be
// judged from one run. Needs valgrind and a C compiler.
//
//   npm run bench:instructions            the table
//   node bench/instructions.mjs --smoke   one call per phase, checks it runs
//
// node runs with --jitless, so that no JIT compiles code in the middle of
// the count; the JavaScript then runs in V8's interpreter, which costs more
// instructions than compiled code would, for argline's reader and filler as
// for the probe's loop around both contenders. callgrind counts everything
// and dumps at each call of the floor's `mark`, one phase per dump.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildFloor } from './floor/build.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const smoke = process.argv.includes('--smoke');
const outDir = path.join(root, 'build', 'instructions');

// The parse itself, the core's `run_parser`: counted apart, so that the
// boundary's own share can be set against the floor.
const CORE_ENTRY = /^argline::run_parser\(/;

// Instructions by the object they ran in, their sum, and the share spent in
// the core's entry and below, for one dump.
function readDump(file) {
  const byObject = new Map();
  const names = { ob: new Map(), fn: new Map() };
  let object = '?';
  let inCore = false;
  let total = 0;
  let core = 0;
  let afterCall = false;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const named = /^c?(ob|fn)=(?:\((\d+)\))?\s*(.*)$/.exec(line);
    if (named) {
      const [, kind, id, name] = named;
      if (id && name) names[kind].set(id, name);
      const resolved = name || names[kind].get(id) || '?';
      if (line.startsWith('ob=')) object = resolved;
      if (line.startsWith('fn=')) inCore = CORE_ENTRY.test(resolved);
      continue;
    }
    if (line.startsWith('calls=')) {
      afterCall = true; // the next cost line is the callee's, counted there
      continue;
    }
    if (/^[+\-*\d]/.test(line)) {
      const cost = Number(line.split(/\s+/)[1] ?? 0);
      if (inCore) core += cost; // self cost and what it called
      if (afterCall) {
        afterCall = false;
        continue;
      }
      total += cost;
      byObject.set(object, (byObject.get(object) ?? 0) + cost);
    }
  }
  return { total, core, byObject };
}

const objectName = (file) => {
  const base = path.basename(file);
  if (base.endsWith('.node')) return base;
  if (/^libc[.-]/.test(base)) return 'libc';
  if (/^libstdc\+\+/.test(base)) return 'libstdc++';
  if (base === 'node' || file === '?') return 'node';
  return base;
};

function summarise(byObject, calls) {
  const merged = new Map();
  for (const [file, cost] of byObject) {
    const name = objectName(file);
    merged.set(name, (merged.get(name) ?? 0) + cost / calls);
  }
  return merged;
}

const fmt = (n) =>
  n >= 1e6 ? `${(n / 1e6).toFixed(2)}M` : n >= 1e3 ? `${(n / 1e3).toFixed(1)}k` : n.toFixed(0);

const floor = buildFloor();
fs.rmSync(outDir, { recursive: true, force: true });
fs.mkdirSync(outDir, { recursive: true });
const out = path.join(outDir, 'callgrind.out');
const plan = JSON.parse(
  execFileSync('valgrind', [
    '--tool=callgrind', `--callgrind-out-file=${out}`,
    '--dump-before=floor_mark',
    process.execPath, '--jitless',
    path.join(root, 'bench', 'instructions_probe.mjs'), floor, smoke ? '0' : '1',
  ], { stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 26 }).toString(),
);

// Dump 1 ends start-up; dump k + 1 ends phase k.
const results = new Map();
plan.forEach((phase, k) => {
  if (phase.name === 'warm-up') return;
  const [workload, contender] = phase.name.split('\t');
  const { total, core, byObject } = readDump(`${out}.${k + 2}`);
  const entry = results.get(workload) ?? { argline: [], floor: [] };
  entry[contender].push({
    perCall: total / phase.calls,
    corePerCall: core / phase.calls,
    byObject: summarise(byObject, phase.calls),
  });
  results.set(workload, entry);
});
// The median phase of each contender.
for (const entry of results.values()) {
  for (const contender of ['argline', 'floor']) {
    const phases = entry[contender].sort((a, b) => a.perCall - b.perCall);
    entry[contender] = phases[phases.length >> 1];
  }
}

console.log(`node ${process.version} --jitless, instructions per whole call\n`);
console.log(
  '| workload | argline | floor | ratio | of which run_parser | argline without run_parser | its ratio |',
);
console.log('|---|---|---|---|---|---|---|');
for (const [workload, { argline, floor: base }] of results) {
  const boundary = argline.perCall - argline.corePerCall;
  console.log(
    `| ${workload} | ${fmt(argline.perCall)} | ${fmt(base.perCall)} | ` +
      `${(argline.perCall / base.perCall).toFixed(2)} | ${fmt(argline.corePerCall)} | ` +
      `${fmt(boundary)} | ${(boundary / base.perCall).toFixed(2)} |`,
  );
}
console.log('\nwhere argline\'s instructions run, per call:');
for (const [workload, { argline, floor: base }] of results) {
  const parts = (byObject) =>
    [...byObject].sort((a, b) => b[1] - a[1]).filter(([, c]) => c >= 1)
      .map(([name, cost]) => `${name} ${fmt(cost)}`).join(', ');
  console.log(`  ${workload}: ${parts(argline.byObject)}   (floor: ${parts(base.byObject)})`);
}
