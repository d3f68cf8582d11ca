'use strict';

// What a call returns: the values for representative texts and
// configurations, and the shape of the object that carries them.

const test = require('node:test');
const assert = require('node:assert');
const { cfg, emptyCfg } = require('./support/config.js');
const { parser } = require('./support/module.js');

// Positional slots t0, t1, ... and no prefixes: every token lands in its own
// slot, so the result shows the token list itself.
function slots(n, quotes) {
  return emptyCfg({ options: Array.from({ length: n }, (_, i) => ({ name: `t${i}` })), quotes });
}

// Every own property must be an ordinary, enumerable, writable string data
// property, with no symbols and nothing beyond the expected keys.
function assertPlainResult(result, expected) {
  assert.strictEqual(Object.getPrototypeOf(result), Object.prototype);
  assert.ok(Object.isExtensible(result));
  assert.deepStrictEqual(Object.getOwnPropertySymbols(result), []);
  assert.deepStrictEqual(
    Object.getOwnPropertyNames(result).sort(),
    Object.keys(expected).sort(),
  );
  for (const key of Object.getOwnPropertyNames(result)) {
    const d = Object.getOwnPropertyDescriptor(result, key);
    assert.strictEqual(typeof d.value, 'string', `value of ${JSON.stringify(key)}`);
    assert.deepStrictEqual(
      { writable: d.writable, enumerable: d.enumerable, configurable: d.configurable },
      { writable: true, enumerable: true, configurable: true },
      `descriptor of ${JSON.stringify(key)}`,
    );
  }
  assert.deepStrictEqual({ ...result }, expected);
}

function check(cases) {
  for (const [text, config, expected] of cases) {
    const label = `${JSON.stringify(text)} -> ${JSON.stringify(expected)}`;
    test(label, () => assertPlainResult(parser(text, config), expected));
  }
}

test.describe('option tokens', () => {
  check([
    ['--verbose', cfg(), { verbose: 'true' }],
    ['--name=x', cfg(), { name: 'x' }],
    ['--name=', cfg(), { name: '' }],
    ['--a=b=c', cfg(), { a: 'b=c' }],
    // '=' is first in the separator list, so ':' is never tried.
    ['--a:b=c', cfg(), { 'a:b': 'c' }],
    ['--a=b:c', cfg(), { a: 'b:c' }],
    ['--a:b=c', cfg({ separators: [':', '='] }), { a: 'b=c' }],
    ['--a=b:c', cfg({ separators: [':', '='] }), { 'a=b': 'c' }],
    // The name starts at byte 2 whatever the prefix length.
    ['-abc', cfg(), { bc: 'true' }],
    ['-v', cfg(), { '': 'true' }],
    ['-a=1', cfg(), { '': '1' }],
    ['--', cfg(), { '': 'true' }],
    ['---x', cfg({ prefixes: ['---'], separators: ['='], options: [{ name: 'file' }] }), { '-x': 'true' }],
    ['---x=1', cfg({ prefixes: ['---'], separators: ['='], options: [{ name: 'file' }] }), { '-x': '1' }],
    ['--y', cfg({ prefixes: ['---'], separators: ['='], options: [{ name: 'file' }] }), { file: '--y' }],
    ['/a:b', cfg({ prefixes: ['/'], separators: [':'] }), { '': 'b' }],
    ['/ab:c', cfg({ prefixes: ['/'], separators: [':'] }), { b: 'c' }],
    ['/abc', cfg({ prefixes: ['/'], separators: [':'] }), { bc: 'true' }],
    // A prefix longer than the token does not match.
    ['-', cfg({ prefixes: ['--'] }), { file: '-' }],
    ['--a=1', cfg({ separators: [] }), { 'a=1': 'true' }],
    ['ab=c', cfg({ prefixes: [''], separators: ['='] }), { '': 'c' }],
    ['abc=d', cfg({ prefixes: [''], separators: ['='] }), { c: 'd' }],
    ['abcd', cfg({ prefixes: [''], separators: ['='] }), { cd: 'true' }],
    ['--é=ü', cfg(), { 'é': 'ü' }],
    ['--😀=ü', cfg(), { '😀': 'ü' }],
  ]);
});

test.describe('option tokens without a name range', () => {
  check([
    ['-', cfg(), { '': 'true' }],
    ['-=x', cfg(), { '': 'x' }],
    ['-é', cfg(), { '': 'true' }],
    ['-éa', cfg(), { a: 'true' }],
    ['—name=x', cfg({ prefixes: ['—'], separators: ['='] }), { name: 'x' }],
    ['--ab', cfg({ separators: ['', '='] }), { '': '--ab' }],
  ]);
});

