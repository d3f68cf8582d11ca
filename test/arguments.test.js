'use strict';

// The function itself and its arguments: what a first argument that is not
// a string produces, how the value is described, code that runs while it is
// described, ignored arguments, and keys the result cannot hold.

const test = require('node:test');
const assert = require('node:assert');
const { thrown, assertOwnError, assertConversionError } = require('./support/errors.js');
const { cfg } = require('./support/config.js');
const { messages } = require('./support/messages.js');
const { parser, file } = require('./support/module.js');

// The first argument's error names the value and carries no suffix.
const assertTextError = (e, description) => assertConversionError(e, description);

test('the export is a function named parser', (t) => {
  assert.strictEqual(typeof parser, 'function');
  assert.strictEqual(parser.name, 'parser');
  assert.strictEqual(parser.length, 0);
  // The native binary behind it exports nothing else. (A build that is not
  // a native binary, such as the WebAssembly one, has no such object.)
  const binary = Object.values(require.cache).find(
    (loaded) => loaded.filename.endsWith('.node') && loaded.exports.parser === parser,
  );
  if (binary === undefined && file.endsWith('.js')) {
    t.skip(`${file} loads no native binary`);
    return;
  }
  assert.ok(binary, 'no loaded native binary exports this parser');
  assert.deepStrictEqual(Object.getOwnPropertyNames(binary.exports), ['parser']);
});

test('the stack of an error of its own starts at the caller', () => {
  // Not a tail call, which JavaScriptCore would leave no frame of.
  function callsParser(text, config) {
    const result = parser(text, config);
    return result;
  }
  for (const [text, config] of [[5, cfg()], ['x', {}], ['--a\u0000b', cfg()]]) {
    const e = thrown(() => callsParser(text, config));
    assert.match(e.stack.split('\n')[1], /\bcallsParser\b/, e.stack);
  }
});

test('no arguments: StringExpected naming Undefined', () => {
  assertTextError(thrown(() => parser()), 'Undefined');
});

test.describe('a first argument that is not a string is described by its type', () => {
  function named() {}
  class Klass {}
  const cases = [
    [undefined, 'Undefined'],
    [null, 'Null'],
    [42, 'Number 42 '],
    [-0, 'Number 0 '],
    [0.5, 'Number 0.5 '],
    [Infinity, 'Number Infinity '],
    [true, 'Boolean true '],
    [false, 'Boolean false '],
    [Symbol('s'), 'Symbol'],
    [10n, 'Unknown'],
    [{ a: 1, b: 'x' }, 'Object {"a":1,"b":"x"}'],
    [{ nested: { list: [1, null] } }, 'Object {"nested":{"list":[1,null]}}'],
    [[1, 'a'], 'Object [1,"a"]'],
    [[], 'Object []'],
    [Object.create(null), 'Object {}'],
    [new String('--a=1'), 'Object "--a=1"'],
    [new Date(0), 'Object "1970-01-01T00:00:00.000Z"'],
    [{ toJSON: () => 'j' }, 'Object "j"'],
    [{ s: 'é`"\u0000' }, 'Object {"s":"é`\\"\\u0000"}'],
    [named, 'function named(..) '],
    [Klass, 'function Klass(..) '],
    [() => {}, 'function anonymous(..) '],
    [function () {}, 'function anonymous(..) '],
    [Math.max, 'function max(..) '],
    // Messages are UTF-8 text: a lone surrogate arrives as U+FFFD.
    [Object.defineProperty(() => {}, 'name', { value: 'a\uD800b' }), 'function a\uFFFDb(..) '],
  ];
  for (const [value, description] of cases) {
    test(JSON.stringify(description), () => {
      assertTextError(thrown(() => parser(value, cfg())), description);
    });
  }

  test('a function name holding a NUL is thrown whole', () => {
    const fn = () => {};
    Object.defineProperty(fn, 'name', { value: 'a\u0000b' });
    assertTextError(thrown(() => parser(fn, cfg())), 'function a\u0000b(..) ');
  });

  test('the description uses the global JSON.stringify of the moment', (t) => {
    const original = JSON.stringify;
    t.after(() => { JSON.stringify = original; });
    JSON.stringify = function (value) { return `replaced:${Object.keys(value)}`; };
    const e = thrown(() => parser({ k: 1 }, cfg()));
    JSON.stringify = original;
    assertTextError(e, 'Object replaced:k');
  });
});

