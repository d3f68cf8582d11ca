// The WebAssembly build for browsers and edge runtimes: no Node.js API, no
// file system, no WASI library. The module's one import, WASI's random_get,
// is served by crypto.getRandomValues.
//
// Example:
//   import { init, parser } from 'argline';
//   await init(); // fetches argline.wasm next to this file
//   parser('--env=prod', { options: [], prefixes: ['--'], separators: ['='], quotes: [] });
//   // { env: 'prod' }
//
// init also takes the module's URL, a Response, its bytes (ArrayBuffer or
// typed array) or a compiled WebAssembly.Module, for runtimes that import
// .wasm files as modules.
import { callError, createParser, instantiate } from './boundary.mjs';
import {
  ErrorIsError,
  ObjectPrototypeToString,
  PromisePrototypeThen,
  ReflectApply,
} from '../boundary/primordials.mjs';
import { DEFAULT_MAX_STRING_LENGTH } from '../boundary/shared_rules.mjs';

export const backend = 'wasm';

// The module's one import, WASI's random_get, seeds the hash. The host's
// crypto is taken by the first init(), which may follow a polyfill's
// install, as fetch is; an instance made later, during a call, uses that
// one, whatever a caller has done to the global since.
let webCrypto;
let getRandomValues;
function takeCrypto() {
  if (getRandomValues !== undefined) return;
  webCrypto = crypto;
  getRandomValues = webCrypto.getRandomValues;
}
const fillRandom = (bytes) => ReflectApply(getRandomValues, webCrypto, [bytes]);

// An error of this package's own about loading the module from `where`.
function notLoaded(where, what) {
  const error = new Error(`argline: could not load the WebAssembly module from ${where}: ${what}`);
  error.code = 'ARGLINE_WASM_NOT_LOADED';
  return error;
}

// What init was given is nothing it can load from.
function notASource(source) {
  const error = new Error(
    'argline: init() takes the module\'s URL, a Response, its bytes or a WebAssembly.Module, not ' +
      ObjectPrototypeToString(source),
  );
  error.code = 'ARGLINE_WASM_NOT_LOADED';
  return error;
}

const magic = [0x00, 0x61, 0x73, 0x6d]; // "\0asm", which every module starts with

// The module's byte searches use 128-bit SIMD, which an engine without it
// cannot compile. This module of one function (i32.const 0, i8x16.splat)
// validates only where it can.
const simdProbe = new Uint8Array([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, 0x03,
  0x02, 0x01, 0x00, 0x0a, 0x08, 0x01, 0x06, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0x0b,
]);

function lacksSimd() {
  try {
    return !WebAssembly.validate(simdProbe);
  } catch {
    return false;
  }
}

// A module that does not compile, told as what it is where the engine has
// no SIMD: the engine's own message names only a byte it cannot read.
function explained(error) {
  if (!lacksSimd()) return error;
  const lacking = new Error(
    'argline: this engine has no WebAssembly SIMD, which the module needs ' +
      '(Chrome 91, Firefox 89, Safari 16.4 and later have it): ' +
      String(error?.message ?? error),
  );
  lacking.code = 'ARGLINE_WASM_NOT_LOADED';
  lacking.cause = error;
  return lacking;
}

function compiling(promise) {
  return promise.catch((error) => {
    throw explained(error);
  });
}

// What came back instead of a module: its type and first characters, so
// that a server's fallback page or an error page is recognised at once.
function describeBody(response, bytes) {
  const type = contentType(response) || 'no content type';
  const start = new TextDecoder().decode(bytes.subarray(0, 40)).replace(/\s+/g, ' ');
  return `got ${bytes.length} bytes of ${type}, starting ${JSON.stringify(start)}, not a WebAssembly module`;
}

const contentType = (response) => response.headers?.get?.('content-type') ?? null;

const isHostResponse = (value) => typeof Response !== 'undefined' && value instanceof Response;

// The host's Response, or one of a polyfill or another realm: what init
// reads of it is there.
const isResponse = (source) =>
  isHostResponse(source) || (typeof source?.ok === 'boolean' && typeof source.arrayBuffer === 'function');

// What fetch is given: a string, a URL or a Request as they are, and an
// object that only looks like a URL by its href.
function fetchable(source) {
  if (typeof source === 'string' || source instanceof URL) return source;
  if (typeof Request !== 'undefined' && source instanceof Request) return source;
  if (typeof source?.href === 'string') return source.href;
  return null;
}

