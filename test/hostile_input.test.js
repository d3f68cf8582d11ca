'use strict';

// Input that strangers can type: huge texts, huge numbers of keys and
// tokens, huge configurations, empty and overlapping delimiters, lone
// surrogates and U+0000 everywhere. Each call must end in the expected
// result or error. Only results are asserted, never how long a call took
// (the benchmark measures that). ARGLINE_SLOW_HOST=1 (an emulated or
// translated host) shrinks the texts and counts sixteenfold.

const test = require('node:test');
const assert = require('node:assert/strict');
const { cfg, emptyCfg: config } = require('./support/config.js');
const { messages } = require('./support/messages.js');
const { parser } = require('./support/module.js');

const MiB = 1024 * 1024;
const slowHost = process.env.ARGLINE_SLOW_HOST === '1';
const textBytes = (slowHost ? 4 : 64) * MiB;
const count = slowHost ? 10_000 : 100_000;

const cli = cfg({ options: [{ name: 'file' }] });

// Compares without printing 64 MiB strings when they differ.
function assertSameText(actual, expected, what) {
  assert.equal(typeof actual, 'string', `${what} is missing`);
  if (actual === expected) return;
  let at = 0;
  while (at < actual.length && actual[at] === expected[at]) at++;
  assert.fail(
    `${what}: ${actual.length} chars, expected ${expected.length}; first difference at ${at}: ` +
      `${JSON.stringify(actual.slice(at, at + 20))} vs ${JSON.stringify(expected.slice(at, at + 20))}`,
  );
}

test(`texts of ${textBytes / MiB} MiB`, async (t) => {
  const rows = [
    {
      name: 'one token',
      text: 'x'.repeat(textBytes),
      expected: (text) => ({ file: text }),
    },
    { name: 'only spaces', text: ' '.repeat(textBytes), expected: () => ({}) },
    {
      name: 'two-byte characters in one token',
      text: 'é'.repeat(textBytes / 2),
      expected: (text) => ({ file: text }),
    },
    {
      name: 'one option with a value of all of it',
      text: `--k="${'v'.repeat(textBytes - 6)}"`,
      expected: (text) => ({ k: text.slice(5, -1) }),
    },
    {
      name: 'an unterminated quote running to the end',
      text: `'${'a b '.repeat(textBytes / 4 - 1)}abc`,
      expected: (text) => ({ file: text.slice(1) }),
    },
    {
      // Values of every UTF-8 length, more of them than one string of the
      // result holds, with named keys between them.
      name: 'many long values in turn with positional tokens',
      text: Array.from({ length: 48 }, (_, i) => `--k${i}=${'é😀a'.repeat(textBytes / 48 / 8 - i)} w${i}`).join(' '),
      expected: (text) => {
        const tokens = text.split(' ');
        const entries = [];
        for (let i = 0; i < tokens.length; i += 2) entries.push([`k${i / 2}`, tokens[i].slice(tokens[i].indexOf('=') + 1)]);
        return Object.fromEntries([...entries, ['file', 'w0'], ['__text', tokens.filter((_, i) => i % 2).slice(1).join(' ')]]);
      },
    },
    {
      // Values just short of a string of their own, more of them than one
      // string of the result holds.
      name: 'many values of a few KiB, with characters of every length',
      text: Array.from({ length: Math.floor(textBytes / 4096) }, (_, i) => `--k${i}=${'é😀a€'.repeat(400)}`).join(' '),
      expected: (text) =>
        Object.fromEntries(text.split(' ').map((token) => [token.slice(2, token.indexOf('=')), token.slice(token.indexOf('=') + 1)])),
    },
    {
      // The result's strings are cut at 16 MiB: the key fills one alone, so
      // the empty value after it is the first piece of the next string.
      name: 'a key longer than a result string, an empty value, then another entry',
      text: `--${'k'.repeat(16 * MiB + 1)}= --b=2`,
      expected: (text) => ({ [text.slice(2, text.indexOf('='))]: '', b: '2' }),
    },
    {
      name: 'one-letter tokens, half the bytes each',
      text: 'a '.repeat(textBytes / 2),
      expected: (text) => ({ file: 'a', __text: text.slice(2, -1) }),
    },
  ];
  for (const row of rows) {
    await t.test(row.name, () => {
      const result = parser(row.text, cli);
      const expected = row.expected(row.text);
      assert.deepEqual(Object.keys(result).sort(), Object.keys(expected).sort());
      for (const key of Object.keys(expected)) assertSameText(result[key], expected[key], key);
    });
  }
});

test(`${count} distinct keys`, () => {
  const text = Array.from({ length: count }, (_, i) => `--key${i}=${i}`).join(' ');
  const result = parser(text, cli);
  assert.equal(Object.keys(result).length, count);
  for (let i = 0; i < count; i++) assert.equal(result[`key${i}`], String(i));
});

