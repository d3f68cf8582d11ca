'use strict';

// The WebAssembly build beside the native addon: the same calls through
// both, with the same reads of the configuration in the same order and the
// same outcome; the boundary's own paths (long and non-ASCII texts, memory
// that grows during a call, an instance that fails inside a call); the
// package entry's choice of build; and the differences we document.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const util = require('node:util');
const { describe, it } = require('node:test');

const root = path.join(__dirname, '..', '..');
const native = require('../../index.js');
const wasm = require('../../wasm/index.js');

const cfg = (overrides = {}) => ({
  options: [{ name: 'command' }, { name: 'service' }],
  prefixes: ['--', '-'],
  separators: ['=', ':'],
  quotes: [['"', '"'], ["'", "'"]],
  ...overrides,
});

// What a call ends in, comparable across the two builds: the result's own
// entries in their order, or what was thrown.
function outcome(call) {
  try {
    const result = call();
    return { prototype: Object.getPrototypeOf(result) === Object.prototype, entries: Object.entries(result) };
  } catch (e) {
    if (!(e instanceof Error)) return { thrownValue: e };
    return { thrown: e.constructor.name, code: e.code, message: e.message, own: Object.keys(e) };
  }
}

// Every property read and element read made on the configuration, in order.
// Objects become proxies, which log reads of absent properties too; arrays
// must stay arrays, so their elements become logging getters (holes stay
// holes).
function logged(value, log, where = 'config') {
  if (value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) {
    const array = new Array(value.length);
    for (const index of Object.keys(value)) {
      const element = logged(value[index], log, `${where}.${index}`);
      Object.defineProperty(array, index, {
        get() {
          log.push(`${where}[${index}]`);
          return element;
        },
        enumerable: true,
      });
    }
    return array;
  }
  const target = {};
  for (const key of Object.keys(value)) target[key] = logged(value[key], log, `${where}.${key}`);
  return new Proxy(target, {
    get(object, key, receiver) {
      log.push(`${where}.${String(key)}`);
      return Reflect.get(object, key, receiver);
    },
  });
}

const sentinel = new Error('sentinel');
const bom = '\uFEFF';
const emoji = '\u{1F600}';

