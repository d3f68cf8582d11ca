'use strict';

// JavaScript that runs in the middle of a call (a setter the result meets, a
// Proxy trap or getter on the configuration) may call parser again: each
// call has state of its own, and what caller code throws reaches the caller
// as it was thrown.

const test = require('node:test');
const assert = require('node:assert/strict');
const { cfg } = require('./support/config.js');
const { parser } = require('./support/module.js');

// An inherited setter named `name` for the length of `body`.
function withSetter(name, set, body) {
  Object.defineProperty(Object.prototype, name, { __proto__: null, configurable: true, set });
  try {
    return body();
  } finally {
    delete Object.prototype[name];
  }
}

const manyKeys = (prefix, count) => Array.from({ length: count }, (_, i) => `--${prefix}${i}=${prefix}${i}v`).join(' ');
const expectedKeys = (prefix, count) =>
  Object.fromEntries(Array.from({ length: count }, (_, i) => [`${prefix}${i}`, `${prefix}${i}v`]));

test('a setter that parses again, while the result is filled, leaves both results whole', () => {
  // Outer results whose words fit the words a call starts with, and others
  // that outnumber them; inner results of both kinds.
  // The setter comes first too, so that the inner call runs before the
  // outer one has read the words of anything after it.
  for (const [before, outerKeys, innerKeys] of [[40, 40, 40], [40, 40, 300], [300, 300, 40], [0, 40, 20]]) {
    const inner = [];
    const outer = withSetter(
      'trap',
      (value) => inner.push({ ...parser(`${manyKeys('in', innerKeys)} ${value}`, cfg()) }),
      () => parser(`${manyKeys('a', before)} --trap=x ${manyKeys('b', outerKeys)}`, cfg()),
    );
    const label = `${before} and ${outerKeys} keys around a setter whose call gives ${innerKeys}`;
    assert.deepEqual({ ...outer }, { ...expectedKeys('a', before), ...expectedKeys('b', outerKeys) }, label);
    assert.deepEqual(inner, [{ ...expectedKeys('in', innerKeys), file: 'x' }], label);
  }
});

test('a Proxy trap that parses again while the configuration is read', () => {
  const seen = [];
  const config = new Proxy(cfg({ prefixes: ['++'] }), {
    get(target, key) {
      if (key === 'separators') seen.push({ ...parser('--k=v --w:z a b c', cfg()) });
      return target[key];
    },
  });
  assert.deepEqual({ ...parser('++x=1 ++y:2 f', config) }, { x: '1', y: '2', file: 'f' });
  assert.deepEqual(seen, [{ k: 'v', w: 'z', file: 'a', mode: 'b', __text: 'c' }]);
});

test("a setter's exception reaches the caller, whatever the setter did to its own name first", () => {
  const thrown = new Error('thrown by a setter');
  for (const [name, redefine] of [
    ['made read-only', (key) => Object.defineProperty(Object.prototype, key, { value: 'r', writable: false })],
    ['made a getter alone', (key) => Object.defineProperty(Object.prototype, key, { get: () => 'g', set: undefined })],
    ['left as it was', () => {}],
  ]) {
    let caught;
    withSetter(
      'trap',
      () => {
        redefine('trap');
        throw thrown;
      },
      () => {
        try {
          parser('--a=1 --trap=v --b=2', cfg());
        } catch (error) {
          caught = error;
        }
      },
    );
    assert.equal(caught, thrown, name);
  }
});
