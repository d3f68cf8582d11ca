'use strict';

// What the suites need to look at thrown errors.
const assert = require('node:assert');

// The value `fn` throws; fails the test when it returns instead.
function thrown(fn) {
  try {
    fn();
  } catch (e) {
    return e;
  }
  assert.fail('expected the call to throw');
}

const esc = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// An error made by the module itself: a plain Error with both fields.
function assertOwnError(e, code, message) {
  assert.ok(e instanceof Error, `not an Error: ${String(e)}`);
  assert.strictEqual(Object.getPrototypeOf(e), Error.prototype);
  assert.strictEqual(e.code, code);
  assert.strictEqual(e.message, message);
}

module.exports = { thrown, esc, assertOwnError };
