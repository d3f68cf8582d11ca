'use strict';

// Short keys seen before come back from the native side as slots that the
// module holds their strings in. Each result must still carry its own keys,
// whatever ran or failed since the slots were given: calls made while a
// result is filled, results cut short, and more keys than slots.

const test = require('node:test');
const assert = require('node:assert/strict');
const { cfg } = require('./support/config.js');
const { parser } = require('./support/module.js');

const line = (prefix, from, count) =>
  Array.from({ length: count }, (_, i) => `--${prefix}${from + i}=${prefix}${from + i}v`).join(' ');
const expected = (prefix, from, count) =>
  Object.fromEntries(Array.from({ length: count }, (_, i) => [`${prefix}${from + i}`, `${prefix}${from + i}v`]));

test('keys seen before, many more than are held, and new ones, call after call', () => {
  // 5,000 keys in all, each met again in a later line; some lines repeat a
  // key, and some keys are long enough never to be held.
  for (let round = 0; round < 3; round++) {
    for (let from = 0; from < 5000; from += 97) {
      const text = `x ${line('k', from, 120)} --k${from}=again --a-key-of-some-length${from}=1`;
      assert.deepEqual(
        { ...parser(text, cfg()) },
        {
          file: 'x',
          ...expected('k', from, 120),
          [`k${from}`]: `k${from}v again`,
          [`a-key-of-some-length${from}`]: '1',
        },
        `round ${round}, keys from ${from}`,
      );
    }
  }
});

test('calls made while a result is filled leave that result its keys', () => {
  // The inner calls meet thousands of new keys, enough to give every slot
  // again, while the outer result still has keys to set that it holds by
  // slot.
  parser(line('o', 0, 40), cfg());
  const inner = [];
  const setter = () => {
    for (let from = 0; from < 3000; from += 60) inner.push({ ...parser(line('n', from, 60), cfg()) });
  };
  Object.defineProperty(Object.prototype, 'trap', { __proto__: null, configurable: true, set: setter });
  let outer;
  try {
    outer = parser(`--trap=1 ${line('o', 0, 40)}`, cfg());
  } finally {
    delete Object.prototype.trap;
  }
  assert.deepEqual({ ...outer }, expected('o', 0, 40));
  assert.equal(inner.length, 50);
  for (const [i, result] of inner.entries()) assert.deepEqual(result, expected('n', 60 * i, 60));
  // And the slots the inner calls did not take are still right afterwards.
  assert.deepEqual({ ...parser(line('o', 0, 40), cfg()) }, expected('o', 0, 40));
});

test('results cut short, by a throwing setter or by the stack running out, leave later results right', () => {
  const thrown = new Error('thrown by a setter');
  Object.defineProperty(Object.prototype, 'trap', {
    __proto__: null,
    configurable: true,
    set() {
      throw thrown;
    },
  });
  try {
    for (let from = 0; from < 600; from += 30) {
      assert.throws(() => parser(`${line('t', from, 10)} --trap=1 ${line('t', from + 10, 20)}`, cfg()), thrown);
    }
  } finally {
    delete Object.prototype.trap;
  }
  // Calls at every depth near the stack's end, each failing wherever the
  // stack runs out, or not at all; each level tries once on the way back
  // up, the deepest first.
  let attempt = 0;
  const deep = () => {
    try {
      deep();
    } catch {
      // the stack's end, below
    }
    if (attempt >= 300) return;
    const from = 1000 + 5 * attempt++;
    try {
      parser(line('s', from, 5), cfg());
    } catch {
      // RangeError, wherever it struck
    }
  };
  deep();
  for (let from = 0; from < 600; from += 30) assert.deepEqual({ ...parser(line('t', from, 30), cfg()) }, expected('t', from, 30));
  for (let i = 0; i < attempt; i++) {
    const from = 1000 + 5 * i;
    assert.deepEqual({ ...parser(line('s', from, 5), cfg()) }, expected('s', from, 5));
  }
});
