'use strict';

// A caller who replaces a built-in after the module has loaded changes no
// outcome: the module took what it uses at load. Each row replaces one
// built-in (or a few of a kind) with one that gives wrong answers or calls
// parser again, runs the shared mix of call cases and a few that reach the
// module's longer paths (long values, many keys, wide configurations,
// non-ASCII text, configurations switched), restores it, and compares every
// outcome with the one before. Outcomes are compared only after the
// restore, so that the checks themselves never meet a replaced built-in.

const test = require('node:test');
const assert = require('node:assert/strict');
const { cases, run } = require('./support/call_cases.js');
const { cfg } = require('./support/config.js');
const { parser } = require('./support/module.js');

const TypedArray = Object.getPrototypeOf(Int32Array.prototype);
// The test's own, taken before any row replaces them.
const { defineProperty, getOwnPropertyDescriptor } = Object;
const { apply, ownKeys } = Reflect;

// Cases beyond the shared mix, for paths it does not reach.
const wide = cfg({ prefixes: Array.from({ length: 300 }, (_, i) => `-${i}-`) });
const manyKeys = Array.from({ length: 200 }, (_, i) => `--k${i}=v${i}`).join(' ');
const commands = [
  cfg({ prefixes: ['--'], separators: ['='] }),
  cfg({ prefixes: ['/'], separators: [':'], quotes: [['«', '»']] }),
  cfg({ prefixes: ['!', '-'], separators: ['->', '='], quotes: [['"', '"'], ['`', '`']] }),
];
// Wider on every call than on any call before it, so that the words a
// call needs are never there yet.
// Made beforehand: building one while a row has replaced built-ins would
// meet them.
const widerConfigs = Array.from({ length: 200 }, (_, n) =>
  cfg({ prefixes: Array.from({ length: 300 + 50 * n }, (_, i) => `-${i}-`) }),
);
let wider = 0;
const extraCases = [
  { name: 'a configuration wider than any before', call: (p) => p('-0-x=1 y', widerConfigs[wider++]) },
  { name: 'a value of 8 KiB', call: (p) => p(`--big=${'v'.repeat(8192)} x`, cfg()) },
  { name: '200 keys', call: (p) => p(manyKeys, cfg()) },
  { name: 'a wide configuration', call: (p) => p('-299-x=1 -0-y a b c', wide) },
  { name: 'non-ASCII text beyond 32 units', call: (p) => p(`--ü=${'ñé€𝄞'.repeat(20)} «a b» x`, cfg()) },
  { name: 'lone surrogates', call: (p) => p('--\uD800=\uDC00 \uD83D', cfg({ options: [{ name: 'a\uDFFF' }] })) },
  {
    // Written without built-ins, which a row may have replaced.
    name: 'three configurations in turn',
    call: (p) => ({
      r0: { ...p('--a=0 /b:2 !c->3 "q q" «r r» x', commands[0]) },
      r1: { ...p('--a=1 /b:2 !c->3 "q q" «r r» x', commands[1]) },
      r2: { ...p('--a=2 /b:2 !c->3 "q q" «r r» x', commands[2]) },
      again: { ...p('--a=3 /b:2 !c->3 "q q" «r r» x', commands[0]) },
    }),
  },
];
const allCases = [...cases, ...extraCases];

// Long values are named by their length and a digest, to keep failures short.
function short(text) {
  if (text.length <= 200) return text;
  return `${text.slice(0, 60)}... (${text.length} chars, digest ${require('node:crypto').createHash('sha1').update(text).digest('hex')})`;
}

// Each outcome as text, made after the restore: a result's own entries and
// prototype, or what was thrown.
function summary(outcome) {
  return short(outcomeText(outcome));
}

function outcomeText(outcome) {
  if (outcome.ok) {
    const value = outcome.value;
    return `result ${Object.getPrototypeOf(value) === Object.prototype} ${JSON.stringify(Object.entries(value))}`;
  }
  const { thrown } = outcome;
  if (thrown instanceof Error) {
    return `${thrown.constructor.name} ${JSON.stringify(thrown.code)} ${thrown.message.replace(/^[^\n]*is not a function$/, 'TypeError')}`;
  }
  return `thrown ${typeof thrown} ${String(thrown)}`;
}

