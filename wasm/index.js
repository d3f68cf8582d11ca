'use strict';

// The WebAssembly build for Node.js, Bun and Deno: the same `parser` as the
// native addon, for platforms without a native binary. The module is compiled
// once per thread that loads this file; its one import is WASI's random_get,
// served by random.js, so node:wasi is not needed.
//
// Everything it needs is reached by literal `require` calls, so that a
// bundler carries it along and the bundle runs with no file beside it: the
// boundary (its ES modules linked into one CommonJS file by wasm/build.js,
// so that module systems without require() of ES modules, such as Jest's,
// load it too) and the module's bytes, packed as base64 text into
// argline-bytes.js.
const fs = require('node:fs');
const path = require('node:path');
const util = require('node:util');
const { createParser, newInstance } = require('./boundary.cjs');
const { fillRandom } = require('./random.js');

// A module built in this checkout comes first, as with the native binary;
// the package's own file next, read as it is; then the bytes the package
// carries as base64 text, which a bundle takes along (it has neither the
// checkout nor the package's files, and an ES module bundle no __dirname).
// Loading and decoding that text costs about 3 ms more than reading the
// file.
const here = typeof __dirname === 'string' ? __dirname : null;
const checkoutBuild = here === null ? null : path.join(here, '..', 'build', 'wasm', 'argline.wasm');
// Only where this file is the package's own, beside its other files: in a
// bundle, an argline.wasm beside the output may be anything.
const packageFile =
  here === null ? null : { module: path.join(here, 'argline.wasm'), sibling: path.join(here, 'boundary.cjs') };
const packaged = 'wasm/argline-bytes.js';

// Deno without --allow-read refuses even to look: then there is no
// checkout build, and the packaged bytes need no permission.
function exists(file) {
  try {
    return file !== null && fs.existsSync(file);
  } catch {
    return false;
  }
}

function readIfThere(file) {
  try {
    return fs.readFileSync(file);
  } catch {
    return null;
  }
}

function moduleBytes() {
  if (exists(checkoutBuild)) return fs.readFileSync(checkoutBuild);
  if (packageFile !== null && exists(packageFile.sibling)) {
    const bytes = readIfThere(packageFile.module);
    if (bytes !== null) return bytes;
  }
  try {
    return Buffer.from(require('./argline-bytes.js'), 'base64');
  } catch (error) {
    if (!/MODULE_NOT_FOUND$/.test(error?.code)) throw error;
  }
  const looked = [
    ...(checkoutBuild === null ? [] : [checkoutBuild]),
    ...(packageFile === null ? [] : [packageFile.module]),
    packaged,
  ];
  const error = new Error(
    `argline: no WebAssembly module. Looked for:\n  ${looked.join('\n  ')}\n` +
      'Build it with `npm run build:wasm` in a checkout of argline.',
  );
  error.code = 'ARGLINE_NOT_BUILT';
  error.tried = looked.map((file) => `${file} (not there)`);
  throw error;
}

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
