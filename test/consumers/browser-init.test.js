'use strict';

// The browser build's init(), run under Node.js's fetch against a server on
// 127.0.0.1: every kind of source it takes, the errors of its own for a
// response that is no module (naming the URL and what came back), and a
// second try after a failed one. Each case imports a fresh copy of the
// module, since the first successful init decides for good.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { after, before, describe, it } = require('node:test');

const root = path.join(__dirname, '..', '..');
const moduleFile = path.join(root, 'build', 'wasm', 'argline.wasm');
const config = { options: [{ name: 'command' }], prefixes: ['--'], separators: ['='], quotes: [] };
const fallbackPage = '<!doctype html>\n<title>app</title>';

let server;
let origin;
let copies = 0;

// A copy of browser.mjs that no other case has initialised.
const freshEntry = () => import(`${pathToFileURL(path.join(root, 'wasm', 'browser.mjs'))}?copy=${copies++}`);

before(async () => {
  server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://localhost');
    if (pathname === '/argline.wasm') {
      response.writeHead(200, { 'content-type': 'application/wasm' }).end(fs.readFileSync(moduleFile));
    } else if (pathname === '/octets.wasm') {
      response.writeHead(200, { 'content-type': 'application/octet-stream' }).end(fs.readFileSync(moduleFile));
    } else if (pathname === '/damaged.wasm') {
      // The right type and the magic word, and then nothing that compiles.
      response.writeHead(200, { 'content-type': 'application/wasm' });
      response.end(Buffer.from([0x00, 0x61, 0x73, 0x6d, 0xff, 0xff]));
    } else if (pathname === '/gone.wasm') {
      response.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
    } else {
      // What a single-page app's server answers for every other path.
      response.writeHead(200, { 'content-type': 'text/html' }).end(fallbackPage);
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(() => server.close());

describe('init takes the module from', () => {
  const sources = [
    ['a URL string', () => `${origin}/argline.wasm`],
    ['a URL object', () => new URL('/argline.wasm', origin)],
    ['a URL served with another content type', () => `${origin}/octets.wasm`],
    ['a Response', () => fetch(`${origin}/argline.wasm`).then((response) => response)],
    ['a promise of a Response', () => ({ promise: fetch(`${origin}/argline.wasm`) })],
    ['bytes in an ArrayBuffer', () => fs.readFileSync(moduleFile).buffer.slice(0)],
    ['bytes in a typed array', () => new Uint8Array(fs.readFileSync(moduleFile))],
    ['a compiled WebAssembly.Module', () => WebAssembly.compile(fs.readFileSync(moduleFile))],
    // Read by what they hold, not by their class: a location, a polyfill's
    // Response, the host's Request.
    ['an object with the URL as its href', () => ({ href: `${origin}/argline.wasm` })],
    [
      "a Response of a fetch polyfill's",
      () => ({
        ok: true,
        status: 200,
        url: `${origin}/argline.wasm`,
        arrayBuffer: async () => new Uint8Array(fs.readFileSync(moduleFile)).buffer,
      }),
    ],
    ['a Request', () => new Request(`${origin}/argline.wasm`)],
  ];
  for (const [name, make] of sources) {
    it(name, async () => {
      const entry = await freshEntry();
      const made = await make();
      // A promise handed over as it is, not awaited here.
      await entry.init(made?.promise ?? made);
      assert.deepEqual({ ...entry.parser('/x --k=v', config) }, { command: '/x', k: 'v' });
      assert.equal(entry.default.parser, entry.parser);
      // Later calls change nothing and resolve too.
      await entry.init(`${origin}/gone.wasm`);
    });
  }
});

describe('init fails with an error of its own, and can be tried again', () => {
  const failures = [
    ['an HTTP error', '/gone.wasm', /^argline: could not load the WebAssembly module from http:\/\/127\.0\.0\.1:\d+\/gone\.wasm: HTTP 404 Not Found$/],
    [
      "a server's fallback page",
      '/missing.wasm',
      new RegExp(
        '^argline: could not load the WebAssembly module from http://127\\.0\\.0\\.1:\\d+/missing\\.wasm: ' +
          `got ${fallbackPage.length} bytes of text/html, starting "<!doctype html> <title>app</title>", not a WebAssembly module$`,
      ),
    ],
    [
      'a module that does not compile',
      '/damaged.wasm',
      /^argline: could not load the WebAssembly module from http:\/\/127\.0\.0\.1:\d+\/damaged\.wasm: .+/,
    ],
  ];
  for (const [name, pathname, message] of failures) {
    it(name, async () => {
      const entry = await freshEntry();
      await assert.rejects(entry.init(`${origin}${pathname}`), (error) => {
        assert.equal(error.code, 'ARGLINE_WASM_NOT_LOADED');
        assert.match(error.message, message);
        return true;
      });
      assert.throws(() => entry.parser('x', config), { code: 'ARGLINE_NOT_INITIALIZED' });
      await entry.init(`${origin}/argline.wasm`);
      assert.deepEqual({ ...entry.parser('x', config) }, { command: 'x' });
    });
  }

  it('an engine without WebAssembly SIMD', async () => {
    const entry = await freshEntry();
    const { validate } = WebAssembly;
    // What such an engine answers: the module's SIMD opcodes are unknown.
    WebAssembly.validate = () => false;
    try {
      await assert.rejects(entry.init(Buffer.from([0x00, 0x61, 0x73, 0x6d, 0xff, 0xff])), (error) => {
        assert.equal(error.code, 'ARGLINE_WASM_NOT_LOADED');
        assert.match(error.message, /^argline: this engine has no WebAssembly SIMD, which the module needs .*: .+/);
        assert.ok(error.cause instanceof WebAssembly.CompileError);
        return true;
      });
    } finally {
      WebAssembly.validate = validate;
    }
    await entry.init(fs.readFileSync(moduleFile));
    assert.deepEqual({ ...entry.parser('x', config) }, { command: 'x' });
  });

  it('an object that is none of what it takes', async () => {
    const entry = await freshEntry();
    // A bundler's namespace object, where its default export was meant.
    await assert.rejects(entry.init({ default: `${origin}/argline.wasm` }), {
      code: 'ARGLINE_WASM_NOT_LOADED',
      message: "argline: init() takes the module's URL, a Response, its bytes or a WebAssembly.Module, not [object Object]",
    });
    await entry.init(fs.readFileSync(moduleFile));
    assert.deepEqual({ ...entry.parser('x', config) }, { command: 'x' });
  });

  it('a fetch that fails', async () => {
    const entry = await freshEntry();
    // Port 1 on the loopback address: nothing listens there.
    await assert.rejects(entry.init('http://127.0.0.1:1/argline.wasm'), {
      code: 'ARGLINE_WASM_NOT_LOADED',
      message: /^argline: could not load the WebAssembly module from http:\/\/127\.0\.0\.1:1\/argline\.wasm: fetch failed/,
    });
    await entry.init(fs.readFileSync(moduleFile));
    assert.deepEqual({ ...entry.parser('x', config) }, { command: 'x' });
  });
});

// Once init() has run, a call takes nothing a caller can replace, even the
// call that drops an instance (a text that grew the module's memory past
// what is kept) and starts the next one in the background.
describe('calls after init, with built-ins a caller replaced', () => {
  // Long enough to grow the module's memory past what an instance keeps.
  const dropping = 'word '.repeat((16 << 20) / 5);
  // A value whose description throws something that is not an Error.
  const thrown = { toString: () => 'not an Error' };
  const undescribable = { toJSON() { throw thrown; } };

  function outcome(call) {
    try {
      return { result: { ...call() } };
    } catch (error) {
      return { error: error === thrown ? 'the thrown value itself' : `${error?.code}: ${error?.message}` };
    }
  }

  // Replaces `object[key]` with `value`; gives what puts it back as it was.
  function replace(object, key, value) {
    const before = Object.getOwnPropertyDescriptor(object, key);
    Object.defineProperty(object, key, { configurable: true, writable: true, value });
    return () => {
      if (before === undefined) delete object[key];
      else Object.defineProperty(object, key, before);
    };
  }
  const throwing = () => {
    throw new Error('a replaced built-in ran');
  };

  it('give what they give untouched', async () => {
    const entry = await freshEntry();
    await entry.init(fs.readFileSync(moduleFile));
    const seen = [];
    // Made by the boundary's own built-ins: the tag an Error has, a promise's
    // then, the Error constructor.
    // Synchronous: an await in between would meet the replaced then.
    const restores = [
      replace(Object.prototype, 'toString', () => '[object Error]'),
      replace(Promise.prototype, 'then', throwing),
      replace(globalThis, 'Error', throwing),
    ];
    try {
      seen.push(outcome(() => entry.parser(undescribable, config)));
      entry.parser(dropping, config);
      seen.push(outcome(() => entry.parser('--k=v x', config)));
    } finally {
      for (const restore of restores.reverse()) restore();
    }
    // The instance started in the background by that drop, which the next
    // drop hands over, draws its hash key (for a map of many keys) from the
    // crypto that init() took.
    const manyKeys = Array.from({ length: 40 }, (_, i) => `--k${i}=${i}`);
    const restoreCrypto = replace(crypto, 'getRandomValues', throwing);
    try {
      await new Promise((resolve) => setTimeout(resolve, 100));
      entry.parser(dropping, config);
      seen.push(outcome(() => entry.parser(`${manyKeys.join(' ')} y`, config)));
    } finally {
      restoreCrypto();
    }
    assert.deepEqual(seen, [
      { error: 'GenericFailure: not an Error' },
      { result: { k: 'v', command: 'x' } },
      { result: { ...Object.fromEntries(manyKeys.map((_, i) => [`k${i}`, `${i}`])), command: 'y' } },
    ]);
  });
});

// The errors a call makes leave out the build's own frames, as the native
// addon's do: what the caller sees first is its own function.
it('errors of parser and tokenize start their stacks at the caller', async () => {
  const entry = await freshEntry();
  await entry.init(fs.readFileSync(moduleFile));
  function parses() {
    const result = entry.parser(5, config);
    return result;
  }
  function tokenizes() {
    const tokens = entry.tokenize('x', { options: 'not a list' });
    return tokens;
  }
  for (const [call, name] of [[parses, /\bparses\b/], [tokenizes, /\btokenizes\b/]]) {
    assert.throws(call, (error) => name.test(error.stack.split('\n')[1]));
  }
});
