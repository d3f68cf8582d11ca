'use strict';

// Reading the configuration object: every class of error with its code and
// message, the order of reads, getters that throw, and getters that call
// the parser again.

const test = require('node:test');
const assert = require('node:assert');
const { thrown, esc, assertOwnError } = require('./support/errors.js');
const { parser } = require('./support/module.js');

function cfg(overrides = {}) {
  return {
    options: [{ name: 'file' }],
    prefixes: ['--'],
    separators: ['='],
    quotes: [["'", "'"]],
    ...overrides,
  };
}

// The sentence around a value description is free; the description between
// backticks and the suffixes at the end are not, and the suffix must be
// added once.
function assertConversionError(e, description, suffix) {
  assert.ok(e instanceof Error, `not an Error: ${String(e)}`);
  assert.strictEqual(e.code, 'StringExpected');
  assert.match(e.message, new RegExp('`' + esc(description) + '`'));
  assert.match(e.message, new RegExp(esc(suffix) + '$'));
  assert.strictEqual(e.message.split('ParserConfig.').length, 2, e.message);
}

test.describe('missing fields', () => {
  const cases = [
    ['options absent', {}, 'Missing field `options`'],
    // options is read first, so the wrong later fields are never looked at.
    ['options absent, the rest wrong', { prefixes: 1, separators: null, quotes: 'x' }, 'Missing field `options`'],
    ['options undefined', cfg({ options: undefined }), 'Missing field `options`'],
    ['prefixes absent', { options: [], separators: [], quotes: [] }, 'Missing field `prefixes`'],
    ['separators absent', { options: [], prefixes: [], quotes: [] }, 'Missing field `separators`'],
    ['quotes absent', { options: [], prefixes: [], separators: [] }, 'Missing field `quotes`'],
    ['quotes undefined', cfg({ quotes: undefined }), 'Missing field `quotes`'],
    ['a string as configuration', 'options', 'Missing field `options`'],
    ['a number as configuration', 5, 'Missing field `options`'],
    ['an array as configuration', [cfg()], 'Missing field `options`'],
  ];
  for (const [label, config, message] of cases) {
    test(label, () => assertOwnError(thrown(() => parser('a', config)), 'InvalidArg', message));
  }
});

// A sparse array may declare any length without holding the elements: its
// holes read as undefined, whatever the length promises.
test('a sparse array of the greatest length fails at its first hole', () => {
  const huge = [];
  huge.length = 2 ** 32 - 1;
  for (const field of ['prefixes', 'separators']) {
    assertConversionError(
      thrown(() => parser('a', cfg({ [field]: huge }))),
      'Undefined',
      ` on ParserConfig.${field}`,
    );
  }
  assertOwnError(
    thrown(() => parser('a', cfg({ quotes: huge }))),
    'InvalidArg',
    'Given napi value is not an array on ParserConfig.quotes',
  );
});

test.describe('a list that is not an array', () => {
  const cases = [
    ['options', null],
    ['options', {}],
    ['options', { length: 1, 0: { name: 'a' } }],
    ['options', 'file'],
    ['options', 0],
    ['prefixes', '--'],
    ['prefixes', new Uint8Array(2)],
    ['separators', true],
    ['separators', new Set(['='])],
    ['quotes', { 0: ["'", "'"], length: 1 }],
    ['quotes', [["'", "'"], "''"]],
    ['quotes', [null]],
    ['quotes', [undefined]],
    ['quotes', [[], ['a'], {}]],
  ];
  for (const [field, value] of cases) {
    test(`${field}: ${String(value)}`, () => {
      assertOwnError(
        thrown(() => parser('a', cfg({ [field]: value }))),
        'InvalidArg',
        `Given napi value is not an array on ParserConfig.${field}`,
      );
    });
  }

  test('the earliest field decides when several are wrong', () => {
    assertOwnError(
      thrown(() => parser('a', { options: [], prefixes: 5, separators: null, quotes: 'x' })),
      'InvalidArg',
      'Given napi value is not an array on ParserConfig.prefixes',
    );
    assertOwnError(
      thrown(() => parser('a', { options: [{}], prefixes: 5, separators: null, quotes: 'x' })),
      'InvalidArg',
      'Missing field `name` on ParserConfig.options',
    );
  });
});