async function fetched(target) {
  const where = String(target.url ?? target);
  try {
    return await fetch(target);
  } catch (error) {
    throw notLoaded(where, `fetch failed (${error?.message ?? error})`);
  }
}

async function compile(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
    return compiling(WebAssembly.compile(source));
  }
  let response = source;
  if (!isResponse(source)) {
    const target = fetchable(source);
    if (target === null) throw notASource(source);
    response = await fetched(target);
  }
  const where = response.url || String(source);
  if (!response.ok) throw notLoaded(where, `HTTP ${response.status} ${response.statusText ?? ''}`.trim());
  try {
    // Streaming takes only the host's own Response.
    if (WebAssembly.compileStreaming && isHostResponse(response) && contentType(response) === 'application/wasm') {
      return await compiling(WebAssembly.compileStreaming(response));
    }
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (!magic.every((byte, i) => bytes[i] === byte)) throw notLoaded(where, describeBody(response, bytes));
    return await compiling(WebAssembly.compile(bytes));
  } catch (error) {
    if (error?.code === 'ARGLINE_WASM_NOT_LOADED') throw error;
    throw notLoaded(where, String(error?.message ?? error));
  }
}

// argline.wasm beside this file. A bundle in a classic script (esbuild's
// iife format) has no import.meta.url to find it from.
function defaultSource() {
  try {
    return new URL('./argline.wasm', import.meta.url);
  } catch {
    const error = new Error(
      'argline: this bundle cannot tell where argline.wasm is (it has no import.meta.url); ' +
        "pass its URL to init(), for example init('/argline.wasm') after copying " +
        'node_modules/argline/wasm/argline.wasm beside the page',
    );
    error.code = 'ARGLINE_WASM_NOT_LOADED';
    throw error;
  }
}

// Browsers instantiate large modules only asynchronously on their main
// thread, so a second instance is kept ready: it replaces the running one at
// once if that one ever has to be dropped, and another is made in the
// background.
let compiled = null;
let ready = false;
let spare = null;
let running = null;

// Runs during the call that drops an instance, so it takes nothing a
// caller can replace.
function prepareSpare() {
  spare = null;
  PromisePrototypeThen(
    instantiate(compiled, fillRandom),
    (instance) => {
      spare = instance;
    },
    () => {},
  );
}

function nextInstance() {
  const next = running ?? spare;
  if (next === null) {
    throw callError('argline: the WebAssembly module is being restarted; try again', 'ARGLINE_WASM_RESTARTING');
  }
  if (running !== null) {
    running = null;
  } else {
    prepareSpare();
  }
  return next;
}

const boundary = createParser({
  newInstance: nextInstance,
  // This file's own, which callers call.
  exported: { __proto__: null, parser, tokenize },
  maxStringLength: DEFAULT_MAX_STRING_LENGTH,
  // Error.isError tells real Error objects apart the way the host does;
  // without it, the tag that Object.prototype.toString reads is the nearest.
  isNativeError: ErrorIsError ?? ((value) => ObjectPrototypeToString(value) === '[object Error]'),
});

let initializing = null;

// Loads and starts the module; the first call decides the source, later
// calls return the same promise. A call that failed decides nothing: the
// next call tries again, with the source it is given.
export function init(source) {
  initializing ??= (async () => {
    takeCrypto();
    compiled = await compile(await (source ?? defaultSource()));
    [running, spare] = await Promise.all([instantiate(compiled, fillRandom), instantiate(compiled, fillRandom)]);
    ready = true;
  })().catch((error) => {
    initializing = null;
    compiled = null;
    throw error;
  });
  return initializing;
}

// Made as the boundary's own errors are, since a call can meet it.
function notInitialized() {
  return callError('argline: call and await init() before parser()', 'ARGLINE_NOT_INITIALIZED');
}

export function parser() {
  if (!ready) throw notInitialized();
  const count = arguments.length;
  return boundary.parser(count > 0 ? arguments[0] : undefined, count > 1 ? arguments[1] : undefined);
}

// The tokens of `text` under the configuration's quote pairs, as strings; the
// configuration is read and checked exactly as by parser.
export function tokenize() {
  if (!ready) throw notInitialized();
  const count = arguments.length;
  return boundary.tokenize(count > 0 ? arguments[0] : undefined, count > 1 ? arguments[1] : undefined);
}

export default { parser, tokenize, backend, init };