// [name, (parser) => call]: each runs through both builds.
const calls = [
  ['a realistic line', (p) => p('/deploy web "blue green" --env=prod --replicas:3 --force -v', cfg())],
  ['a leading U+FEFF stays in keys and values', (p) => p(`${bom}a --${bom}k=${bom}v ${bom}`, cfg())],
  ['lone surrogates become U+FFFD', (p) => p('\uD800 --k\uDBFF=\uDC00 x\uD800', cfg({ options: [{ name: '\uDC00' }] }))],
  // One byte per code unit is tried first: texts that need more, with the
  // first character beyond ASCII at either end of that first try.
  ...[1, 2, 3, 255, 256, 4096].map((n) => [
    `${n} ASCII bytes, then characters of 2 to 4 bytes`,
    (p) => p(`${'a'.repeat(n)}é€${emoji} --${'b'.repeat(n)}${emoji}=${emoji}`, cfg()),
  ]),
  // Strings of up to 32 code units are copied one unit a byte while they
  // are ASCII: a character on either side of each UTF-8 length boundary, in
  // short texts and option names, alone, after ASCII and before it.
  ...['\u007F', '\u0080', '\u07FF', '\u0800', '\uFFFF', '\u{10000}', '\u{10FFFF}'].map((c) => [
    `short strings with U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`,
    (p) => p(`${c} a${c} ${c}b --k${c}=${c}`, cfg({ options: [{ name: c }, { name: `a${c}` }] })),
  ]),
  ['a text of characters beyond ASCII only', (p) => p(`${emoji.repeat(3000)} ${'€'.repeat(3000)}`, cfg())],
  ['integer-like keys and ordering', (p) => p('--b=1 --2=x --1=y --a=z --b=2', cfg())],
  ['__proto__ and constructor keys', (p) => p('--__proto__=x --constructor=y --toString=z', cfg())],
  ['a key with a NUL after one that is fine', (p) => p('--ok=1 --a\u0000b=2 --later\u0000=3', cfg())],
  ['a value with a NUL', (p) => p('--a=x\u0000y', cfg())],
  ['a null configuration', (p) => p('a', null)],
  ['a string as configuration', (p) => p('a', 'text')],
  ['a null option element', (p) => p('a', cfg({ options: [null] }))],
  ['a number as option element', (p) => p('a', cfg({ options: [5] }))],
  ['a Proxy of an array', (p) => p('a', cfg({ prefixes: new Proxy(['--'], {}) }))],
  ['an array-like object', (p) => p('a', cfg({ prefixes: { length: 1, 0: '--' } }))],
  ['a BigInt text', (p) => p(10n, cfg())],
  ['a BigInt inside an object text', (p) => p({ a: 1n }, cfg())],
  ['a String object text', (p) => p(new String('s'), cfg())],
  ['a class as a separator', (p) => p('a', cfg({ separators: [class Named {}] }))],
  ['a toJSON that returns undefined', (p) => p({ toJSON() {} }, cfg())],
  ['a toJSON that throws a Symbol', (p) => p({ toJSON() { throw Symbol('s'); } }, cfg())],
  ['a toJSON that throws an Error-like object', (p) => p({ toJSON() { throw Object.create(Error.prototype); } }, cfg())],
  ['a toJSON that throws 7 inside an option name', (p) => p('a', cfg({ options: [{ name: { toJSON() { throw 7; } } }] }))],
  ['a getter that throws an Error', (p) => p('a', Object.defineProperty(cfg(), 'quotes', { get() { throw sentinel; } }))],
  ['a function whose name is a number', (p) => p(Object.defineProperty(() => {}, 'name', { value: 5 }), cfg())],
  ['JSON.stringify replaced by a number', (p) => withGlobal(JSON, 'stringify', 5, () => p({}, cfg()))],
  ['JSON.stringify returning a number', (p) => withGlobal(JSON, 'stringify', () => 5, () => p({}, cfg()))],
  ['JSON removed', (p) => withGlobal(globalThis, 'JSON', undefined, () => p({}, cfg()))],
  [
    'a setter on Object.prototype that throws, before a NUL key',
    (p) => withSetter('trap', () => { throw sentinel; }, () => p('--trap=1 --a\u0000=2', cfg())),
  ],
  [
    'a setter on Object.prototype that parses a long text (memory grows in the middle of a result)',
    (p) => withSetter('grow', () => p(`${'x'.repeat(1 << 22)}é`, cfg()), () => p('--grow=1 --after=2 €', cfg())),
  ],
];

function withGlobal(object, key, value, body) {
  const saved = Object.getOwnPropertyDescriptor(object, key);
  Object.defineProperty(object, key, { value, configurable: true, writable: true });
  try {
    return body();
  } finally {
    Object.defineProperty(object, key, saved);
  }
}

function withSetter(key, set, body) {
  Object.defineProperty(Object.prototype, key, { set, configurable: true });
  try {
    return body();
  } finally {
    delete Object.prototype[key];
  }
}

