'use strict';

// The WebAssembly build for Node.js, Bun and Deno: the same `parser` as the
// native addon, for platforms without a native binary. The module is compiled
// once per thread that loads this file; its one import is WASI's random_get,
// served by node:crypto, so node:wasi is not needed.
//
// Everything it needs is reached by literal `require` calls, so that a
// bundler carries it along and the bundle runs with no file beside it: the
// boundary (its ES modules linked into one CommonJS file by wasm/build.js,
// so that module systems without require() of ES modules, such as Jest's,
// load it too) and the module's bytes, packed as base64 text into
// argline-bytes.js.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const util = require('node:util');
const { createParser, newInstance } = require('./boundary.cjs');

// A module built in this checkout comes first, as with the native binary;
// the packaged one next. A bundle has neither the checkout nor __dirname.
const checkoutBuild = typeof __dirname === 'string' ? path.join(__dirname, '..', 'build', 'wasm', 'argline.wasm') : null;
const packaged = 'wasm/argline-bytes.js';

// Deno without --allow-read refuses even to look: then there is no
// checkout build, and the packaged bytes need no permission.
function inCheckout() {
  try {
    return checkoutBuild !== null && fs.existsSync(checkoutBuild);
  } catch {
    return false;
  }
}

function moduleBytes() {
  if (inCheckout()) return fs.readFileSync(checkoutBuild);
  try {
    return Buffer.from(require('./argline-bytes.js'), 'base64');
  } catch (error) {
    if (!/MODULE_NOT_FOUND$/.test(error?.code)) throw error;
  }
  const looked = [...(checkoutBuild === null ? [] : [checkoutBuild]), packaged];
  const error = new Error(
    `argline: no WebAssembly module. Looked for:\n  ${looked.join('\n  ')}\n` +
      'Build it with `npm run build:wasm` in a checkout of argline.',
  );
  error.code = 'ARGLINE_NOT_BUILT';
  error.tried = looked.map((file) => `${file} (not there)`);
  throw error;
}

// The module's only import, WASI's random_get, seeds the hash.
const fillRandom = crypto.randomFillSync;
const compiled = new WebAssembly.Module(moduleBytes());
const { parser, tokenize } = createParser({
  newInstance: () => newInstance(compiled, fillRandom),
  assign: require('./sloppy_assign.js'),
  maxStringLength: require('node:buffer').constants.MAX_STRING_LENGTH,
  isNativeError: util.types.isNativeError,
  isProxy: util.types.isProxy,
});

// Nothing to load: the module is compiled when this file has run. It takes
// (and ignores) the browser build's source argument, for shared code.
function init() {
  return Promise.resolve();
}

module.exports = { parser, tokenize, backend: 'wasm', init };
