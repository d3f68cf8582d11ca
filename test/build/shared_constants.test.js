'use strict';

// Rules that live in both languages, C++ for the parse and the result's
// encoding, JavaScript for the reader and the filler: each pair must agree,
// or results come back cut apart in the wrong places.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const root = path.join(__dirname, '..', '..');
const source = (file) => fs.readFileSync(path.join(root, file), 'utf8');
const load = (file) => import(pathToFileURL(path.join(root, file)));

// The value of a C++ constant `name`, written as a number or a string literal.
function cpp(text, name) {
  const match = new RegExp(`\\b${name}\\s*=\\s*([^;,\\n]+)[;,\\n]`).exec(text);
  assert.ok(match, `${name} is defined`);
  const value = match[1].trim();
  if (value.startsWith('"')) return JSON.parse(value);
  return Number(value.replace(/^std::size_t\{(\d+)\}/, '$1'));
}

test('the result words mean the same to the encoder and the filler', async () => {
  const filler = await load('boundary/fill_result.mjs');
  const encoder = source('boundary/encoded_result.hpp');
  assert.deepEqual(
    {
      NO_FAILURE: filler.NO_FAILURE,
      KEY_HOLDS_NUL: filler.KEY_HOLDS_NUL,
      VALUE_TOO_LONG: filler.VALUE_TOO_LONG,
      KEY_FAILED: filler.KEY_FAILED,
      HEADER_WORDS: filler.HEADER_WORDS,
      CONFIG_ID_WORD: filler.CONFIG_ID_WORD,
      NEW_CHUNK: filler.NEW_CHUNK,
      OWN_STRING: filler.OWN_STRING,
      TRUE_VALUE: filler.TRUE_VALUE,
      TEXT_VALUES: filler.TEXT_VALUES,
      TEXT_KEYS: filler.TEXT_KEYS,
      KNOWN_KEYS: filler.KNOWN_KEYS,
    },
    {
      NO_FAILURE: cpp(encoder, 'kNone'),
      KEY_HOLDS_NUL: cpp(encoder, 'kKeyHoldsNul'),
      VALUE_TOO_LONG: cpp(encoder, 'kValueTooLong'),
      KEY_FAILED: cpp(encoder, 'kKeyFailed'),
      HEADER_WORDS: cpp(encoder, 'kHeaderWords'),
      CONFIG_ID_WORD: cpp(encoder, 'kConfigIdWord'),
      NEW_CHUNK: cpp(encoder, 'kNewString'),
      OWN_STRING: cpp(encoder, 'kOwnString'),
      TRUE_VALUE: cpp(encoder, 'kTrueValue'),
      TEXT_VALUES: cpp(encoder, 'kTextValues'),
      TEXT_KEYS: cpp(encoder, 'kTextKeys'),
      KNOWN_KEYS: cpp(encoder, 'kKnownKeys'),
    },
  );
});

test('the collector key, the message cut and the flag value are the same in both languages', async () => {
  const rules = await load('boundary/shared_rules.mjs');
  assert.equal(rules.COLLECTOR_KEY, cpp(source('core/include/argline/types.hpp'), 'kCollectorKey'));
  assert.equal(rules.CUT_MESSAGE_BYTES, cpp(source('boundary/encoded_result.cpp'), 'kCutMessageBytes'));
  // The value the encoder sends as a word is the one the filler writes.
  const filler = await load('boundary/fill_result.mjs');
  assert.equal(filler.TRUE_TEXT, cpp(source('boundary/encoded_result.cpp'), 'kTrue'));
});

test('a call says how it uses the known keys and that it sends its configuration again with the same words in both languages', async () => {
  const entry = await load('addon/parser_entry.mjs');
  assert.equal(entry.SAME_CONFIGURATION, cpp(source('addon/parse_call.hpp'), 'kSameConfiguration'));
  const filler = await load('boundary/fill_result.mjs');
  const known = source('boundary/known_keys.hpp');
  assert.deepEqual(
    [filler.KEYS_IN_USE, filler.KEYS_FORGOTTEN, filler.KEYS_UNUSED],
    [cpp(known, 'kInUse'), cpp(known, 'kForgotten'), cpp(known, 'kUnused')],
  );
});
