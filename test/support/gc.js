'use strict';

// A full garbage collection, on demand, in whichever engine runs the tests.
// Node.js hides `gc` unless started with --expose-gc; the flag can still be
// set at run time, and a new context then sees the function.
const v8 = require('node:v8');
const vm = require('node:vm');

function findCollector() {
  if (typeof globalThis.gc === 'function') return globalThis.gc;
  if (typeof globalThis.Bun !== 'undefined') return () => globalThis.Bun.gc(true);
  v8.setFlagsFromString('--expose-gc');
  return vm.runInNewContext('gc');
}

const collect = findCollector();

// Several passes: objects freed by one pass (weak callbacks, finalizers) are
// reclaimed by the next.
function collectGarbage() {
  for (let i = 0; i < 4; i++) collect();
}

module.exports = { collectGarbage };
