'use strict';

// The linker that makes the addon's script and the WebAssembly build's
// CommonJS form out of ES modules: the forms it takes link and run as the
// modules do, and every other form of import or export fails the build
// with the file and line, instead of vanishing from the linked text.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { pathToFileURL } = require('node:url');

const linker = () => import(pathToFileURL(path.join(__dirname, '..', '..', 'scripts', 'link-modules.mjs')));

// Writes `files` ({ name: source }) into a folder of their own.
function modules(files) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-link-'));
  for (const [name, source] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), source);
  return folder;
}

test('the forms the linker takes link into one script that runs as the modules do', async () => {
  const { link, linkCommonJs } = await linker();
  const folder = modules({
    'a.mjs': "export const base = 40;\nexport function add(x) {\n  return x + base;\n}\nexport class Box {}\n",
    'b.mjs': "import { add, base as start } from './a.mjs';\nimport {\n  Box,\n} from './a.mjs';\n\nexport const answer = add(2) + (new Box() instanceof Box ? 0 : 1) - start + 40;\n",
  });
  const { expression, files } = await link(path.join(folder, 'b.mjs'));
  assert.deepEqual(files.map((file) => path.basename(file)), ['a.mjs', 'b.mjs']);
  const linked = vm.runInNewContext(expression);
  assert.equal(Object.getPrototypeOf(linked), null);
  assert.deepEqual(Object.keys(linked), ['answer']);
  assert.equal(linked.answer, 42);
  const { text } = await linkCommonJs(path.join(folder, 'b.mjs'));
  const module = { exports: {} };
  vm.runInNewContext(text, { module });
  assert.equal(module.exports.answer, 42);
});

test('every other form of import or export is refused, naming the file and line', async () => {
  const { link } = await linker();
  const refused = [
    ['export let', 'export let mutable = 1;\n', /a\.mjs:1: an export this linker does not take: export let/],
    ['export default', 'export default 1;\n', /a\.mjs:1: an export this linker does not take: export default/],
    ['export async function', 'export async function f() {}\n', /a\.mjs:1: an export this linker does not take/],
    ['an export list', 'const a = 1;\nexport { a };\n', /a\.mjs:2: an export this linker does not take: export \{ a \}/],
    ['a re-export', "export * from './b.mjs';\n", /a\.mjs:1: an export this linker does not take/],
    ['a default import', "import b from './b.mjs';\nexport const a = b;\n", /a\.mjs:1: an import this linker does not take/],
    ['a namespace import', "import * as b from './b.mjs';\nexport const a = b;\n", /a\.mjs:1: an import this linker does not take/],
    ['a dynamic import', "export const a = () => import('./b.mjs');\n", /a\.mjs:1: a dynamic import or import\.meta/],
    ['an indented export', 'if (true) {\n  export const a = 1;\n}\n', /a\.mjs:2: an export this linker does not take/],
    ['an import of a name not exported', "import { missing } from './b.mjs';\nexport const a = missing;\n", /has no export missing|does not provide an export named 'missing'/],
  ];
  for (const [name, source, message] of refused) {
    const folder = modules({ 'a.mjs': source, 'b.mjs': 'export const b = 1;\n' });
    await assert.rejects(link(path.join(folder, 'a.mjs')), message, name);
  }
});

test('an import cycle is refused', async () => {
  const { link } = await linker();
  const folder = modules({
    'a.mjs': "import { b } from './b.mjs';\nexport const a = () => b;\n",
    'b.mjs': "import { a } from './a.mjs';\nexport const b = () => a;\n",
  });
  await assert.rejects(link(path.join(folder, 'a.mjs')), /imported in a cycle/);
});