test(`${count} tokens under one key`, async (t) => {
  await t.test('a repeated option', () => {
    const result = parser('--tag=v '.repeat(count), cli);
    assert.deepEqual(result, { tag: Array(count).fill('v').join(' ') });
  });
  await t.test('surplus positional tokens', () => {
    const result = parser('w '.repeat(count + 1), cli);
    assert.deepEqual(result, { file: 'w', __text: Array(count).fill('w').join(' ') });
  });
  await t.test('empty values between others', () => {
    const result = parser("a '' ".repeat(count / 2), config({ quotes: [["'", "'"]] }));
    const values = Array.from({ length: count }, (_, i) => (i % 2 ? '' : 'a'));
    assert.deepEqual(result, { __text: values.join(' ') });
  });
});

test('configurations with hundreds of entries', async (t) => {
  const many = 500;
  const range = Array.from({ length: many }, (_, i) => i);
  await t.test('only the last entry of each list matches', () => {
    const result = parser("x 'a b' --k=v <7 q 7>", {
      options: range.map((i) => ({ name: `slot${i}` })),
      prefixes: [...range.map((i) => `#${i}#`), '--'],
      separators: [...range.map((i) => `~${i}~`), '='],
      quotes: [...range.map((i) => [`<${i} `, ` ${i}>`]), ["'", "'"]],
    });
    assert.deepEqual(result, { slot0: 'x', slot1: 'a b', k: 'v', slot2: 'q' });
  });
  await t.test('the first of many matching entries wins', () => {
    const result = parser("'a' --k=v", {
      options: [],
      prefixes: range.map(() => '-'),
      separators: range.map(() => '='),
      quotes: range.map(() => ["'", "'"]),
    });
    assert.deepEqual(result, { __text: 'a', k: 'v' });
  });
  await t.test('entries of the wrong length are ignored, however many', () => {
    const result = parser("'a b'", {
      ...config(),
      quotes: [...range.map((i) => range.slice(0, i % 5 === 2 ? 3 : i % 5).map(String)), ["'", "'"]],
    });
    assert.deepEqual(result, { __text: 'a b' });
  });
});

test('empty texts everywhere', () => {
  const rows = [
    { text: '', config: cli, expected: {} },
    { text: '', config: config({ quotes: [['', '']], prefixes: [''], separators: [''] }), expected: {} },
    // An empty open matches everywhere, an empty close right after it: every
    // character is a token of its own. The empty prefix makes each an
    // option, and the empty separator, found at offset 0, gives an empty
    // name and the whole token as value.
    {
      text: 'ab',
      config: config({ options: [{ name: '' }], prefixes: [''], separators: [''], quotes: [['', '']] }),
      expected: { '': 'a b' },
    },
    { text: 'a b', config: config({ options: [{ name: '' }, { name: '' }] }), expected: { '': 'a b' } },
    // An empty value joins an empty one with nothing.
    { text: "'' ''", config: config({ quotes: [["'", "'"]] }), expected: { __text: '' } },
    { text: 'abcd=e', config: config({ prefixes: [''], separators: ['='] }), expected: { cd: 'e' } },
  ];
  for (const row of rows) {
    assert.deepEqual(parser(row.text, row.config), row.expected, JSON.stringify(row));
  }
});

test('delimiters that are prefixes of each other', () => {
  const rows = [
    // The first pair in list order wins, not the longest.
    { text: '<<<a>>>', quotes: [['<', '>'], ['<<', '>>'], ['<<<', '>>>']], expected: { __text: '<<a >>' } },
    { text: '<<<a>>>', quotes: [['<<<', '>>>'], ['<<', '>>'], ['<', '>']], expected: { __text: 'a' } },
    { text: '<<a>> <a>', quotes: [['<<', '>>'], ['<', '>']], expected: { __text: 'a a' } },
    // The shorter pair, listed first, shadows the longer one.
    { text: "'a''b'", quotes: [["'", "'"], ["''", "''"]], expected: { __text: 'a b' } },
  ];
  for (const row of rows) {
    assert.deepEqual(parser(row.text, config({ quotes: row.quotes })), row.expected, row.text);
  }

  const options = [
    { text: '--a===b', separators: ['=', '==', '==='], expected: { a: '==b' } },
    { text: '--a===b', separators: ['===', '==', '='], expected: { a: 'b' } },
    { text: '---x', separators: ['='], expected: { '-x': 'true' } },
    { text: '--a-b=c', separators: ['-', '='], expected: { '': '-a-b=c' } },
  ];
  for (const row of options) {
    const result = parser(row.text, config({ prefixes: ['-', '--', '---'], separators: row.separators }));
    assert.deepEqual(result, row.expected, row.text);
  }
});

