'use strict';

// Runs the test suites on what is built (`npm run build:all` builds both
// modules; `npm test` runs it first). Each part can run alone:
//   node scripts/test.js lint       the lint rule that keeps the boundary's
//                                   JavaScript on its primordials
//   node scripts/test.js core       the core's C++ tests, through CTest
//   node scripts/test.js addon      test/*.test.js on the native build, and
//                                   test/build/ (the build's own tools)
//   node scripts/test.js wasm       the WebAssembly build's files in
//                                   test/consumers/ (the addon suites against
//                                   it, beside the native build, in browsers)
//   node scripts/test.js consumers  the rest of test/consumers/
//   node scripts/test.js            all five
// The JavaScript parts asked for run as one `node --test`, so that their
// files run side by side. Stops at the first step that fails.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const coreBuild = path.join(root, 'build', 'core-tests');
const jobs = String(require('node:os').availableParallelism());

// The test/consumers/ files that check the WebAssembly build; they need no
// packed tarball.
const wasmFiles = ['wasm-suites', 'wasm-boundary', 'browser-init', 'playground'].map(
  (name) => `${name}.test.js`,
);

// The *.test.js files of one folder below test/, named one by one: Node.js
// 20 would also run any other script there, and from 22 on a bare folder is
// not a pattern.
function testFiles(folder, keep) {
  return fs
    .readdirSync(path.join(root, 'test', folder))
    .filter((file) => file.endsWith('.test.js') && keep(file))
    .sort()
    .map((file) => path.join('test', folder, file));
}

const javascriptParts = {
  addon: () => [...testFiles('', () => true), ...testFiles('build', () => true)],
  wasm: () => testFiles('consumers', (file) => wasmFiles.includes(file)),
  consumers: () => testFiles('consumers', (file) => !wasmFiles.includes(file)),
};

function run(command, args) {
  console.log(`\n> ${command} ${args.join(' ')}`);
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

function main() {
  const known = ['lint', 'core', ...Object.keys(javascriptParts)];
  const asked = process.argv.length > 2 ? process.argv.slice(2) : known;
  const unknown = asked.filter((part) => !known.includes(part));
  if (unknown.length > 0) throw new Error(`unknown part ${unknown.join(', ')}: name some of ${known.join(', ')}`);

  if (asked.includes('lint')) {
    run(process.execPath, [path.join(root, 'node_modules', 'eslint', 'bin', 'eslint.js'), 'boundary', 'wasm', 'addon']);
  }
  if (asked.includes('core')) {
    run('cmake', ['-S', '.', '-B', coreBuild, '-DARGLINE_BUILD_TESTS=ON']);
    run('cmake', ['--build', coreBuild, '--parallel', jobs]);
    run('ctest', ['--test-dir', coreBuild, '--output-on-failure', '--parallel', jobs]);
  }
  const files = known.filter((part) => asked.includes(part) && part in javascriptParts)
    .flatMap((part) => javascriptParts[part]());
  if (files.length > 0) run(process.execPath, ['--test', ...files]);
}

try {
  main();
} catch (error) {
  if (error.status === undefined) console.error(error.message);
  process.exitCode = error.status || 1;
}
