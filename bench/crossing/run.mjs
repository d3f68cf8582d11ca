// Times the shapes of shapes.c side by side, with the same stand-in reader
// and filler in JavaScript: what each way of crossing costs on the short
// line, before any parsing. Builds shapes.node with the system's C compiler.
//
//   node bench/crossing/run.mjs
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const source = path.join(root, 'bench', 'crossing', 'shapes.c');
const target = path.join(root, 'build', 'crossing', 'shapes.node');
fs.mkdirSync(path.dirname(target), { recursive: true });
const header = fileURLToPath(import.meta.resolve('node-api-headers/include/node_api.h'));
execFileSync('cc', ['-O2', '-shared', '-fPIC', '-std=c11', `-I${path.dirname(header)}`, source, '-o', target]);
const m = createRequire(import.meta.url)(target);

const line = `build "my app" --mode=release -j:4 'src dir' --verbose`;
const config = { options: [{ name: 'target' }, { name: 'dir' }], prefixes: ['--', '-'], separators: ['=', ':'], quotes: [['"', '"'], ["'", "'"]] };
const shape = new Int32Array(64);
const packed = 'target\0dir\0--\0-\0=\0:\0"\0"\0\'\0\'\0';
// Where each key and value ends in the result string of shapes.c.
const ends = Int32Array.of(6, 11, 14, 20, 24, 31, 32, 33, 39, 46, 53, 57);

const read = (text, c) => {
  c.options; c.prefixes; c.separators; c.quotes;
  return [text, packed, shape];
};
function fillOne(s) {
  const o = {};
  for (let i = 0, at = 0; i < 12; i += 2) {
    const key = s.slice(at, ends[i]);
    o[key] = s.slice(ends[i], ends[i + 1]);
    at = ends[i + 1];
  }
  return o;
}
function fillMany(list) {
  const o = {};
  for (let i = 0; i < 12; i += 2) o[list[i]] = list[i + 1];
  return o;
}
m.set_js(read, fillOne);
const shapes = {
  '(a) native entry, calling the JavaScript reader and filler': m.parser_a,
  '(b) JavaScript entry, one native call, one result string': (text, c) => {
    read(text, c);
    return fillOne(m.parse_b(text, packed, shape));
  },
  '(b) JavaScript entry, one string per key and value': (text, c) => {
    read(text, c);
    return fillMany(m.parse_many(text, packed, shape));
  },
};

// The best of many batches, interleaved, so that load on a shared machine
// shows least.
const best = {};
for (let round = 0; round < 21; round++) {
  for (const [name, call] of Object.entries(shapes)) {
    const calls = 100000;
    const start = process.hrtime.bigint();
    for (let i = 0; i < calls; i++) call(line, config);
    const ns = Number(process.hrtime.bigint() - start) / calls;
    best[name] = Math.min(best[name] ?? Infinity, ns);
  }
}
console.log(`node ${process.version}, short line, best of 21 batches\n`);
for (const [name, ns] of Object.entries(best)) console.log(`${ns.toFixed(0).padStart(6)} ns  ${name}`);
