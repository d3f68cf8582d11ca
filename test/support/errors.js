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

// A value that is not a string, named in the module's conversion message:
// code StringExpected, the description between backticks, and then either
// the suffixes of where it was read, each once, or (for the first argument)
// none at all. The sentence around the description is the module's own.
function assertConversionError(e, description, suffix = '') {
  assert.ok(e instanceof Error, `not an Error: ${String(e)}`);
  assert.strictEqual(Object.getPrototypeOf(e), Error.prototype);
  assert.strictEqual(e.code, 'StringExpected');
  assert.match(e.message, new RegExp('`' + esc(description) + '`'));
  if (suffix === '') {
    assert.doesNotMatch(e.message, /ParserConfig|OptionConfig/);
  } else {
    assert.ok(e.message.endsWith(suffix), e.message);
    assert.strictEqual(e.message.split('ParserConfig.').length, 2, e.message);
  }
}

module.exports = { thrown, assertOwnError, assertConversionError };