// Kept in a Map, which no row replaces: an array's elements would meet an
// accessor a row put on Array.prototype.
function outcomes() {
  const raw = new Map();
  for (let i = 0; i < allCases.length; i++) raw.set(i, run(parser, allCases[i]));
  return raw;
}

const summaries = (raw) => allCases.map((_, i) => summary(raw.get(i)));

// Replaces `object[key]` for the length of `body`, then puts it back as it was.
function replaced(object, key, descriptor, body) {
  const before = getOwnPropertyDescriptor(object, key);
  const replacement =
    'get' in descriptor
      ? { __proto__: null, configurable: true, enumerable: false, get: descriptor.get, set: descriptor.set }
      : { __proto__: null, configurable: true, enumerable: false, writable: true, value: descriptor.value };
  defineProperty(object, key, replacement);
  try {
    return body();
  } finally {
    if (before === undefined) delete object[key];
    else defineProperty(object, key, before);
  }
}

const wrong = () => 'tampered';
const throwing = () => {
  throw new Error('a replaced built-in ran');
};
// A replacement that first parses again, then does what the built-in did.
// The inner call's configuration is made beforehand, and a call made from
// inside the replacement does not parse again.
const innerConfig = cfg();
let reentered = false;
const reentering = (original) =>
  function (...args) {
    if (!reentered) {
      reentered = true;
      try {
        parser('--inner=1', innerConfig);
      } finally {
        reentered = false;
      }
    }
    return apply(original, this, args);
  };

// A global replaced by a function that throws when called or constructed,
// keeping the original's static functions, which the cases' own code uses.
function throwingGlobal(original) {
  const replacement = function () {
    throw new Error('a replaced global ran');
  };
  for (const key of ownKeys(original)) {
    if (key === 'length' || key === 'name' || key === 'prototype') continue;
    defineProperty(replacement, key, getOwnPropertyDescriptor(original, key));
  }
  return replacement;
}

const methods = [
  [String.prototype, ['slice', 'substring', 'charCodeAt', 'isWellFormed', 'toWellFormed', 'replace', 'codePointAt']],
  [String, ['fromCharCode']],
  [Array.prototype, ['push', 'slice', 'map', 'indexOf', 'includes', 'join', 'concat']],
  [Array, ['isArray', 'from', 'of']],
  [TypedArray, ['subarray', 'set', 'slice', 'fill']],
  // Object.defineProperty is left alone: the cases' own code uses it.
  [Object, ['keys', 'getOwnPropertyDescriptor', 'setPrototypeOf', 'hasOwn', 'freeze']],
  [Reflect, ['apply', 'set', 'get', 'defineProperty', 'getOwnPropertyDescriptor', 'setPrototypeOf']],
  [Function.prototype, ['call', 'apply', 'bind']],
  [Math, ['min', 'max']],
  [Error, ['captureStackTrace']],
  [RegExp.prototype, ['exec', Symbol.replace]],
  [Promise.prototype, ['then']],
  ...(typeof TextEncoder === 'function' ? [[TextEncoder.prototype, ['encodeInto', 'encode']]] : []),
  ...(typeof TextDecoder === 'function' ? [[TextDecoder.prototype, ['decode']]] : []),
  ...(typeof Buffer === 'function' ? [[Buffer, ['byteLength']]] : []),
];
const accessors = [
  [TypedArray, 'length'],
  [TypedArray, 'buffer'],
  [ArrayBuffer.prototype, 'byteLength'],
  ...(typeof WebAssembly === 'object'
    ? [
        [WebAssembly.Memory.prototype, 'buffer'],
        [WebAssembly.Instance.prototype, 'exports'],
      ]
    : []),
];
// What typed arrays make their copies and views with.
for (const constructor of [Int32Array, Uint8Array]) {
  accessors.push([constructor, Symbol.species]);
}
const constructors = [Int32Array.prototype, Uint8Array.prototype, Array.prototype];
const globals = ['Int32Array', 'Uint8Array', 'Array', 'Object', 'String', 'Error', 'RangeError', 'TypeError', 'Reflect', 'Math', 'TextEncoder', 'TextDecoder', 'WebAssembly', 'Buffer'];