test.describe('value trimming', () => {
  check([
    ['--a=“xy”', cfg(), { a: 'xy' }],
    ['--a=“”', cfg(), { a: '' }],
    ['--a="x"', cfg(), { a: 'x' }],
    ['--a=`"x"`', cfg(), { a: 'x' }],
    ['--a=""', cfg(), { a: '' }],
    ['--a=x"y', cfg(), { a: 'x"y' }],
    ["--a='x'", cfg({ quotes: [] }), { a: "'x'" }],
    ['--a=‘x’', cfg(), { a: '‘x’' }],
    ['--“a”=1', cfg(), { '“a”': '1' }],
    ['“x”', cfg(), { file: '“x”' }],
  ]);
});

test.describe('positional tokens and joining', () => {
  check([
    ['', cfg(), {}],
    ['    ', cfg(), {}],
    ['x y z w', cfg(), { file: 'x', mode: 'y', __text: 'z w' }],
    // Option tokens take no positional slot.
    ['x --f=1 y z', cfg(), { file: 'x', f: '1', mode: 'y', __text: 'z' }],
    ['x --file=y', cfg(), { file: 'x y' }],
    ['a=1', cfg(), { file: 'a=1' }],
    ["''", cfg(), { file: '' }],
    ['--tag=a --tag=b', cfg(), { tag: 'a b' }],
    ['--tag=a --tag=', cfg(), { tag: 'a ' }],
    ['--tag= --tag=b', cfg(), { tag: 'b' }],
    ['--tag=a --tag= --tag=b', cfg(), { tag: 'a  b' }],
    ['--a=1 b', cfg({ prefixes: [], options: [{ name: 'file' }] }), { file: '--a=1', __text: 'b' }],
    ['a b', cfg({ options: [] }), { __text: 'a b' }],
    // An option and the collector share one entry when their bytes are equal.
    ['a --__text=b c', cfg({ options: [] }), { __text: 'a b c' }],
    ['a b c', cfg({ options: [{ name: '__text' }] }), { __text: 'a b c' }],
    // Keys compare by bytes: no case folding, no normalisation.
    ['--A=1 --a=2', cfg(), { A: '1', a: '2' }],
    ['--é=1 --e\u0301=2', cfg(), { 'é': '1', 'e\u0301': '2' }],
  ]);
});

// n positional slots and two tokens more: the two are joined under
// "__text", which follows the option names however many there are (the
// boundary numbers the first 16 names and "__text" apart from the rest).
function surplus(n) {
  const tokens = Array.from({ length: n + 2 }, (_, i) => `t${i}`);
  const expected = Object.fromEntries(tokens.slice(0, n).map((token) => [token, token]));
  return [tokens.join(' '), slots(n, []), { ...expected, __text: tokens.slice(n).join(' ') }];
}

test.describe('surplus tokens after many option names', () => {
  check([0, 1, 15, 16, 17, 40].map(surplus));
});

// A map of up to 32 keys compares them; the 33rd builds a hash table of them
// all. A key used a moment ago is found again through a shortcut slot picked
// from its length and its first and last bytes, so `kx${i % 10}`, which has
// all three of key i's, takes key i's slot, and key i is then looked up in
// the table.
function keyAfterTable(i) {
  const keys = Array.from({ length: 33 }, (_, k) => `k${String(k).padStart(2, '0')}`);
  const sharer = `kx${i % 10}`;
  const text = `${keys.map((key) => `--${key}=a`).join(' ')} --${sharer}=c --${keys[i]}=b`;
  const expected = Object.fromEntries(keys.map((key) => [key, 'a']));
  return [text, cfg({ options: [] }), { ...expected, [sharer]: 'c', [keys[i]]: 'a b' }];
}

test.describe('a key found again once the map has its table', () => {
  check([0, 15, 30, 31, 32].map(keyAfterTable));
});