test.describe('a string leaf that is not a string', () => {
  const cases = [
    ['separators', ['=', 5], 'Number 5 '],
    ['separators', [-1.5], 'Number -1.5 '],
    ['separators', [NaN], 'Number NaN '],
    ['prefixes', ['a', , 'b'], 'Undefined'], // eslint-disable-line no-sparse-arrays
    ['prefixes', [undefined], 'Undefined'],
    ['prefixes', [null], 'Null'],
    ['prefixes', [false], 'Boolean false '],
    ['prefixes', [Symbol('s')], 'Symbol'],
    ['prefixes', [10n], 'Unknown'],
    ['prefixes', [['-']], 'Object ["-"]'],
    ['prefixes', [{ a: 1, b: 'x' }], 'Object {"a":1,"b":"x"}'],
    ['prefixes', [new String('--')], 'Object "--"'],
    ['separators', [function sep() {}], 'function sep(..) '],
    ['quotes', [[1, 2]], 'Number 1 '],
    ['quotes', [["'", "'"], ['"', 2]], 'Number 2 '],
    ['quotes', [[], ['a', 'b', {}]], 'Object {}'],
  ];
  for (const [field, value, description] of cases) {
    test(`${field}: ${description}`, () => {
      assertConversionError(
        thrown(() => parser('a', cfg({ [field]: value }))),
        description,
        ` on ParserConfig.${field}`,
      );
    });
  }
});

test.describe('option elements', () => {
  const missing = 'Missing field `name` on ParserConfig.options';
  const missingCases = [
    ['no name', [{}]],
    ['name undefined', [{ name: undefined }]],
    ['only the second lacks a name', [{ name: 'a' }, { nom: 'b' }, { name: 'c' }]],
    ['a number element', [5]],
    ['a string element', ['file']],
    ['an array element', [['file']]],
  ];
  for (const [label, options] of missingCases) {
    test(label, () => assertOwnError(thrown(() => parser('a', cfg({ options }))), 'InvalidArg', missing));
  }

  const conversionCases = [
    [null, 'Null'],
    [5, 'Number 5 '],
    [true, 'Boolean true '],
    [{ a: 1 }, 'Object {"a":1}'],
    [['x'], 'Object ["x"]'],
    [function named() {}, 'function named(..) '],
  ];
  for (const [name, description] of conversionCases) {
    test(`name ${description}`, () => {
      assertConversionError(
        thrown(() => parser('a', cfg({ options: [{ name: 'ok' }, { name }] }))),
        description,
        ' on OptionConfig.name on ParserConfig.options',
      );
    });
  }

  test('elements are read without a type test: anything with a string name serves', () => {
    function file() {}
    class Mode { get name() { return 'mode'; } }
    const options = [file, new Mode(), Object.create({ name: 'rest' }), { name: 'x', extra: 1 }];
    assert.deepStrictEqual(
      { ...parser('a b c d', cfg({ options })) },
      { file: 'a', mode: 'b', rest: 'c', x: 'd' },
    );
  });
});

test.describe('configurations that read successfully', () => {
  test('four empty lists', () => {
    const config = { options: [], prefixes: [], separators: [], quotes: [] };
    assert.deepStrictEqual({ ...parser('--a=1 b', config) }, { __text: '--a=1 b' });
  });

  test('the prototype chain, getters, extra properties, subclassed and frozen arrays', () => {
    class List extends Array {}
    const proto = { options: List.from([{ name: 'file' }]), prefixes: Object.freeze(['--']) };
    const config = Object.create(proto, {
      separators: { get: () => ['='] },
      quotes: { value: [[]], enumerable: false },
      unrelated: { get() { throw new Error('must not be read'); } },
    });
    assert.deepStrictEqual({ ...parser('--a=1 b', config) }, { a: '1', file: 'b' });
  });

  test('a function carrying the four fields serves as configuration', () => {
    const config = Object.assign(function notAConfig() {}, cfg());
    assert.deepStrictEqual({ ...parser('--a=1 b', config) }, { a: '1', file: 'b' });
  });

  test('empty strings are valid everywhere', () => {
    const config = { options: [{ name: '' }], prefixes: [''], separators: [''], quotes: [['', '']] };
    // Every token is an option whose empty separator sits at offset 0: an
    // empty name, and the whole token as value.
    assert.deepStrictEqual({ ...parser('ab', config) }, { '': 'a b' });
  });
});

