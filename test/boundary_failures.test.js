'use strict';

// The edge between JavaScript and the module: what JavaScript code can do to
// a call from the outside (accessors on Object.prototype, Proxies, throwing
// toJSON and toString methods, strings too long for the host), the order in
// which a call reads its configuration, and the order of the result's keys.
// Every call must end in its result or in a thrown exception, never in
// `undefined` with nothing thrown.

const test = require('node:test');
const assert = require('node:assert');
const { constants } = require('node:buffer');
const { once } = require('node:events');
const { Worker } = require('node:worker_threads');
const { parser } = require('./support/module.js');
const { thrown, assertOwnError } = require('./support/errors');
const { messages } = require('./support/messages.js');

const config = () => ({
  options: [{ name: 'first' }, { name: 'second' }],
  prefixes: ['--', '-'],
  separators: ['=', ':'],
  quotes: [['"', '"']],
});

// Runs `body` with `descriptor` defined as Object.prototype[name], and
// removes it again whatever happens.
function withPrototypeProperty(name, descriptor, body) {
  Object.defineProperty(Object.prototype, name, { ...descriptor, configurable: true });
  try {
    return body();
  } finally {
    delete Object.prototype[name];
  }
}

// Runs `body` with a getter (and no setter) as Array.prototype[0], which
// the holes at index 0 of every array read through.
function withArrayPrototypeAccessor(body) {
  Object.defineProperty(Array.prototype, '0', { get: () => '--', configurable: true });
  try {
    return body();
  } finally {
    delete Array.prototype[0];
  }
}

test('result keys meet the accessors of Object.prototype by plain assignment', async (t) => {
  await t.test('a setter that throws: its value reaches the caller', () => {
    for (const value of [new Error('setter'), 'a string', 7, undefined]) {
      const e = withPrototypeProperty(
        'mode',
        {
          set() {
            throw value;
          },
        },
        () => thrown(() => parser('a --x=1 --mode=fast b', config())),
      );
      assert.strictEqual(e, value);
    }
  });

  await t.test('a setter that returns takes the value, and no own property is made', () => {
    const seen = [];
    const result = withPrototypeProperty(
      'mode',
      {
        set(value) {
          seen.push(value);
        },
      },
      () => parser('--mode=fast --x=1', config()),
    );
    assert.deepStrictEqual(seen, ['fast']);
    assert.deepStrictEqual(Object.keys(result), ['x']);
  });

  await t.test('a getter without a setter leaves the key out, without an error', () => {
    const result = withPrototypeProperty(
      'mode',
      { get: () => 'inherited' },
      () => parser('--mode=fast --x=1', config()),
    );
    assert.deepStrictEqual(Object.getOwnPropertyNames(result), ['x']);
  });

  await t.test('a key that cannot be a name: the keys before it are set first', () => {
    // Setters run for the keys that come before the bad one, and only for
    // them, however the properties are set in batches.
    const keys = Array.from({ length: 100 }, (_, i) => `k${i}`);
    for (const bad of [1, 63, 64, 65, 99]) {
      const seen = [];
      const text = keys
        .map((key, i) => (i === bad ? '--a\u0000b=x' : `--${key}=${i}`))
        .join(' ');
      const descriptors = Object.fromEntries(
        keys.map((key) => [key, { set: (value) => seen.push(value), configurable: true }]),
      );
      Object.defineProperties(Object.prototype, descriptors);
      let e;
      try {
        e = thrown(() => parser(text, config()));
      } finally {
        for (const key of keys) delete Object.prototype[key];
      }
      assertOwnError(e, 'GenericFailure', 'nul byte found in provided data at position: 1');
      assert.deepStrictEqual(seen, keys.slice(0, bad).map((_, i) => String(i)), `bad key at ${bad}`);
    }
  });

  await t.test('a frozen Object.prototype: inherited names are skipped, not thrown', async () => {
    // Freezing cannot be undone, so it happens in a thread of its own: a
    // worker, not a child process, which under an emulator would need the
    // emulator's own command in front.
    const script = `
      const { parser } = require(${JSON.stringify(require('./support/module.js').file)});
      Object.freeze(Object.prototype);
      const result = parser('--toString=a --x=1 --constructor=b --hasOwnProperty', {
        options: [], prefixes: ['--'], separators: ['='], quotes: [],
      });
      require('node:worker_threads').parentPort.postMessage(Object.getOwnPropertyNames(result));
    `;
    const [names] = await once(new Worker(script, { eval: true }), 'message');
    assert.deepStrictEqual(names, ['x']);
  });

  await t.test('a read-only `code` on Object.prototype does not stop the error', () => {
    const e = withPrototypeProperty('code', { value: 'inherited', writable: false }, () =>
      thrown(() => parser(5, config())),
    );
    // Whether the error gets a `code` of its own is the host's to decide
    // (Node.js assigns it, Bun defines it); the error itself is the same.
    assert.ok(e instanceof Error, String(e));
    assert.match(e.message, /^Failed to convert value `Number 5 ` into a string$/);
  });

  await t.test('a setter that calls parser again', () => {
    let inner;
    const result = withPrototypeProperty(
      'mode',
      {
        set(value) {
          inner = parser(`--nested=${value}`, config());
        },
      },
      () => parser('--mode=fast --x=1', config()),
    );
    assert.deepStrictEqual(inner, { nested: 'fast' });
    assert.deepStrictEqual(result, { x: '1' });
  });
});