describe('the WebAssembly build beside the native addon', () => {
  it('the package entry is the native build here', () => {
    assert.equal(native.backend, 'native');
    assert.equal(wasm.backend, 'wasm');
  });

  for (const [name, call] of calls) {
    it(`the same outcome: ${name}`, () => {
      assert.deepEqual(outcome(() => call(wasm.parser)), outcome(() => call(native.parser)));
    });
  }

  const configs = [
    ['a complete configuration', cfg({ quotes: [['"', '"'], ["'"], []] })],
    ['a hole in a list', cfg({ prefixes: ['--', , '-'] })],
    ['a missing option name', cfg({ options: [{ name: 'a' }, {}, { name: 'c' }] })],
    ['a bad quotes entry', cfg({ quotes: [['"', '"'], 'x'] })],
    ['a missing field', { options: [], prefixes: [], quotes: [] }],
  ];
  for (const [name, config] of configs) {
    it(`the same reads in the same order: ${name}`, () => {
      const reads = { native: [], wasm: [] };
      const results = {};
      for (const build of ['native', 'wasm']) {
        const parser = build === 'native' ? native.parser : wasm.parser;
        results[build] = outcome(() => parser('--a=1 b', logged(config, reads[build])));
      }
      assert.deepEqual(reads.wasm, reads.native);
      assert.deepEqual(results.wasm, results.native);
    });
  }

  // Just over the limit needs a text of half a GiB and a few GiB of memory.
  const roomy = os.totalmem() >= 16 * 2 ** 30 && !process.env.ARGLINE_SLOW_HOST;
  it('a value of as many bytes as the longest string has characters, and one byte more', {
    skip: !roomy && 'needs 16 GiB of memory and a fast host',
  }, () => {
    const max = require('node:buffer').constants.MAX_STRING_LENGTH;
    for (const bytes of [max, max + 1]) {
      const text = `--k=${'é'.repeat(Math.floor(bytes / 2))}${'a'.repeat(bytes % 2)}`;
      const summary = (parser) => {
        const result = outcome(() => ({ length: parser(text, cfg()).k.length }));
        return result.entries ?? result;
      };
      assert.deepEqual(summary(wasm.parser), summary(native.parser), `${bytes} bytes`);
    }
  });

  // The host makes a property's key from its code units, which its longest
  // string bounds, not from its UTF-8 bytes as it makes a value: keys of
  // one byte more than that come back, one sent as where it stands in the
  // text, and one holding U+FFFD, which no stretch is found for and which
  // comes as a string of its own.
  it('a key of more UTF-8 bytes than the longest string has characters, as a stretch and as a piece', {
    skip: !roomy && 'needs 16 GiB of memory and a fast host',
  }, () => {
    const max = require('node:buffer').constants.MAX_STRING_LENGTH;
    const euros = Math.floor((max + 1) / 3) - 1;
    const rest = max + 1 - 3 * euros;
    for (const tail of ['a'.repeat(rest), `\uFFFD${'a'.repeat(rest - 3)}`]) {
      const key = '€'.repeat(euros) + tail;
      assert.equal(Buffer.byteLength(key), max + 1);
      for (const [build, parser] of [['native', native.parser], ['wasm', wasm.parser]]) {
        const result = outcome(() => parser(`--${key}=v`, cfg()));
        const [entry, ...others] = result.entries ?? [];
        const got = result.entries === undefined ? `${result.code}: ${result.message?.slice(0, 100)}` : 'other entries';
        assert.ok(others.length === 0 && entry?.[0] === key && entry[1] === 'v', `${build}, after the euros ${JSON.stringify(tail.slice(0, 2))}: ${got}`);
      }
    }
  });

  // The module's own search paths (lanes of sixteen bytes, a character walk
  // below one block) against the native ones, on texts of up to a few
  // blocks built of the pieces that matter: spaces, delimiters of one to
  // four bytes, lone surrogates and NUL.
  it('the same outcome for random texts and configurations', () => {
    let seed = 20270103;
    const random = () => {
      seed = (seed * 1103515245 + 12345) >>> 0;
      return seed / 2 ** 32;
    };
    const pick = (list) => list[Math.floor(random() * list.length)];
    const some = (most, make) => Array.from({ length: Math.floor(random() * (most + 1)) }, make);
    const delimiters = ['-', '--', '=', ':', '"', "'", '«', '»', '=>', '::', '--no-', 'é', '日', '😀', ''];
    const pieces = [' ', ' ', '  ', '\t', 'a', 'key', 'x'.repeat(20), '\uD800', '\0', ...delimiters];
    for (let i = 0; i < 3000; i++) {
      const config = {
        options: some(3, () => ({ name: pick(['a', 'cmd', '__text', 'é']) })),
        prefixes: some(4, () => pick(delimiters)),
        separators: some(4, () => pick(delimiters)),
        quotes: some(3, () => (random() < 0.9 ? [pick(delimiters), pick(delimiters)] : [pick(delimiters)])),
      };
      const text = some(random() < 0.5 ? 8 : 80, () => pick(pieces)).join('');
      const expected = outcome(() => native.parser(text, config));
      assert.deepEqual(outcome(() => wasm.parser(text, config)), expected, JSON.stringify({ text, config }));
    }
  });

  it('texts of several MiB, one after another, come back whole', () => {
    for (const size of [1 << 20, 70 << 20, 1 << 20]) {
      const text = `${'é'.repeat(size / 2)} --k=v`;
      const result = wasm.parser(text, cfg());
      assert.equal(result.command.length, size / 2);
      assert.equal(result.k, 'v');
    }
  });
});