// Records every property read by getters, in order, so the read order and
// the point where a failure stops it are visible.
function loggedConfig(log, { fail, replace = {} } = {}) {
  const read = (label, value) => {
    log.push(label);
    if (label === fail) throw fail;
    return value;
  };
  const list = (label, items) => {
    const a = [];
    items.forEach((v, i) =>
      Object.defineProperty(a, i, { enumerable: true, get: () => read(`${label}[${i}]`, v) }));
    return a;
  };
  const option = (label, name) => ({ get name() { return read(`${label}.name`, name); } });
  const config = {};
  const fields = {
    options: () => list('options', [option('options[0]', 'file'), option('options[1]', 'mode')]),
    prefixes: () => list('prefixes', ['--']),
    separators: () => list('separators', ['=']),
    quotes: () => list('quotes', [list('quotes[0]', ["'", "'"])]),
  };
  for (const [key, make] of Object.entries(fields)) {
    const value = () => (key in replace ? replace[key] : make());
    Object.defineProperty(config, key, { enumerable: true, get: () => read(key, value()) });
  }
  return config;
}

const fullRead = [
  'options', 'options[0]', 'options[0].name', 'options[1]', 'options[1].name',
  'prefixes', 'prefixes[0]',
  'separators', 'separators[0]',
  'quotes', 'quotes[0]', 'quotes[0][0]', 'quotes[0][1]',
];

test.describe('order of reads', () => {
  test('a successful call reads every field and element once, in order', () => {
    const log = [];
    assert.deepStrictEqual({ ...parser("x --a='b c'", loggedConfig(log)) }, { file: 'x', a: '', mode: 'b c' });
    assert.deepStrictEqual(log, fullRead);
  });

  test('a first argument that fails leaves the configuration unread', () => {
    const log = [];
    const e = thrown(() => parser(42, loggedConfig(log)));
    assert.strictEqual(e.code, 'StringExpected');
    assert.deepStrictEqual(log, []);
  });

  test('a failing field stops the read: later getters never run', () => {
    const log = [];
    const config = loggedConfig(log, { replace: { prefixes: 'x' } });
    assertOwnError(thrown(() => parser('a', config)), 'InvalidArg',
      'Given napi value is not an array on ParserConfig.prefixes');
    assert.deepStrictEqual(log, fullRead.slice(0, fullRead.indexOf('prefixes') + 1));
  });

  test('a failing element stops the read: later elements are never read', () => {
    const log = [];
    const options = [{ get name() { log.push('options[0].name'); return undefined; } }, {
      get name() { log.push('options[1].name'); return 'b'; },
    }];
    const config = loggedConfig(log, { replace: { options } });
    assertOwnError(thrown(() => parser('a', config)), 'InvalidArg', 'Missing field `name` on ParserConfig.options');
    assert.deepStrictEqual(log, ['options', 'options[0].name']);
  });
});

