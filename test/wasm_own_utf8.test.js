'use strict';

// The WebAssembly glue's UTF-8 code. Its own code serves where the host has
// no TextEncoder or TextDecoder (jsdom, some embedded engines): in a process
// whose globals lack both from the start, it must write what the host's
// encoder writes, lone surrogates as U+FFFD included, and the parser must
// give what it gives everywhere else. Where the host has a decoder, a text
// longer than one of its decodes is decoded in pieces.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const root = path.join(__dirname, '..');

// Runs `body` (an async function's text) where TextEncoder and TextDecoder
// never existed; it gets `utf8` (wasm/utf8.mjs) and `parser` (the
// WebAssembly build), and what it returns comes back through JSON.
function withoutCodecs(body) {
  const script = `
    delete globalThis.TextEncoder;
    delete globalThis.TextDecoder;
    (async () => {
      const utf8 = await import(${JSON.stringify(pathToFileURL(path.join(root, 'wasm', 'utf8.mjs')).href)});
      const { parser } = require(${JSON.stringify(path.join(root, 'wasm', 'index.js'))});
      const result = await (${body})(utf8, parser);
      process.stdout.write(JSON.stringify(result));
    })();
  `;
  return JSON.parse(execFileSync(process.execPath, ['-e', script], { encoding: 'utf8' }));
}

// Each test starts a fresh Node.js process of the running one, which Bun,
// Deno and the emulated hosts do not give.
const freshProcess =
  process.versions.bun === undefined && globalThis.Deno === undefined && process.env.ARGLINE_SLOW_HOST !== '1';
const needsFreshProcess = { skip: !freshProcess && 'needs a fresh Node.js process of the running one' };

// Strings as arrays of code units, so that lone surrogates survive JSON.
const units = (text) => Array.from({ length: text.length }, (_, i) => text.charCodeAt(i));
const fromUnits = (list) => String.fromCharCode(...list);

const texts = [
  '',
  'plain ASCII',
  'caf\u00e9 \u20ac \uD83D\uDE00',
  'lone lead at the end \uD800',
  'lone lead before a letter \uD800a',
  'lone trail \uDC00 and a reversed pair \uDE00\uD83D',
  'two leads then a trail \uD83D\uD83D\uDE00',
];

test('without the host codecs, texts are written as the host writes them, lone surrogates as U+FFFD', needsFreshProcess, () => {
  const written = withoutCodecs(`async (utf8) => ${JSON.stringify(texts.map(units))}.map((list) => {
    const text = String.fromCharCode(...list);
    const bytes = new Uint8Array(3 * text.length + 4);
    const { read, written } = utf8.encodeInto(text, bytes, 0, bytes.length);
    return { read, bytes: Array.from(bytes.subarray(0, written)), back: Array.from(utf8.decode(bytes, 0, written), (c) => c.codePointAt(0)) };
  })`);
  texts.forEach((text, i) => {
    const expected = Buffer.from(text, 'utf8');
    assert.deepEqual(written[i].bytes, [...expected], JSON.stringify(text));
    assert.equal(written[i].read, text.length);
    assert.deepEqual(written[i].back, Array.from(expected.toString('utf8'), (c) => c.codePointAt(0)));
  });
});

test('without the host codecs, the parser gives what it gives with them', needsFreshProcess, () => {
  const config = { options: [{ name: 'f' }], prefixes: ['--'], separators: ['='], quotes: [['"', '"']] };
  const long = 'x'.repeat(300);
  const lines = [
    `\uD800a --k=\uDC00${long} "\uD83D\uDE00 b" --t=\u00e9 --t=\uD800`,
    `${long}\u20ac --\uD83D\uDE00=${long} tail`,
  ];
  const got = withoutCodecs(`async (utf8, parser) => ${JSON.stringify(lines.map(units))}.map((list) =>
    Object.entries(parser(String.fromCharCode(...list), ${JSON.stringify(config)})).map((entry) =>
      entry.map((text) => Array.from({ length: text.length }, (_, i) => text.charCodeAt(i)))))`);
  const { parser } = require(path.join(root, 'wasm', 'index.js'));
  lines.forEach((line, i) => {
    const expected = Object.entries(parser(line, config));
    assert.deepEqual(got[i].map(([key, value]) => [fromUnits(key), fromUnits(value)]), expected, JSON.stringify(line.slice(0, 40)));
  });
});

test('a text longer than one host decode comes back whole, with a character cut between pieces', async () => {
  const { DECODE_PIECE, decode } = await import(pathToFileURL(path.join(root, 'wasm', 'utf8.mjs')).href);
  // U+00E9 is two bytes: the first ends the first piece, the second starts the next.
  const bytes = Buffer.alloc(DECODE_PIECE + 5, 'a');
  bytes[DECODE_PIECE - 1] = 0xc3;
  bytes[DECODE_PIECE] = 0xa9;
  for (let round = 0; round < 2; round++) {
    const text = decode(bytes, 0, bytes.length);
    assert.equal(text.length, DECODE_PIECE + 4);
    assert.equal(text.slice(DECODE_PIECE - 3, DECODE_PIECE + 4), 'aa\u00e9aaaa', `round ${round}`);
  }
});

// Engines older than String.prototype.toWellFormed (Safari before 16.4, say)
// get the boundary's own loop for option names and messages, which must make
// of a lone surrogate what the host's method makes.
test('without toWellFormed, option names and messages with lone surrogates come out as everywhere else', needsFreshProcess, () => {
  // Each case's outcome as code units, so that lone surrogates survive JSON:
  // the entries of a result whose keys are option names, and the message of
  // an error that names a function.
  const cases = `(parser) => {
    const units = (text) => Array.from({ length: text.length }, (_, i) => text.charCodeAt(i));
    const named = (name) => Object.defineProperty(() => {}, 'name', { value: name });
    const config = (options) => ({ options, prefixes: ['--'], separators: ['='], quotes: [] });
    const outcome = (text, config) => {
      try {
        return Object.entries(parser(text, config)).map((entry) => entry.map(units));
      } catch (error) {
        return [error.code, units(error.message)];
      }
    };
    return [
      outcome('x y', config([{ name: 'a\\uD800' }, { name: '\\uDC00b\\uD83D\\uDE00' }])),
      outcome('x', config([{ name: named('f\\uDBFF') }])),
    ];
  }`;
  const script = `
    delete String.prototype.toWellFormed;
    delete String.prototype.isWellFormed;
    const got = ['index.js', 'wasm/index.js'].map((entry) => (${cases})(require(${JSON.stringify(root)} + '/' + entry).parser));
    process.stdout.write(JSON.stringify(got));
  `;
  const [native, wasm] = JSON.parse(execFileSync(process.execPath, ['-e', script], { encoding: 'utf8' }));
  const here = (0, eval)(cases);
  assert.deepEqual(native, here(require(path.join(root, 'index.js')).parser), 'native');
  assert.deepEqual(wasm, here(require(path.join(root, 'wasm', 'index.js')).parser), 'wasm');
  assert.deepEqual(native[0], [[units('a\uFFFD'), units('x')], [units('\uFFFDb\uD83D\uDE00'), units('y')]]);
  assert.equal(fromUnits(native[1][1]), 'Failed to convert value `function f\uFFFD(..) ` into a string on OptionConfig.name on ParserConfig.options');
});