// The boundary with a host of the test's making: its instances can be made
// to fail inside a call.
describe('an instance that fails inside a call', () => {
  const compiled = new WebAssembly.Module(fs.readFileSync(path.join(root, 'build', 'wasm', 'argline.wasm')));

  function instantiate() {
    let memory;
    const instance = new WebAssembly.Instance(compiled, {
      wasi_snapshot_preview1: {
        random_get(pointer, length) {
          require('node:crypto').randomFillSync(new Uint8Array(memory.buffer, pointer, length));
          return 0;
        },
      },
    });
    memory = instance.exports.memory;
    instance.exports._initialize();
    return instance;
  }

  async function boundaryWith(failure) {
    const { createParser } = await import('../../wasm/boundary.mjs');
    const made = [];
    const { parser } = createParser({
      newInstance() {
        const instance = instantiate();
        const exports = { ...instance.exports };
        exports.argline_parse = (...args) => {
          if (made.length === 1 && failure.armed) {
            failure.armed = false;
            // Half the work done, then the failure.
            instance.exports.argline_alloc(1024);
            throw failure.error();
          }
          return instance.exports.argline_parse(...args);
        };
        made.push(instance);
        return exports;
      },
      maxStringLength: require('node:buffer').constants.MAX_STRING_LENGTH,
      isNativeError: util.types.isNativeError,
      isProxy: util.types.isProxy,
    });
    return { parser, made };
  }

  const failures = [
    ['a trap is reported as running out of memory', () => new WebAssembly.RuntimeError('unreachable'),
      (e) =>
        e instanceof Error &&
        e.code === 'ARGLINE_WASM_OUT_OF_MEMORY' &&
        e.message === 'argline: the WebAssembly module ran out of memory'],
    ['a host RangeError reaches the caller', () => new RangeError('Maximum call stack size exceeded'),
      (e) => e instanceof RangeError],
  ];
  for (const [name, error, expected] of failures) {
    it(`${name}, and the next call runs on a fresh instance`, async () => {
      const failure = { armed: true, error };
      const { parser, made } = await boundaryWith(failure);
      assert.throws(() => parser('--a=1', cfg()), expected);
      assert.equal(made.length, 1);
      assert.deepEqual({ ...parser('--a=1 x', cfg()) }, { a: '1', command: 'x' });
      assert.equal(made.length, 2);
      assert.deepEqual({ ...parser('--a=2', cfg()) }, { a: '2' });
      assert.equal(made.length, 2);
    });
  }

  // A host whose strings are short: a key of more code units than its
  // longest ends the result with a message of its own, after pieces beyond
  // ASCII; one of more UTF-8 bytes but no more units is a key it sets.
  it('a key longer than the host makes fails with its name, after values beyond ASCII', async () => {
    const { createParser } = await import('../../wasm/boundary.mjs');
    const { parser } = createParser({
      newInstance: () => instantiate().exports,
      maxStringLength: 40,
      isNativeError: util.types.isNativeError,
      isProxy: util.types.isProxy,
    });
    const fits = `${'日本'.repeat(10)}😀`;
    assert.deepEqual({ ...parser(`--é=€ x --${fits}=v`, cfg()) }, { é: '€', command: 'x', [fits]: 'v' });
    const key = `${'日本'.repeat(20)}😀`;
    // The message is cut to the host's longest string, after the name.
    assert.throws(
      () => parser(`--é=€ x --${key}=v`, cfg()),
      (error) =>
        error.code === 'GenericFailure' &&
        error.message.startsWith(`Failed to set property with field \`${key}\`... (message cut`),
    );
  });

  // ASCII strings of 65 bytes to 2 KiB are made by hand until a parser has
  // made 32 KiB of them, and by the host's decoder after: a fresh parser
  // goes past that point.
  it('ASCII strings of a few hundred bytes come back whole before and after the host decoder takes over', async () => {
    const { createParser } = await import('../../wasm/boundary.mjs');
    const { parser } = createParser({
      newInstance: () => instantiate().exports,
      maxStringLength: require('node:buffer').constants.MAX_STRING_LENGTH,
      isNativeError: util.types.isNativeError,
      isProxy: util.types.isProxy,
    });
    const empty = { options: [], prefixes: [], separators: [], quotes: [] };
    for (let call = 0; call < 200; call++) {
      // Joined, so not a stretch of the text: a string of its own making.
      const line = Array.from({ length: 40 }, (_, i) => `w${call}x${i}`).join(' ');
      assert.equal(parser(line, empty).__text, line, `call ${call}`);
    }
  });

  it('an instance whose memory a large call grew is replaced, giving the memory back', async () => {
    const { parser, made } = await boundaryWith({ armed: false });
    parser('small', cfg());
    parser('x'.repeat(80 << 20), cfg());
    assert.equal(made.length, 1);
    assert.deepEqual({ ...parser('small', cfg()) }, { command: 'small' });
    assert.equal(made.length, 2);
  });

  it('a configuration known to an instance that was replaced is sent whole to the next', async () => {
    const { parser, made } = await boundaryWith({ armed: false });
    const first = cfg();
    const other = cfg({ options: [{ name: 'what' }], prefixes: ['+'] });
    assert.deepEqual({ ...parser('x --a=1', first) }, { command: 'x', a: '1' });
    parser('x'.repeat(80 << 20), first);
    // The next instance compiles `other` first, under the ids it starts from.
    assert.deepEqual({ ...parser('y +b=2', other) }, { ...native.parser('y +b=2', other) });
    assert.equal(made.length, 2);
    assert.deepEqual({ ...parser('x --a=1', first) }, { command: 'x', a: '1' });
  });
});