test.describe('throwing getters', () => {
  // Every read point in turn throws a value that is not an Error: it must
  // reach the caller as is, not wrapped, and nothing after it is read.
  for (const point of fullRead) {
    test(`a throw from ${point} reaches the caller unchanged`, () => {
      const log = [];
      const sentinel = point; // a string: unique per point, not an Error
      const config = loggedConfig(log, { fail: sentinel });
      assert.strictEqual(thrown(() => parser('a b', config)), sentinel);
      assert.deepStrictEqual(log, fullRead.slice(0, fullRead.indexOf(point) + 1));
    });
  }

  test('a thrown Error keeps its identity, class, code and message', () => {
    class Custom extends RangeError {}
    const error = new Custom('from the getter');
    error.code = 'E_MINE';
    const config = cfg();
    Object.defineProperty(config, 'separators', { get() { throw error; } });
    const e = thrown(() => parser('a', config));
    assert.strictEqual(e, error);
    assert.strictEqual(e.code, 'E_MINE');
    assert.strictEqual(e.message, 'from the getter');
  });

  test('thrown values of every kind pass through unchanged', () => {
    for (const value of [undefined, null, 0, 'text', Symbol('s'), { plain: true }, [1]]) {
      const config = cfg();
      Object.defineProperty(config, 'options', { get() { throw value; } });
      assert.strictEqual(thrown(() => parser('a', config)), value);
    }
  });

  test('the host exception of a property read on null or undefined reaches the caller', () => {
    for (const [label, call] of [
      ['no configuration', () => parser('a')],
      ['undefined', () => parser('a', undefined)],
      ['null', () => parser('a', null)],
      ['a null option element', () => parser('a', cfg({ options: [null] }))],
      ['an undefined option element', () => parser('a', cfg({ options: [{ name: 'x' }, undefined] }))],
    ]) {
      const e = thrown(call);
      assert.ok(e instanceof TypeError, `${label}: ${String(e)}`);
      assert.strictEqual(Object.hasOwn(e, 'code'), false, label);
    }
  });

  test('a toJSON that throws while a leaf is described', () => {
    const error = new Error('from toJSON');
    const throwing = (v) => ({ toJSON() { throw v; } });
    assert.strictEqual(thrown(() => parser('a', cfg({ prefixes: [throwing(error)] }))), error);
    assert.strictEqual(
      thrown(() => parser('a', cfg({ options: [{ name: throwing(error) }] }))),
      error,
    );
    // A thrown non-Error becomes an error of the module; its string form is
    // the message, and the suffixes still follow.
    assertOwnError(
      thrown(() => parser('a', cfg({ prefixes: [throwing(7)] }))),
      'GenericFailure',
      '7 on ParserConfig.prefixes',
    );
    assertOwnError(
      thrown(() => parser('a', cfg({ options: [{ name: throwing('bad') }] }))),
      'GenericFailure',
      'bad on OptionConfig.name on ParserConfig.options',
    );
  });
});

test.describe('nested calls from getters', () => {
  test('a getter that parses gets its own result, and the outer call is unaffected', () => {
    let inner;
    const config = cfg({ options: [{ name: 'outer' }] });
    const prefixes = config.prefixes;
    Object.defineProperty(config, 'prefixes', {
      get() {
        inner = parser('p --k:v', { options: [{ name: 'innerSlot' }], prefixes: ['--'], separators: [':'], quotes: [] });
        return prefixes;
      },
    });
    assert.deepStrictEqual({ ...parser("x --a='b c'", config) }, { outer: 'x', a: '', __text: 'b c' });
    assert.deepStrictEqual({ ...inner }, { innerSlot: 'p', k: 'v' });
  });

  test('a nested call that fails and is caught leaves the outer call clean', () => {
    let innerError;
    const config = cfg();
    const options = config.options;
    Object.defineProperty(config, 'options', {
      get() {
        try {
          parser('a', { options: null });
        } catch (e) {
          innerError = e;
        }
        return options;
      },
    });
    assert.deepStrictEqual({ ...parser('x --a=1', config) }, { file: 'x', a: '1' });
    assertOwnError(innerError, 'InvalidArg', 'Given napi value is not an array on ParserConfig.options');
  });

  test('a nested error that escapes the getter is what the outer caller gets', () => {
    let innerError;
    const config = cfg();
    Object.defineProperty(config, 'quotes', {
      get() {
        try {
          parser('a', { options: [], prefixes: [], separators: [], quotes: [[1]] });
        } catch (e) {
          innerError = e;
          throw e;
        }
      },
    });
    const e = thrown(() => parser('a', config));
    assert.strictEqual(e, innerError);
    assertConversionError(e, 'Number 1 ', ' on ParserConfig.quotes');
  });

  test('calls nested several levels deep are independent', () => {
    function level(n) {
      const config = cfg({ options: [{ name: `slot${n}` }] });
      if (n > 0) {
        const separators = config.separators;
        Object.defineProperty(config, 'separators', {
          get() {
            config.below = level(n - 1);
            return separators;
          },
        });
      }
      const result = parser(`v${n} --depth=${n}`, config);
      return { result: { ...result }, below: config.below };
    }
    let node = level(8);
    for (let n = 8; n >= 0; n--) {
      assert.deepStrictEqual(node.result, { [`slot${n}`]: `v${n}`, depth: String(n) });
      node = node.below;
    }
    assert.strictEqual(node, undefined);
  });
});
