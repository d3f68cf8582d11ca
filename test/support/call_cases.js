'use strict';

// A mix of calls covering every way a call can end: results, every class of
// configuration error, argument errors, exceptions thrown by getters and
// toJSON methods at each read position, NUL keys and nested calls. Shared by
// the long-running tests (leaks, threads), which repeat them many times and
// check every outcome. Running this file on its own does nothing.
//
// Each case is { name, call(parser), expect } where `expect` is one of
//   { result: {...} }          the exact own properties of the result
//   { error: { code, message } } an Error with exactly that code and message
//   { thrown: value }          exactly this value (same identity) is thrown
//   { typeError: true }        a TypeError of the host (its wording is the
//                              engine's own, so it is not compared)

const { cfg, emptyCfg: empty } = require('./config.js');
const { messages } = require('./messages.js');

const realistic = cfg({ quotes: [['"', '"'], ["'", "'"]] });
const { conversion } = messages;

// Thrown by getters and toJSON methods; rethrown to the caller unchanged.
const thrownError = new Error('thrown by caller code');
const thrownString = 'a string thrown by caller code';

// A descriptor of its own fields only, whatever Object.prototype holds.
function throwingGetter(value) {
  return {
    __proto__: null,
    get() {
      throw value;
    },
    enumerable: true,
  };
}

function configWith(field, descriptor) {
  const config = empty();
  delete config[field];
  return Object.defineProperty(config, field, { __proto__: null, ...descriptor });
}

function arrayWithThrowingElement(index, value) {
  const array = ['a', 'b'];
  return Object.defineProperty(array, index, throwingGetter(value));
}

// A configuration whose `options` getter parses again, `depth` levels deep,
// and names the positional slot after what the nested call returned.
function nestedConfig(parser, depth) {
  return {
    get options() {
      if (depth === 0) return [{ name: 'leaf' }];
      const inner = parser(`level${depth}`, nestedConfig(parser, depth - 1));
      return [{ name: Object.values(inner)[0] }];
    },
    prefixes: [],
    separators: [],
    quotes: [],
  };
}