describe('the package entry chooses a build', () => {
  const callerOf = (entry) =>
    `const m = require(${JSON.stringify(entry)});` +
    "console.log(JSON.stringify([m.backend, m.parser('--a=b', { options: [], prefixes: ['--'], separators: ['='], quotes: [] })]))";
  const runNode = (args, env = {}) => {
    const clean = { ...process.env, ...env };
    delete clean.ARGLINE_FORCE_WASM;
    Object.assign(clean, env);
    return JSON.parse(execFileSync(process.execPath, args, { env: clean, encoding: 'utf8' }));
  };

  it('native by default, wasm with ARGLINE_FORCE_WASM=1, through require and import', () => {
    const entry = path.join(root, 'index.js');
    assert.deepEqual(runNode(['-e', callerOf(entry)]), ['native', { a: 'b' }]);
    assert.deepEqual(runNode(['-e', callerOf(entry)], { ARGLINE_FORCE_WASM: '1' }), ['wasm', { a: 'b' }]);
    const imported = `import { backend } from ${JSON.stringify(path.join(root, 'index.mjs'))}; console.log(JSON.stringify(backend));`;
    assert.equal(runNode(['--input-type=module', '-e', imported], { ARGLINE_FORCE_WASM: '1' }), 'wasm');
  });

  it('wasm where no native binary is there, ARGLINE_NOT_BUILT where neither is', () => {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-wasm-'));
    try {
      // The package's scripts, with the boundary and whatever ES modules it imports.
      const modulesIn = (folder) =>
        fs.readdirSync(path.join(root, folder)).filter((file) => file.endsWith('.mjs')).map((file) => `${folder}/${file}`);
      const scripts = ['index.js', 'load.js', 'bundle-safe.mjs', 'index.mjs', 'wasm/index.js', 'wasm/boundary.cjs', ...modulesIn('wasm'), ...modulesIn('boundary')];
      for (const file of scripts) {
        fs.mkdirSync(path.dirname(path.join(copy, file)), { recursive: true });
        fs.copyFileSync(path.join(root, file), path.join(copy, file));
      }
      // The module's bytes as the package carries them.
      const bytesModule = path.join(copy, 'wasm', 'argline-bytes.js');
      const writeBytes = (bytes) => fs.writeFileSync(bytesModule, `module.exports = ${JSON.stringify(bytes.toString('base64'))};\n`);
      writeBytes(fs.readFileSync(path.join(root, 'build', 'wasm', 'argline.wasm')));
      assert.deepEqual(runNode(['-e', callerOf(path.join(copy, 'index.js'))]), ['wasm', { a: 'b' }]);

      // The message names the WebAssembly module among what was looked for,
      // and says why it did not serve.
      const code = `try { require(${JSON.stringify(path.join(copy, 'index.js'))}) } catch (e) { console.log(JSON.stringify([e.code, e.message])) }`;
      writeBytes(Buffer.from('damaged'));
      const [damagedCode, damaged] = runNode(['-e', code]);
      assert.equal(damagedCode, 'ARGLINE_NOT_BUILT');
      assert.match(damaged, /\n  the WebAssembly build \(failed to load: .*\)\n/);
      fs.rmSync(bytesModule);
      const [missingCode, missing] = runNode(['-e', code]);
      assert.equal(missingCode, 'ARGLINE_NOT_BUILT');
      assert.match(missing, /wasm[\/\\]argline-bytes\.js \(not there\)/);
    } finally {
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });
});

describe('the browser entry', () => {
  it('fills the result as a plain assignment does, though its module code is strict', async () => {
    const browser = await import(require('node:url').pathToFileURL(path.join(root, 'wasm', 'browser.mjs')));
    await browser.init(fs.readFileSync(path.join(root, 'build', 'wasm', 'argline.wasm')));
    const inherited = {
      readOnly: { value: 'inherited', writable: false },
      getterOnly: { get: () => 'inherited' },
    };
    for (const [name, descriptor] of Object.entries(inherited)) {
      Object.defineProperty(Object.prototype, name, { ...descriptor, configurable: true });
    }
    try {
      const text = '--readOnly=a --x=1 --getterOnly=b --y=2';
      const expected = outcome(() => native.parser(text, cfg()));
      assert.deepEqual(expected.entries, [['x', '1'], ['y', '2']]);
      assert.deepEqual(outcome(() => browser.parser(text, cfg())), expected);
    } finally {
      for (const name of Object.keys(inherited)) delete Object.prototype[name];
    }
  });
});

describe('documented differences', () => {
  it('both functions print as JavaScript source, with the same name and length', () => {
    // Both builds read their input in JavaScript and cross into the parse
    // once, so neither is a native function.
    assert.doesNotMatch(String(native.parser), /\[native code\]/);
    assert.doesNotMatch(String(wasm.parser), /\[native code\]/);
    assert.equal(wasm.parser.name, native.parser.name);
    assert.equal(wasm.parser.length, native.parser.length);
  });

  it('the WebAssembly build\'s function is strict: no own arguments or caller', () => {
    assert.deepEqual(Object.getOwnPropertyNames(native.parser).sort(), ['arguments', 'caller', 'length', 'name', 'prototype']);
    assert.deepEqual(Object.getOwnPropertyNames(wasm.parser).sort(), ['length', 'name', 'prototype']);
    assert.throws(() => wasm.parser.caller, TypeError);
  });
});

describe('tokenize', () => {
  it('gives each token whole: ASCII or not, short or long, a lone surrogate as U+FFFD', () => {
    const config = { options: [], prefixes: ['--'], separators: ['='], quotes: [['"', '"']] };
    const listed = 'y'.repeat(64);
    const checked = 'z'.repeat(300);
    const long = 'x'.repeat(3000);
    const longWide = '\u00e9'.repeat(1500);
    const cases = [
      ['a "b c" --d', ['a', 'b c', '--d']],
      ['caf\u00e9 "x \u00e9" \u20ac \uD83D\uDE00', ['caf\u00e9', 'x \u00e9', '\u20ac', '\uD83D\uDE00']],
      ['\uD800a b\uDC00', ['\uFFFDa', 'b\uFFFD']],
      [`${listed} ${listed}\u00e9 ${checked} ${long} ${longWide}`, [listed, `${listed}\u00e9`, checked, long, longWide]],
    ];
    for (const [text, tokens] of cases) assert.deepEqual(wasm.tokenize(text, config), tokens, JSON.stringify(text.slice(0, 30)));
  });

  // Each entry's errors start at its caller, also after a getter called
  // the other one in the middle of a read.
  it('the stack of its errors and of parser\'s starts at the caller, however they nest', () => {
    function tokenizes() {
      const tokens = wasm.tokenize(5, cfg());
      return tokens;
    }
    function parses(config) {
      const result = wasm.parser('x', config);
      return result;
    }
    const callerOf = (call) => {
      try {
        call();
      } catch (e) {
        return e.stack.split('\n')[1];
      }
      return 'nothing thrown';
    };
    assert.match(callerOf(tokenizes), /\btokenizes\b/);
    const nested = {
      get options() {
        assert.match(callerOf(tokenizes), /\btokenizes\b/);
        return 'not a list';
      },
    };
    assert.match(callerOf(() => parses(nested)), /\bparses\b/);
  });
});

describe('the module', () => {
  it('imports nothing but WASI random_get, and exports the C interface', () => {
    const compiled = new WebAssembly.Module(fs.readFileSync(path.join(root, 'build', 'wasm', 'argline.wasm')));
    assert.deepEqual(WebAssembly.Module.imports(compiled), [
      { module: 'wasi_snapshot_preview1', name: 'random_get', kind: 'function' },
    ]);
    assert.deepEqual(WebAssembly.Module.exports(compiled).map((e) => e.name).sort(), [
      '_initialize', 'argline_alloc', 'argline_free', 'argline_parse', 'argline_realloc', 'argline_tokenize', 'memory',
    ]);
  });
});

describe('random bytes for the module, without node:crypto where the kernel gives them', () => {
  // A process that loads the WebAssembly build and calls it once, with
  // node:fs's reads of the random device watched (or made to fail) by a
  // script required first; it prints what the call gave or threw, what the
  // device gave, whether its file was closed, and whether node:crypto was
  // loaded.
  const watcher = `
    const fs = require('node:fs');
    const mode = process.env.RANDOM_MODE;
    const { openSync, readSync, closeSync } = fs;
    const seen = { bytes: [], open: 0 };
    let device = -1;
    fs.openSync = (file, ...rest) => {
      if (file !== '/dev/urandom') return openSync(file, ...rest);
      if (mode === 'missing') throw Object.assign(new Error('no such file'), { code: 'ENOENT' });
      device = openSync(file, ...rest);
      seen.open++;
      return device;
    };
    fs.readSync = (fd, buffer, offset, length, position) => {
      if (fd !== device) return readSync(fd, buffer, offset, length, position);
      if (mode === 'empty') return 0;
      const read = readSync(fd, buffer, offset, length, position);
      seen.bytes.push(...buffer.subarray(offset, offset + read));
      return read;
    };
    fs.closeSync = (fd) => {
      if (fd === device) seen.open--;
      return closeSync(fd);
    };
    process.on('exit', () => {
      console.log(JSON.stringify({ ...globalThis.outcome, seen, crypto: process.moduleLoadList.includes('NativeModule crypto') }));
    });
  `;
  // Enough keys that the module hashes them, which draws the seed. The
  // first call makes the module's instance: in the mode 'replaced after
  // load', node:fs's functions throw by then.
  const caller = `
    const { parser } = require(${JSON.stringify(path.join(root, 'wasm', 'index.js'))});
    if (process.env.RANDOM_MODE === 'replaced after load') {
      const fs = require('node:fs');
      for (const name of ['openSync', 'readSync', 'closeSync']) {
        fs[name] = () => { throw new Error('a replaced fs function ran'); };
      }
    }
    const text = Array.from({ length: 200 }, (_, i) => '--k' + i + '=v').join(' ');
    try {
      const result = parser(text, { options: [], prefixes: ['--'], separators: ['='], quotes: [] });
      globalThis.outcome = { keys: Object.keys(result).length, last: result.k199 };
    } catch (error) {
      globalThis.outcome = { thrown: error.message };
    }
  `;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-random-'));
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  // Script files: node -e loads node:crypto itself.
  fs.writeFileSync(path.join(folder, 'watch.js'), watcher);
  fs.writeFileSync(path.join(folder, 'call.js'), caller);
  const run = (mode) =>
    JSON.parse(
      execFileSync(process.execPath, ['--require', path.join(folder, 'watch.js'), path.join(folder, 'call.js')], {
        encoding: 'utf8',
        env: { ...process.env, RANDOM_MODE: mode },
      }),
    );

  it('seeds each process from the random device, closes it, and leaves node:crypto unloaded', () => {
    const [first, second] = [run('watch'), run('watch')];
    for (const outcome of [first, second]) {
      assert.deepEqual([outcome.keys, outcome.last], [200, 'v']);
      assert.equal(outcome.crypto, false);
      assert.equal(outcome.seen.open, 0);
      assert.ok(outcome.seen.bytes.length >= 16);
    }
    // 16 random bytes twice alike, or all zero, is not chance.
    assert.notDeepEqual(first.seen.bytes, second.seen.bytes);
    assert.ok(first.seen.bytes.some((byte) => byte !== 0));
  });

  it('takes node:crypto where there is no random device, and fails the call where the device gives nothing', () => {
    const missing = run('missing');
    assert.deepEqual([missing.keys, missing.last], [200, 'v']);
    assert.equal(missing.crypto, true);
    const empty = run('empty');
    assert.equal(empty.thrown, 'argline: /dev/urandom gave no bytes');
    assert.equal(empty.seen.open, 0);
  });

  it('reads the device with the functions node:fs had at load, whatever a caller put in their place since', () => {
    const replaced = run('replaced after load');
    assert.deepEqual([replaced.keys, replaced.last], [200, 'v']);
    assert.equal(replaced.crypto, false);
    assert.ok(replaced.seen.bytes.length >= 16);
  });

  it('loading the WebAssembly build, and its first call, do not load node:crypto', () => {
    const code =
      `const { parser } = require(${JSON.stringify(path.join(root, 'wasm', 'index.js'))});` +
      `parser('--a=b', { options: [], prefixes: ['--'], separators: ['='], quotes: [] });` +
      `console.log(JSON.stringify(process.moduleLoadList.includes('NativeModule crypto')));`;
    // A script file: node -e loads node:crypto itself.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-random-'));
    try {
      const script = path.join(folder, 'start.js');
      fs.writeFileSync(script, code);
      assert.equal(JSON.parse(execFileSync(process.execPath, [script], { encoding: 'utf8' })), false);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
