'use strict';

// Runs every suite: the core's C++ tests through CTest, then the addon's
// JavaScript tests. Stops at the first suite that fails.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const coreBuild = path.join(root, 'build', 'core-tests');
const jobs = String(require('node:os').availableParallelism());

// Every *.test.js below test/, named one by one: Node.js 20 would also run
// any other script there, and from 22 on a bare folder is not a pattern.
function javascriptTests() {
  return fs
    .readdirSync(path.join(root, 'test'), { recursive: true })
    .filter((file) => file.endsWith('.test.js'))
    .sort()
    .map((file) => path.join('test', file));
}

function run(command, args) {
  console.log(`\n> ${command} ${args.join(' ')}`);
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

try {
  run('cmake', ['-S', '.', '-B', coreBuild, '-DARGLINE_BUILD_TESTS=ON']);
  run('cmake', ['--build', coreBuild, '--parallel', jobs]);
  run('ctest', ['--test-dir', coreBuild, '--output-on-failure', '--parallel', jobs]);
  run(process.execPath, [path.join('wasm', 'build.js')]);
  run(process.execPath, ['--test', ...javascriptTests()]);
} catch (error) {
  process.exitCode = error.status || 1;
}
