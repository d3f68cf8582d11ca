'use strict';

// The addon's suites again, with the WebAssembly build as the module under
// test (test/support/module.js loads what ARGLINE_TEST_MODULE names). Every
// suite must pass; the few checks that only make sense for a native binary
// skip themselves, and say so.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');

const root = path.join(__dirname, '..', '..');
const built = path.join(root, 'build', 'wasm', 'argline.wasm');

const suites = fs
  .readdirSync(path.join(root, 'test'))
  .filter((file) => file.endsWith('.test.js'))
  .sort()
  .map((file) => path.join('test', file));

test('the addon suites pass against the WebAssembly build', () => {
  assert.ok(fs.existsSync(built), `${built} is missing: run npm run build:wasm (npm test does)`);
  const env = { ...process.env, ARGLINE_TEST_MODULE: path.join(root, 'wasm', 'index.js') };
  // A nested test run that inherits NODE_TEST_CONTEXT runs no files.
  delete env.NODE_TEST_CONTEXT;
  const run = spawnSync(process.execPath, ['--test', ...suites], {
    cwd: root,
    env,
    encoding: 'utf8',
    maxBuffer: 256 << 20,
  });
  const output = run.stdout + run.stderr;
  const failures = output.split('\n').filter((line) => /^\s*not ok /.test(line));
  assert.deepEqual(failures, [], output.slice(-20000));
  assert.equal(run.status, 0, output.slice(-20000));
  // The WebAssembly build was the one tested: the native-only check skipped.
  assert.match(output, /# SKIP \S*wasm\/index\.js loads no native binary/);
  assert.match(output, /^# fail 0$/m);
});