const cases = [
  {
    name: 'a realistic command line',
    call: (parser) =>
      parser('/deploy web "blue green" --env=prod --replicas:3 --force -v', realistic),
    expect: {
      result: {
        file: '/deploy',
        mode: 'web',
        __text: 'blue green',
        env: 'prod',
        replicas: '3',
        force: 'true',
        '': 'true',
      },
    },
  },
  { name: 'an empty text', call: (parser) => parser('', realistic), expect: { result: {} } },
  {
    name: 'a NUL in a value',
    call: (parser) => parser('--a=x\u0000y z\u0000', realistic),
    expect: { result: { a: 'x\u0000y', file: 'z\u0000' } },
  },
  {
    name: 'multi-byte text and a repeated key',
    call: (parser) => parser('--tag=é --tag=“ü” ñ', realistic),
    expect: { result: { tag: 'é ü', file: 'ñ' } },
  },
  {
    name: 'a nested call from a getter, five levels deep',
    call: (parser) => parser('top', nestedConfig(parser, 5)),
    expect: { result: { level5: 'top' } },
  },

  // The first argument.
  {
    name: 'no arguments',
    call: (parser) => parser(),
    expect: { error: { code: 'StringExpected', message: conversion('Undefined') } },
  },
  {
    name: 'a number as text',
    call: (parser) => parser(42, realistic),
    expect: { error: { code: 'StringExpected', message: conversion('Number 42 ') } },
  },
  {
    name: 'a boolean as text',
    call: (parser) => parser(true, realistic),
    expect: { error: { code: 'StringExpected', message: conversion('Boolean true ') } },
  },
  {
    name: 'an object as text',
    call: (parser) => parser({ a: [1, 'x'] }, realistic),
    expect: {
      error: { code: 'StringExpected', message: conversion('Object {"a":[1,"x"]}') },
    },
  },
  {
    name: 'a function as text',
    call: (parser) => parser(function named() {}, realistic),
    expect: { error: { code: 'StringExpected', message: conversion('function named(..) ') } },
  },
  {
    name: 'a symbol as text',
    call: (parser) => parser(Symbol('s'), realistic),
    expect: { error: { code: 'StringExpected', message: conversion('Symbol') } },
  },
  {
    name: 'a text whose toJSON throws an Error',
    call: (parser) =>
      parser(
        {
          toJSON() {
            throw thrownError;
          },
        },
        realistic,
      ),
    expect: { thrown: thrownError },
  },
  {
    name: 'a text whose toJSON throws a number',
    call: (parser) =>
      parser(
        {
          toJSON() {
            throw 7;
          },
        },
        realistic,
      ),
    expect: { error: { code: 'GenericFailure', message: '7' } },
  },
  {
    name: 'a function text whose name getter throws',
    call: (parser) =>
      parser(
        Object.defineProperty(() => {}, 'name', throwingGetter(thrownError)),
        realistic,
      ),
    expect: { thrown: thrownError },
  },

  // The configuration argument.
  {
    name: 'no configuration',
    call: (parser) => parser('a'),
    expect: { typeError: true },
  },
  {
    name: 'a string as configuration',
    call: (parser) => parser('a', 'config'),
    expect: { error: { code: 'InvalidArg', message: messages.missingField('options') } },
  },
  ...['options', 'prefixes', 'separators', 'quotes'].flatMap((field) => [
    {
      name: `a missing ${field}`,
      call: (parser) => parser('a', configWith(field, { value: undefined })),
      expect: { error: { code: 'InvalidArg', message: messages.missingField(field) } },
    },
    {
      name: `null as ${field}`,
      call: (parser) => parser('a', configWith(field, { value: null })),
      expect: {
        error: { code: 'InvalidArg', message: messages.notAnArray(field) },
      },
    },
    {
      name: `a getter on ${field} throwing an Error`,
      call: (parser) => parser('a', configWith(field, throwingGetter(thrownError))),
      expect: { thrown: thrownError },
    },
    {
      name: `a getter on ${field} throwing a string`,
      call: (parser) => parser('a', configWith(field, throwingGetter(thrownString))),
      expect: { thrown: thrownString },
    },
  ]),
  ...['prefixes', 'separators'].flatMap((field) => [
    {
      name: `a number in ${field}`,
      call: (parser) => parser('a', configWith(field, { value: ['=', 5] })),
      expect: {
        error: {
          code: 'StringExpected',
          message: conversion('Number 5 ') + messages.fieldSuffix(field),
        },
      },
    },
    {
      name: `a hole in ${field}`,
      // eslint-disable-next-line no-sparse-arrays
      call: (parser) => parser('a', configWith(field, { value: ['-', , '--'] })),
      expect: {
        error: {
          code: 'StringExpected',
          message: conversion('Undefined') + messages.fieldSuffix(field),
        },
      },
    },
    {
      name: `an element getter in ${field} throwing`,
      call: (parser) =>
        parser('a', configWith(field, { value: arrayWithThrowingElement(1, thrownError) })),
      expect: { thrown: thrownError },
    },
    {
      name: `an element in ${field} whose toJSON throws a number`,
      call: (parser) =>
        parser(
          'a',
          configWith(field, {
            value: [
              {
                toJSON() {
                  throw 7;
                },
              },
            ],
          }),
        ),
      expect: { error: { code: 'GenericFailure', message: '7' + messages.fieldSuffix(field) } },
    },
  ]),
  {
    name: 'an option without a name',
    call: (parser) => parser('a', { ...empty(), options: [{ name: 'x' }, {}] }),
    expect: { error: { code: 'InvalidArg', message: messages.missingName } },
  },
  {
    name: 'an option whose name is null',
    call: (parser) => parser('a', { ...empty(), options: [{ name: null }] }),
    expect: {
      error: {
        code: 'StringExpected',
        message: conversion('Null') + messages.optionSuffix,
      },
    },
  },
  {
    name: 'an option whose name getter throws',
    call: (parser) =>
      parser('a', {
        ...empty(),
        options: [Object.defineProperty({}, 'name', throwingGetter(thrownError))],
      }),
    expect: { thrown: thrownError },
  },
  {
    name: 'an options element getter throwing',
    call: (parser) =>
      parser('a', {
        ...empty(),
        options: Object.defineProperty([{ name: 'x' }], 0, throwingGetter(thrownString)),
      }),
    expect: { thrown: thrownString },
  },
  {
    name: 'a quotes entry that is a string',
    call: (parser) => parser('a', { ...empty(), quotes: [['"', '"'], "'"] }),
    expect: {
      error: { code: 'InvalidArg', message: messages.notAnArray('quotes') },
    },
  },
  {
    name: 'a quotes entry of numbers',
    call: (parser) => parser('a', { ...empty(), quotes: [[1, 2]] }),
    expect: {
      error: {
        code: 'StringExpected',
        message: conversion('Number 1 ') + messages.fieldSuffix('quotes'),
      },
    },
  },
  {
    name: 'a quotes entry whose element getter throws',
    call: (parser) =>
      parser('a', { ...empty(), quotes: [arrayWithThrowingElement(0, thrownError)] }),
    expect: { thrown: thrownError },
  },

  // Keys that cannot be property names.
  {
    name: 'a NUL in an option name taken from the text',
    call: (parser) => parser('--ab\u0000c=1', realistic),
    expect: {
      error: { code: 'GenericFailure', message: messages.nulInKey(2) },
    },
  },
  {
    name: 'a NUL in a configured option name',
    call: (parser) => parser('x --ok', { ...realistic, options: [{ name: 'abc\u0000' }] }),
    expect: {
      error: { code: 'GenericFailure', message: messages.nulInKey(3) },
    },
  },
];