test('lone surrogates in every field arrive as U+FFFD', () => {
  const rows = [
    { text: '\uD800a', config: config({ options: [{ name: 'f' }] }), expected: { f: '\uFFFDa' } },
    { text: 'a\uDFFF', config: config(), expected: { __text: 'a\uFFFD' } },
    { text: 'x', config: config({ options: [{ name: '\uDC00' }] }), expected: { '\uFFFD': 'x' } },
    // A three-byte prefix: the name starts at the next character boundary
    // after byte 2, so right after the prefix.
    {
      text: '\uD800name=x',
      config: config({ prefixes: ['\uD800'], separators: ['='] }),
      expected: { name: 'x' },
    },
    {
      text: '--a\uDBFFb',
      config: config({ prefixes: ['--'], separators: ['\uDBFF'] }),
      expected: { a: 'b' },
    },
    // Both halves become the same character, so open and close are equal.
    {
      text: 'x\uD800a b\uDC00y',
      config: config({ quotes: [['\uD800', '\uDC00']] }),
      expected: { __text: 'x a b y' },
    },
    // A correctly ordered pair is one character, not two replacements.
    { text: '--\uD83D\uDE00=1', config: cli, expected: { '\uD83D\uDE00': '1' } },
  ];
  for (const row of rows) {
    assert.deepEqual(parser(row.text, row.config), row.expected, JSON.stringify(row.text));
  }
});

test('surrogates before and inside values, in short texts and in texts long enough to be read in parts', () => {
  const named = config({ options: [{ name: 'f' }], prefixes: ['--'], separators: ['='] });
  const many = (count) => Array.from({ length: count }, (_, i) => [`k${i}`, `\uD83D\uDE00\uD800${i}`]);
  const line = (pairs) => pairs.map(([key, value]) => `--${key}=${value}`).join(' ');
  const long = 'x'.repeat(20);
  const wellFormed = (pairs) => Object.fromEntries(pairs.map(([key, value]) => [key, value.replace('\uD800', '\uFFFD')]));
  const rows = [
    // A pair inside a joined value, before values long enough to be sliced
    // from the caller's own string.
    { text: `--t=\uD83D\uDE00 --t=b ${long} --k=${long}`, expected: { t: '\uD83D\uDE00 b', f: long, k: long } },
    { text: '\uD83D\uDE00\uD83D\uDE00 --\uD83D\uDE00=\uDBFF x', expected: { f: '\uD83D\uDE00\uD83D\uDE00', '\uD83D\uDE00': '\uFFFD', __text: 'x' } },
    { text: `${line(many(400))} \uD83D\uDE00tail \uDFFF`, expected: { ...wellFormed(many(400)), f: '\uD83D\uDE00tail', __text: '\uFFFD' } },
    { text: `${'\u00e9'.repeat(3000)} --k=\u00fc`, expected: { f: '\u00e9'.repeat(3000), k: '\u00fc' } },
  ];
  for (const row of rows) {
    assert.deepEqual(parser(row.text, named), row.expected, JSON.stringify(row.text.slice(0, 40)));
  }
});

test('U+0000 in every field', () => {
  const nulKey = (position) => ({ code: 'GenericFailure', message: messages.nulInKey(position) });
  const results = [
    { text: 'a\0b \0', config: config({ options: [{ name: 'f' }] }), expected: { f: 'a\0b', __text: '\0' } },
    { text: '--k=\0', config: cli, expected: { k: '\0' } },
    { text: '\0\0k=v', config: config({ prefixes: ['\0'], separators: ['='] }), expected: { k: 'v' } },
    { text: '--k\0v', config: config({ prefixes: ['--'], separators: ['\0'] }), expected: { k: 'v' } },
    { text: 'a\0b c\0d', config: config({ quotes: [['\0', '\0']] }), expected: { __text: 'a b c d' } },
    { text: 'ab', config: config({ quotes: [['', '\0']] }), expected: { __text: 'ab' } },
  ];
  for (const row of results) {
    assert.deepEqual(parser(row.text, row.config), row.expected, JSON.stringify(row.text));
  }

  const errors = [
    { text: '--\0=1', config: cli, error: nulKey(0) },
    { text: 'x', config: config({ options: [{ name: 'ab\0' }] }), error: nulKey(2) },
    { text: '\0\0\0x', config: config({ prefixes: [''] }), error: nulKey(0) },
    { text: '--k=1 --k\0=2 --z', config: cli, error: nulKey(1) },
  ];
  for (const row of errors) {
    assert.throws(() => parser(row.text, row.config), row.error, JSON.stringify(row.text));
  }
});