test('the configuration is read in a fixed order, and stops at the first failure', async (t) => {
  // A Proxy over the configuration and over each option element records
  // every property read.
  function recorded(target, reads, label) {
    return new Proxy(target, {
      get(object, key, receiver) {
        reads.push(`${label}${String(key)}`);
        return Reflect.get(object, key, receiver);
      },
    });
  }

  await t.test('every field once, options first, each element name in turn', () => {
    const reads = [];
    const base = config();
    base.options = base.options.map((option, i) => recorded(option, reads, `options[${i}].`));
    const result = parser('a b', recorded(base, reads, ''));
    assert.deepStrictEqual(result, { first: 'a', second: 'b' });
    assert.deepStrictEqual(reads, [
      'options',
      'options[0].name',
      'options[1].name',
      'prefixes',
      'separators',
      'quotes',
    ]);
  });

  await t.test('a get trap that throws: its value reaches the caller, and nothing more is read', () => {
    const reads = [];
    const failure = new Error('trap');
    const proxy = new Proxy(config(), {
      get(object, key) {
        reads.push(key);
        if (key === 'prefixes') throw failure;
        return object[key];
      },
    });
    assert.strictEqual(thrown(() => parser('a', proxy)), failure);
    assert.deepStrictEqual(reads, ['options', 'prefixes']);
  });

  await t.test('a Proxy of an array is not an array', () => {
    const e = thrown(() => parser('a', { ...config(), separators: new Proxy(['='], {}) }));
    assertOwnError(e, 'InvalidArg', 'Given napi value is not an array on ParserConfig.separators');
  });

  await t.test('a revoked Proxy where a list belongs is not an array either', () => {
    for (const target of [[], {}]) {
      const { proxy, revoke } = Proxy.revocable(target, {});
      revoke();
      const e = thrown(() => parser('a', { ...config(), quotes: [['"', '"'], proxy] }));
      assertOwnError(e, 'InvalidArg', 'Given napi value is not an array on ParserConfig.quotes');
    }
  });

  await t.test('an accessor on Array.prototype: a hole reads through it, and the call works as usual', () => {
    const text = '--a=b -c x y';
    const result = withArrayPrototypeAccessor(() => parser(text, { ...config(), prefixes: [, '-'] }));
    const expected = parser(text, { ...config(), prefixes: ['--', '-'] });
    assert.deepStrictEqual(Object.entries(result), Object.entries(expected));
    assert.strictEqual(Object.keys(expected).length, 4);
  });

  await t.test('a revoked Proxy as configuration: the host TypeError reaches the caller', () => {
    const { proxy, revoke } = Proxy.revocable(config(), {});
    revoke();
    const e = thrown(() => parser('a', proxy));
    assert.ok(e instanceof TypeError, String(e));
  });
});

test('describing a bad value runs JavaScript that throws', async (t) => {
  await t.test('a thrown value whose toString throws: that exception reaches the caller', () => {
    const fromToString = new Error('from toString');
    const text = {
      toJSON() {
        throw {
          toString() {
            throw fromToString;
          },
        };
      },
    };
    assert.strictEqual(thrown(() => parser(text, config())), fromToString);
  });

  await t.test('a thrown value that has no string form', () => {
    const text = {
      toJSON() {
        throw Object.create(null);
      },
    };
    // The host's TypeError from converting it reaches the caller.
    assert.ok(thrown(() => parser(text, config())) instanceof TypeError);
  });
});

test(
  'a message longer than the longest string the host can make is thrown cut',
  { skip: process.env.ARGLINE_SLOW_HOST === '1' && 'needs 2 GiB and a fast host' },
  () => {
    // The description quotes the function's name whole, so the message
    // outgrows the longest string by the text around the name: in
    // characters, or only in its UTF-8 bytes, which bound a string the
    // module makes just as well.
    const names = [
      ['n', constants.MAX_STRING_LENGTH - 8],
      ['\u00e9', Math.ceil(constants.MAX_STRING_LENGTH / 2)],
    ];
    const [before, after] = messages.conversion('function \0(..) ').split('\0');
    for (const [character, count] of names) {
      const text = Object.defineProperty(function () {}, 'name', { value: character.repeat(count) });
      const e = thrown(() => parser(text, config()));
      assert.ok(e instanceof Error, String(e));
      assert.strictEqual(e.code, 'StringExpected');
      // The first 1024 bytes, cut back to the start of a character, and the
      // length of the whole message in bytes.
      const head = Buffer.from(before + character.repeat(1024));
      let end = 1024;
      while ((head[end] & 0xc0) === 0x80) end--;
      const total = Buffer.byteLength(before) + count * Buffer.byteLength(character) + Buffer.byteLength(after);
      assert.strictEqual(e.message, `${head.subarray(0, end).toString()}... (message cut from ${total} bytes)`);
    }
  },
);

test('result keys come in the order they first appear in the text', async (t) => {
  await t.test('options, positionals and repeated keys', () => {
    const result = parser('x --b=1 -c --b=2 y --a z --c=3', config());
    assert.deepStrictEqual(Object.entries(result), [
      ['first', 'x'],
      ['b', '1 2'],
      ['', 'true'],
      ['second', 'y'],
      ['a', 'true'],
      ['__text', 'z'],
      ['c', '3'],
    ]);
  });

  await t.test('as JavaScript orders a plain object: integer keys first, ascending', () => {
    const result = parser('--b --10 --2 --a', config());
    assert.deepStrictEqual(Object.keys(result), ['2', '10', 'b', 'a']);
  });

  await t.test('thousands of keys, whatever their hashes', () => {
    // Names in an order no hash or sort would give.
    const names = Array.from({ length: 3000 }, (_, i) => `k${(i * 7919) % 3000}x`);
    const result = parser(names.map((name) => `--${name}=${name.length}`).join(' '), config());
    assert.deepStrictEqual(Object.keys(result), names);
  });
});
