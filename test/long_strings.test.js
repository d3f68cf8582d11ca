'use strict';

// Strings are read in one call when they fit a fixed buffer and in two calls
// otherwise; a string that ends with a multi-byte character right at the
// buffer's edge must come back whole either way.
const { test } = require('node:test');
const assert = require('node:assert');
const { emptyCfg } = require('./support/config.js');
const { parser } = require('./support/module.js');

const none = emptyCfg();
const characters = ['a', 'é', '€', '😀']; // 1, 2, 3 and 4 bytes in UTF-8

function textsAround(byteLength) {
  const texts = [];
  for (const last of characters) {
    for (let size = byteLength - 6; size <= byteLength + 6; size++) {
      const fill = size - Buffer.byteLength(last);
      if (fill >= 0) texts.push('x'.repeat(fill) + last);
    }
  }
  return texts;
}

test('texts and configuration strings near the buffer size come back whole', () => {
  for (const size of [16, 256, 1024, 4096]) {
    for (const text of textsAround(size)) {
      assert.deepStrictEqual(parser(text, none), { __text: text }, `${Buffer.byteLength(text)} bytes`);
      const named = { ...none, options: [{ name: text }] };
      assert.deepStrictEqual(parser('v', named), { [text]: 'v' });
      const prefixed = { ...none, prefixes: [text], separators: ['='] };
      assert.deepStrictEqual(parser(`${text}=1`, prefixed), { [text.slice(2)]: '1' });
    }
  }
});

// A value that does not stand in the text (a joined one) comes back as a
// string of its own; beyond Latin-1 it is converted to UTF-16 up to a size,
// and decoded by the host beyond it. Both sides of that size come back whole.
test('joined values of characters beyond Latin-1, short and of several MiB, come back whole', () => {
  for (const count of [3, 3000, 3 << 20]) {
    const half = `${'€'.repeat(count)}😀`;
    assert.strictEqual(parser(`${half} ${half}`, none).__text, `${half} ${half}`, `${count} characters`);
  }
});

// The native build grows long values in the room the last long line's
// values left (lines 1 to 3 here each take such rooms): line after line,
// with other words each time, every value comes back as its own line made
// it, nothing of the one before.
test('long joined values, line after line, come back as each line made them', () => {
  const config = { options: [], prefixes: ['--'], separators: ['='], quotes: [] };
  for (const [round, word] of ['ab', 'xyz', 'é€', 'q'].entries()) {
    const words = Array.from({ length: 40000 + 9000 * round }, (_, i) => word.repeat(1 + (i % 5)));
    const line = words.map((w) => `${w} --k=${w}`).join(' ');
    const joined = words.join(' ');
    assert.deepStrictEqual(parser(line, config), { __text: joined, k: joined }, `line ${round}`);
  }
});