const rows = [];
for (const [object, keys] of methods) {
  for (const key of keys) {
    const name = `${object === String.prototype ? 'String.prototype' : object.name ?? object[Symbol.toStringTag] ?? 'prototype'}.${String(key)}`;
    const original = object[key];
    rows.push([`${name} giving wrong answers`, () => [[object, key, { value: wrong }]]]);
    rows.push([`${name} calling parser again`, () => [[object, key, { value: reentering(original) }]]]);
  }
}
for (const [object, key] of accessors) {
  const owner = typeof object === 'function' ? object.name : `${object.constructor.name}.prototype`;
  rows.push([`the ${String(key)} getter of ${owner} throwing`, () => [[object, key, { get: throwing }]]]);
}
for (const prototype of constructors) {
  rows.push([`${prototype.constructor.name}.prototype.constructor replaced`, () => [[prototype, 'constructor', { value: throwingGlobal(prototype.constructor) }]]]);
}
for (const name of globals) {
  if (globalThis[name] === undefined) continue;
  rows.push([`global ${name} replaced`, () => [[globalThis, name, { value: throwingGlobal(globalThis[name]) }]]]);
}
rows.push(['function-valued get and set on Object.prototype', () => [
  [Object.prototype, 'get', { value: wrong }],
  [Object.prototype, 'set', { value: wrong }],
]]);
for (const [name, prototype] of [['Object.prototype', Object.prototype], ['Array.prototype', Array.prototype]]) {
  rows.push([`an accessor '0' on ${name}`, () => [
    [prototype, '0', { get: wrong, set: throwing }],
  ]]);
}

// Applies every replacement of a row, innermost last.
function withReplacements(list, body) {
  if (list.length === 0) return body();
  const [[object, key, descriptor], ...rest] = list;
  return replaced(object, key, descriptor, () => withReplacements(rest, body));
}

test('a built-in replaced after load changes no outcome', async (t) => {
  const expected = summaries(outcomes());
  for (const [name, replacements] of rows) {
    // What the host has made fixed no caller can replace either.
    const fixed = replacements().find(([object, key]) => getOwnPropertyDescriptor(object, key)?.configurable === false);
    await t.test(name, { skip: fixed ? `${String(fixed[1])} cannot be replaced on this host` : false }, () => {
      const got = summaries(withReplacements(replacements(), outcomes));
      for (let i = 0; i < allCases.length; i++) {
        assert.equal(got[i], expected[i], allCases[i].name);
      }
    });
  }
});

// It starts a fresh Node.js process of the running one, which an emulated
// host (ARGLINE_SLOW_HOST) cannot start directly.
const freshProcess =
  process.versions.bun === undefined && globalThis.Deno === undefined && process.env.ARGLINE_SLOW_HOST !== '1';

test('a global replaced before the first wide configuration, then restored, leaves the module working', {
  skip: !freshProcess && 'needs a fresh Node.js process of the running one',
}, () => {
  const { file } = require('./support/module.js');
  // A fresh process: the module has made no room for a wide configuration
  // yet when the global is replaced.
  const program = `
    const { parser } = require(${JSON.stringify(file)});
    const config = { options: [{ name: 'f' }], prefixes: Array.from({ length: 400 }, (_, i) => '-' + i + '-'), separators: ['='], quotes: [] };
    const saved = globalThis.Int32Array;
    globalThis.Int32Array = function () { throw new Error('a replaced global ran'); };
    const during = JSON.stringify(parser('-0-x=1 y', config));
    globalThis.Int32Array = saved;
    const wider = { ...config, prefixes: [...config.prefixes, ...config.prefixes] };
    console.log(JSON.stringify([during, JSON.stringify(parser('-0-x=2 z', wider))]));`;
  const output = require('node:child_process').execFileSync(process.execPath, ['-e', program], { encoding: 'utf8' });
  assert.deepEqual(JSON.parse(output), ['{"-x":"1","f":"y"}', '{"-x":"2","f":"z"}']);
});
