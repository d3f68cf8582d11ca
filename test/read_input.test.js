'use strict';

// The reader's reuse of what it read before: what the README promises of a
// configuration passed again (the same packed form sent again, its arrays
// not asked about again), and what it must not reuse.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

async function reader() {
  const { createReader } = await import(pathToFileURL(path.join(__dirname, '..', 'boundary', 'read_input.mjs')));
  const asked = [];
  const { withInput } = createReader({
    isArray: (value) => {
      asked.push(value);
      return Array.isArray(value);
    },
    isNativeError: (value) => value instanceof Error,
    maxStringLength: 2 ** 29 - 24,
  });
  // What one call sends: the packed string, the shape and the key names.
  const read = (config) => withInput('x', config, (text, packed, shape, names) => ({ packed, shape, names }));
  return { read, asked };
}

const config = () => ({ options: [{ name: 'file' }], prefixes: ['--'], separators: ['='], quotes: [['"', '"']] });

test('a configuration read again is sent as before, and its arrays are not asked about again', async () => {
  const { read, asked } = await reader();
  const same = config();
  const first = read(same);
  assert.equal(asked.length, 5);
  const again = read(same);
  assert.equal(again.shape, first.shape);
  assert.equal(again.names, first.names);
  assert.equal(asked.length, 5);
  // Written again in the call, with the same texts: the same packed form,
  // new arrays asked about.
  const literal = read(config());
  assert.equal(literal.shape, first.shape);
  assert.equal(asked.length, 10);
});

test('a text or a count that differs gives a packed form of its own', async () => {
  const { read } = await reader();
  const base = read(config());
  const renamed = read({ ...config(), prefixes: ['++'] });
  assert.notEqual(renamed.shape, base.shape);
  assert.equal(renamed.packed, 'file\0++\0=\0"\0"\0');
  const moved = read({ ...config(), prefixes: [], separators: ['--', '='] });
  assert.equal(moved.packed, base.packed);
  assert.notDeepEqual([...moved.shape], [...base.shape]);
  assert.deepEqual([...read(config()).shape], [...base.shape]);
});

test('configurations used in turn are each recognised, up to how many are remembered', async () => {
  const { read, asked } = await reader();
  const { RECENT_CONFIGS } = await import(pathToFileURL(path.join(__dirname, '..', 'boundary', 'recent_configs.mjs')));
  const configs = Array.from({ length: RECENT_CONFIGS + 1 }, (_, i) => ({ ...config(), prefixes: [`-${i}`] }));
  const first = configs.slice(0, RECENT_CONFIGS).map(read);
  // Each again, in turn: the same packed form, and no array asked about.
  const before = asked.length;
  configs.slice(0, RECENT_CONFIGS).forEach((c, i) => assert.equal(read(c).shape, first[i].shape));
  assert.equal(asked.length, before);
  // One more lets the one used longest ago go: it is read as new, its
  // arrays asked about again.
  read(configs[RECENT_CONFIGS]);
  const afterEviction = asked.length;
  read(configs[0]);
  assert.equal(asked.length, afterEviction + 5);
});

test('a configuration let go is no longer held', { skip: typeof globalThis.Bun !== 'undefined' && 'Bun collects on its own schedule' }, async () => {
  const { collectGarbage } = require('./support/gc.js');
  const { read } = await reader();
  const { RECENT_CONFIGS } = await import(pathToFileURL(path.join(__dirname, '..', 'boundary', 'recent_configs.mjs')));
  let held = config();
  read(held);
  const weak = new WeakRef(held);
  held = null;
  for (let i = 0; i < RECENT_CONFIGS; i++) read({ ...config(), prefixes: [`+${i}`] });
  await new Promise((resolve) => setImmediate(resolve));
  collectGarbage();
  assert.equal(weak.deref(), undefined);
});

test('configurations written anew for every call, in turn, keep the packed forms they were given', async () => {
  const { read } = await reader();
  const commands = [['--'], ['/'], ['!', '-'], ['+']];
  const made = (prefixes) => ({ ...config(), prefixes: [...prefixes] });
  const first = commands.map((prefixes) => read(made(prefixes)).shape);
  // New objects with the same texts each time: found by what was read.
  for (let round = 0; round < 3; round++) {
    commands.forEach((prefixes, i) => assert.equal(read(made(prefixes)).shape, first[i]));
  }
});

test('elements are each read once, in order, where a read departs from the configuration read before', async () => {
  const { read } = await reader();
  const reads = [];
  const logged = (texts) => {
    const list = [];
    texts.forEach((text, i) => Object.defineProperty(list, i, { enumerable: true, get: () => (reads.push(text), text) }));
    return list;
  };
  const same = config();
  read(same);
  // The first element matches, the second departs, the third follows it;
  // then a list that departs at its first element.
  same.prefixes = logged(['--', '-', '+']);
  same.separators = logged(['=', ':']);
  const changed = read(same);
  assert.deepEqual(reads, ['--', '-', '+', '=', ':']);
  assert.equal(changed.packed, 'file\0--\0-\0+\0=\0:\0"\0"\0');
});