test.describe('quotes and splitting', () => {
  const apostrophe = emptyCfg({ quotes: [["'", "'"]] });
  check([
    ["a 'b c' d", cfg(), { file: 'a', mode: 'b c', __text: 'd' }],
    ["--name='a b' c", cfg(), { name: '', file: 'a b', mode: 'c' }],
    ["a 'b c'", apostrophe, { __text: 'a b c' }],
    ["a '' b", apostrophe, { __text: 'a  b' }],
    ["'' b", apostrophe, { __text: 'b' }],
    ["''", apostrophe, { __text: '' }],
    // Only two-text entries make pairs; the others are skipped.
    ["a 'b c'", slots(3, [['x'], ['a', 'b', 'c'], ["'", "'"], []]), { t0: 'a', t1: 'b c' }],
    ["a 'b c'", slots(3, []), { t0: 'a', t1: "'b", t2: "c'" }],
    ["' a b '", slots(2, [["'", "'"]]), { t0: ' a b ' }],
    ["ab'cd'ef", slots(3, [["'", "'"]]), { t0: 'ab', t1: 'cd', t2: 'ef' }],
    ["'a''b'", slots(3, [["'", "'"]]), { t0: 'a', t1: 'b' }],
    ["a 'b c", slots(3, [["'", "'"]]), { t0: 'a', t1: 'b c' }],
    ["a '", slots(3, [["'", "'"]]), { t0: 'a' }],
    ["a' b", slots(3, [["'", "'"]]), { t0: 'a', t1: ' b' }],
    // Only U+0020 separates.
    ['a\tb c\nd\u00a0e', slots(3, []), { t0: 'a\tb', t1: 'c\nd\u00a0e' }],
    ["é 'ü x' ñ", slots(3, [["'", "'"]]), { t0: 'é', t1: 'ü x', t2: 'ñ' }],
    ["x «a 'b' c» y", slots(3, [["'", "'"], ['«', '»']]), { t0: 'x', t1: "a 'b' c", t2: 'y' }],
    ["x «a 'b' c» y", slots(3, [['«', '»'], ["'", "'"]]), { t0: 'x', t1: "a 'b' c", t2: 'y' }],
    ['(a (b) c)', slots(3, [['(', ')']]), { t0: 'a (b', t1: 'c)' }],
    ['<<a>> b', slots(3, [['<<', '>>']]), { t0: 'a', t1: 'b' }],
    ['<<a> b>>', slots(3, [['<<', '>>']]), { t0: 'a> b' }],
    // The first pair in list order wins, not the longest.
    ['<<a>>', slots(3, [['<', '>'], ['<<', '>>']]), { t0: '<a', t1: '>' }],
    ['<<a>>', slots(3, [['<<', '>>'], ['<', '>']]), { t0: 'a' }],
    ['ab', slots(3, [['', '']]), { t0: 'a', t1: 'b' }],
    ['a b', slots(3, [['', '']]), { t0: 'a', t1: ' ', t2: 'b' }],
    ["'ab'", slots(3, [["'", '']]), { t0: '', t1: 'ab' }],
    // The space inside the two-byte closing delimiter belongs to no token.
    ['<a> b', slots(3, [['<', '> ']]), { t0: 'a', t1: 'b' }],
  ]);
});

test.describe('special keys', () => {
  test('the empty key is an own property named ""', () => {
    const result = parser('-v --=x', cfg());
    assertPlainResult(result, { '': 'true x' });
  });

  test('__proto__ is assigned, so the string is ignored and no own property appears', () => {
    // Where the host has no __proto__ accessor (Deno removes it), plain
    // assignment makes an own property, and so does the module.
    const assigned = {};
    assigned['__proto__'] = 'x'; // eslint-disable-line no-proto
    const ownProperty = Object.hasOwn(assigned, '__proto__');
    for (const [text, config] of [
      ['--__proto__=x --a=1', cfg()],
      ['--__proto__ --a=1', cfg()],
      ['v --a=1', cfg({ options: [{ name: '__proto__' }] })],
    ]) {
      const result = parser(text, config);
      assert.strictEqual(Object.hasOwn(result, '__proto__'), ownProperty, text);
      if (!ownProperty) assertPlainResult(result, { a: '1' });
    }
  });

  test('names of Object.prototype members become own string properties', () => {
    const result = parser('--constructor=c --toString=t --hasOwnProperty=h --1=n', cfg());
    assertPlainResult(result, { constructor: 'c', toString: 't', hasOwnProperty: 'h', 1: 'n' });
  });

  test('keys are set by assignment: an inherited setter receives the value', (t) => {
    const seen = [];
    Object.defineProperty(Object.prototype, 'arglineTrap', {
      configurable: true,
      set(v) { seen.push([this, v]); },
    });
    t.after(() => { delete Object.prototype.arglineTrap; });
    const result = parser('--arglineTrap=v --a=1', cfg());
    assert.strictEqual(Object.hasOwn(result, 'arglineTrap'), false);
    assert.deepStrictEqual(seen, [[result, 'v']]);
    assert.strictEqual(seen[0][0], result);
  });

  test('a setter that throws: its value reaches the caller and no object comes back', (t) => {
    const sentinel = { thrownBy: 'setter' };
    Object.defineProperty(Object.prototype, 'arglineTrap', {
      configurable: true,
      set() { throw sentinel; },
    });
    t.after(() => { delete Object.prototype.arglineTrap; });
    let caught;
    try {
      parser('--a=1 --arglineTrap=v --b=2', cfg());
    } catch (e) {
      caught = e;
    }
    assert.strictEqual(caught, sentinel);
  });
});