test.describe('code that runs while the first argument is described', () => {
  test('an Error thrown by toJSON reaches the caller as that very object', () => {
    const error = new TypeError('from toJSON');
    error.code = 'E_JSON';
    const e = thrown(() => parser({ toJSON() { throw error; } }, cfg()));
    assert.strictEqual(e, error);
    assert.strictEqual(e.code, 'E_JSON');
  });

  test('an Error from a getter met by JSON.stringify, a replaced stringify or a name getter', (t) => {
    const error = new Error('inside');
    assert.strictEqual(thrown(() => parser({ get x() { throw error; } }, cfg())), error);

    const fn = () => {};
    Object.defineProperty(fn, 'name', { get() { throw error; } });
    assert.strictEqual(thrown(() => parser(fn, cfg())), error);

    const original = JSON.stringify;
    t.after(() => { JSON.stringify = original; });
    JSON.stringify = () => { throw error; };
    const e = thrown(() => parser({}, cfg()));
    JSON.stringify = original;
    assert.strictEqual(e, error);
  });

  test('a circular object: the host TypeError of JSON.stringify reaches the caller', () => {
    const circular = {};
    circular.self = circular;
    const e = thrown(() => parser(circular, cfg()));
    assert.ok(e instanceof TypeError, String(e));
    assert.strictEqual(Object.hasOwn(e, 'code'), false);
    // The engine words it (V8 and JavaScriptCore differ): the same words as
    // JSON.stringify's own.
    assert.strictEqual(e.message, thrown(() => JSON.stringify(circular)).message);
  });

  test.describe('a thrown value that is not an Error becomes GenericFailure with its string form', () => {
    const cases = [
      [7, '7'],
      ['boom', 'boom'],
      [null, 'null'],
      [undefined, 'undefined'],
      [false, 'false'],
      [{ toString: () => 'custom text' }, 'custom text'],
      [Object.create(Error.prototype, { message: { value: 'fake' } }), 'Error: fake'],
      ['', ''],
      ['a\u0000b', 'a\u0000b'],
      ['x\uDC00', 'x\uFFFD'],
    ];
    // Where the description runs JavaScript: a toJSON method, a function's
    // name getter, and a getter of the global JSON itself.
    const throwers = {
      'toJSON': (value) => parser({ toJSON() { throw value; } }, cfg()),
      'name getter': (value) => parser(Object.defineProperty(() => {}, 'name', { get() { throw value; } }), cfg()),
      'JSON getter': (value) => {
        const json = Object.getOwnPropertyDescriptor(globalThis, 'JSON');
        Object.defineProperty(globalThis, 'JSON', { get() { throw value; }, configurable: true });
        try {
          return parser({}, cfg());
        } finally {
          Object.defineProperty(globalThis, 'JSON', json);
        }
      },
    };
    for (const [where, call] of Object.entries(throwers)) {
      for (const [value, message] of cases) {
        test(`${where}: ${JSON.stringify(message)}`, () => {
          assertOwnError(thrown(() => call(value)), 'GenericFailure', message);
        });
      }
    }
  });

  test('when the thrown value cannot be made a string, what that threw reaches the caller', () => {
    const inner = new Error('inner');
    const outer = { toString() { throw inner; } };
    assert.strictEqual(thrown(() => parser({ toJSON() { throw outer; } }, cfg())), inner);
    const e = thrown(() => parser({ toJSON() { throw Symbol('s'); } }, cfg()));
    assert.ok(e instanceof TypeError, String(e));
  });

  test('a parser call inside toJSON is independent of the failing outer call', () => {
    let inner;
    const value = {
      toJSON() {
        inner = parser('x --k=v', cfg());
        return 'described';
      },
    };
    assertTextError(thrown(() => parser(value, cfg())), 'Object "described"');
    assert.deepStrictEqual({ ...inner }, { file: 'x', k: 'v' });
  });

  test('a failing parser call inside toJSON, caught there, does not leak', () => {
    let innerError;
    const value = {
      toJSON() {
        try {
          parser(1, cfg());
        } catch (e) {
          innerError = e;
        }
        return 'after';
      },
    };
    assertTextError(thrown(() => parser(value, cfg())), 'Object "after"');
    assertTextError(innerError, 'Number 1 ');
  });
});

test('a third argument is ignored, never even read', () => {
  const untouchable = new Proxy({}, {
    get() { throw new Error('the third argument was read'); },
    has() { throw new Error('the third argument was read'); },
  });
  assert.deepStrictEqual(
    { ...parser('x --a=1', cfg(), untouchable, 4) },
    { ...parser('x --a=1', cfg()) },
  );
  assert.deepStrictEqual({ ...parser('x --a=1', cfg(), untouchable) }, { file: 'x', a: '1' });
});

test.describe('a key with a NUL byte', () => {
  const cases = [
    // The offset counts bytes of the key, not UTF-16 units.
    ['--abc\u0000d=1', cfg(), 3],
    ['--\u0000', cfg(), 0],
    ['--a\u0000b\u0000c', cfg(), 1],
    ['--€\u0000=x', cfg(), 3],
    ['--é\u0000', cfg(), 2],
    ['v', cfg({ options: [{ name: 'xyz\u0000' }] }), 3],
    ['--a=1 --b=2 --ok\u0000=3 --c=4', cfg(), 2],
  ];
  for (const [text, config, position] of cases) {
    test(JSON.stringify(text), () => {
      assertOwnError(thrown(() => parser(text, config)), 'GenericFailure', messages.nulInKey(position));
    });
  }
});
