'use strict';

// Error paths leak nothing: a million calls through every kind of success
// and failure leave the process's memory where it was, and every outcome is
// the specified one. Under the sanitizer build (scripts/test-sanitize.js)
// the allocator keeps freed memory in quarantine, so there LeakSanitizer
// checks for leaks instead of the resident size.

const test = require('node:test');
const assert = require('node:assert/strict');
const v8 = require('node:v8');
const vm = require('node:vm');
const { parser } = require('./support/module.js');
const { runMixedCalls } = require('./support/call_cases.js');

v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

const underSanitizer = process.env.ARGLINE_SANITIZED === '1';
const MiB = 1024 * 1024;
const calls = 1_000_000;
const allowedGrowth = 16 * MiB;

function settledMemory() {
  for (let i = 0; i < 4; i++) collectGarbage();
  const { rss, heapUsed } = process.memoryUsage();
  return { rss, heapUsed };
}

function mib(bytes) {
  return `${(bytes / MiB).toFixed(1)} MiB`;
}

test('a million mixed calls leave memory flat and every outcome exact', (t) => {
  // Warm up with as many calls as are measured, so that compiled code,
  // caches, the allocator's arenas and V8's young generation (which newer
  // Node.js versions grow to tens of MiB under a high allocation rate) have
  // all reached their working size before the baseline is taken. Whatever
  // levels off does so in the first million; a leak keeps growing.
  assert.deepEqual(runMixedCalls(parser, calls).failures, []);
  const before = settledMemory();

  const outcome = runMixedCalls(parser, calls);
  const after = settledMemory();

  t.diagnostic(
    `${outcome.calls} calls: resident ${mib(before.rss)} -> ${mib(after.rss)}, ` +
      `live heap ${mib(before.heapUsed)} -> ${mib(after.heapUsed)}`,
  );
  assert.deepEqual(outcome.failures, []);
  assert.equal(outcome.wrong, 0);
  assert.ok(
    after.heapUsed - before.heapUsed < allowedGrowth,
    `the live JavaScript heap grew by ${mib(after.heapUsed - before.heapUsed)}`,
  );
  if (!underSanitizer) {
    assert.ok(
      after.rss - before.rss < allowedGrowth,
      `resident memory grew by ${mib(after.rss - before.rss)}`,
    );
  }
});