test.describe('text is bytes with a length', () => {
  test('a NUL in a value survives as U+0000', () => {
    assertPlainResult(parser('--a=x\u0000y \u0000 p\u0000', cfg()), {
      a: 'x\u0000y',
      file: '\u0000',
      mode: 'p\u0000',
    });
  });

  test('a NUL in the middle of the text does not end it', () => {
    assertPlainResult(parser('a\u0000b c', cfg()), { file: 'a\u0000b', mode: 'c' });
  });

  test('a lone surrogate comes back as U+FFFD', () => {
    assertPlainResult(parser('--a=\ud800 b\udc00c', cfg()), { a: '\ufffd', file: 'b\ufffdc' });
  });

  test('a long text of many tokens and a long value arrive whole', () => {
    const words = Array.from({ length: 20000 }, (_, i) => `w${i}é`);
    const long = 'ü€😀x'.repeat(50000);
    const result = parser(`${words.join('  ')} --long=${long}`, cfg({ options: [] }));
    assertPlainResult(result, { __text: words.join(' '), long });
  });
});

// A text whose characters are all below U+0100 comes back through a faster
// path than others; each row must come back as it went.
test.describe('characters below U+0100', () => {
  const long = '\u00e9\u0080\u00ff'.repeat(2000);
  check([
    ['\u0080 \u00ff --\u00fc=\u00e9\u0000x', cfg(), { file: '\u0080', mode: '\u00ff', '\u00fc': '\u00e9\u0000x' }],
    [`--v=${long} --w=\u00e0`, cfg(), { v: long, w: '\u00e0' }],
    [`\u00e9 --${long}=1`, cfg(), { file: '\u00e9', [long]: '1' }],
    ['\u00e9 caf\u00e9', cfg({ options: [{ name: '\u20ac' }] }), { '\u20ac': '\u00e9', __text: 'caf\u00e9' }],
    ['\u00e9 \u20ac', cfg(), { file: '\u00e9', mode: '\u20ac' }],
  ]);
});

test.describe('calls', () => {
  test('each call returns a new object and keeps nothing from the last one', () => {
    const first = parser('--a=1 x', cfg());
    first.extra = 'changed';
    const second = parser('--a=1 x', cfg());
    assert.notStrictEqual(first, second);
    assertPlainResult(second, { a: '1', file: 'x' });
    assertPlainResult(parser('y', cfg()), { file: 'y' });
  });

  test('the receiver is not used', () => {
    const expected = { a: '1', file: 'x' };
    assertPlainResult(parser.call({ parser: null }, '--a=1 x', cfg()), expected);
    assertPlainResult(parser.call(undefined, '--a=1 x', cfg()), expected);
    const detached = parser;
    assertPlainResult(detached('--a=1 x', cfg()), expected);
  });
});

test.describe('the result object', () => {
  // Bun's node:inspector has no Runtime domain; every other host here has.
  const inspectable = process.versions.bun === undefined;

  test('is an Object to every view a host gives of it, whatever its size', async () => {
    const util = require('node:util');
    let session = null;
    let post = null;
    if (inspectable) {
      session = new (require('node:inspector').Session)();
      session.connect();
      post = (method, params) =>
        new Promise((resolve, reject) => session.post(method, params, (error, reply) => (error ? reject(error) : resolve(reply))));
    }
    try {
      for (const count of [1, 12, 24, 40]) {
        const text = Array.from({ length: count }, (_, i) => `--k${i}=v`).join(' ');
        const result = parser(text, cfg());
        assert.strictEqual(result.constructor, Object);
        assert.strictEqual(Object.prototype.toString.call(result), '[object Object]');
        assert.match(util.inspect(result), /^\{/);
        if (post === null) continue;
        globalThis.resultSeenByInspector = result;
        const { result: remote } = await post('Runtime.evaluate', { expression: 'globalThis.resultSeenByInspector' });
        assert.strictEqual(remote.className, 'Object', `${count} keys`);
      }
    } finally {
      delete globalThis.resultSeenByInspector;
      session?.disconnect();
    }
  });
});