// Why `outcome` is not what `testCase` expects, or null when it is.
function mismatch(testCase, outcome) {
  const { expect } = testCase;
  if (expect.result) {
    if (!outcome.ok) return `threw ${describe(outcome.thrown)}`;
    const result = outcome.value;
    if (Object.getPrototypeOf(result) !== Object.prototype) return 'not a plain object';
    const keys = Object.keys(result);
    const expectedKeys = Object.keys(expect.result);
    if (keys.length !== expectedKeys.length) return `keys ${JSON.stringify(keys)}`;
    for (const key of expectedKeys) {
      if (result[key] !== expect.result[key]) {
        return `${JSON.stringify(key)} is ${JSON.stringify(result[key])}`;
      }
    }
    return null;
  }
  if (outcome.ok) return `returned ${JSON.stringify(outcome.value)}`;
  const { thrown } = outcome;
  if ('thrown' in expect) {
    return thrown === expect.thrown ? null : `threw ${describe(thrown)}`;
  }
  if (expect.typeError) {
    return thrown instanceof TypeError && !Object.hasOwn(thrown, 'code')
      ? null
      : `threw ${describe(thrown)}`;
  }
  if (!(thrown instanceof Error) || thrown === thrownError) return `threw ${describe(thrown)}`;
  if (thrown.code !== expect.error.code || thrown.message !== expect.error.message) {
    return `threw ${describe(thrown)}`;
  }
  return null;
}

function describe(value) {
  if (value instanceof Error) {
    return `${value.name} code=${JSON.stringify(value.code)} message=${JSON.stringify(value.message)}`;
  }
  return typeof value === 'symbol' ? value.toString() : JSON.stringify(value);
}

function run(parser, testCase) {
  try {
    return { ok: true, value: testCase.call(parser) };
  } catch (thrown) {
    return { ok: false, thrown };
  }
}

// Makes `calls` calls, cycling through the cases; returns how many calls
// came out wrong and the first few mismatches.
function runMixedCalls(parser, calls) {
  const failures = [];
  let wrong = 0;
  for (let i = 0; i < calls; i++) {
    const testCase = cases[i % cases.length];
    const problem = mismatch(testCase, run(parser, testCase));
    if (problem !== null) {
      wrong++;
      if (failures.length < 5) failures.push(`${testCase.name}: ${problem}`);
    }
  }
  return { calls, wrong, failures };
}

module.exports = { cases, mismatch, run, runMixedCalls };
