// The WebAssembly build for Node.js, Bun and Deno: the same `parser` as the
// native addon, for platforms without a native binary. The module is compiled
// once per thread that loads this file; its one import is WASI's random_get,
// served here from the kernel, so node:wasi is not needed.
//
// Everything it needs is reached by literal `require` calls, so that a
// bundler carries it along and the bundle runs with no file beside it: the
// boundary (its ES modules linked into one CommonJS file by wasm/build.js,
// so that module systems without require() of ES modules, such as Jest's,
// load it too) and the module's bytes, packed as base64 text into
// argline-bytes.js.
//
// The file is all of this build's own that a process loads beside the
// linked boundary: each file costs a process some 0.15 ms to load.

// Sets one property as sloppy code does: a name that Object.prototype holds
// read-only or as a getter alone is skipped without a word, and anything a
// setter throws reaches the caller. The result filler takes it where the
// host loads CommonJS, for it costs less than telling such names first. So
// the file has no 'use strict' at its top; the rest of it is strict.
function assign(object, key, value) {
  object[key] = value;
}

module.exports = (function () {
  'use strict';

  const fs = require('node:fs');
  const path = require('node:path');
  const util = require('node:util');
  const { createParser, newInstance } = require('./boundary.cjs');

  // Random bytes for the module's one import, WASI's random_get, which seeds
  // the hash of its key tables. Loading node:crypto costs a process some 6 ms
  // (it is not in Node.js's startup snapshot), more than all the rest of this
  // build's start, for 16 bytes read once per instance. So the bytes come
  // from the kernel's own generator, /dev/urandom, through node:fs, which is
  // loaded anyway; node:crypto serves where there is no such file (Windows).
  // Deno and Bun have a WebCrypto of their own that costs nothing to reach,
  // and Deno would ask for --allow-read to open the file: they use that.
  const RANDOM_DEVICE = '/dev/urandom';

  // An instance is made at the first call and again after one is dropped,
  // in the middle of a call: what it uses is taken now, at load, so that a
  // caller who replaces a global or an fs function later (a test's mock,
  // say) changes nothing.
  const NativeError = Error;
  const { openSync, readSync, closeSync } = fs;
  const apply = Reflect.apply;
  function ownWebCrypto() {
    const versions = globalThis.process?.versions;
    if (globalThis.Deno === undefined && versions?.bun === undefined) return null;
    const crypto = globalThis.crypto;
    return typeof crypto?.getRandomValues === 'function' ? crypto : null;
  }
  const webCrypto = ownWebCrypto();
  const getRandomValues = webCrypto?.getRandomValues;

  // Reads `bytes.length` bytes of /dev/urandom into `bytes`; false where the
  // file cannot be opened. A read that fails once the file is open throws: the
  // bytes are never left part filled.
  function readRandomDevice(bytes) {
    let fd;
    try {
      fd = openSync(RANDOM_DEVICE, 'r');
    } catch {
      return false;
    }
    try {
      for (let at = 0; at < bytes.length; ) {
        const read = readSync(fd, bytes, at, bytes.length - at, null);
        if (read <= 0) throw new NativeError(`argline: ${RANDOM_DEVICE} gave no bytes`);
        at += read;
      }
      return true;
    } finally {
      closeSync(fd);
    }
  }

  function fillRandom(bytes) {
    if (webCrypto !== null) {
      apply(getRandomValues, webCrypto, [bytes]);
      return;
    }
    if (!readRandomDevice(bytes)) require('node:crypto').randomFillSync(bytes);
  }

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

  // Results beyond ASCII come back as UTF-16 code units. Buffer's own
  // UTF-16LE slice copies them as they are: in Node.js three times as fast
  // as its TextDecoder on a string of 150 units and six times on one of
  // 1,000, and more than that in Bun and Deno. Taken at load, as the
  // boundary's built-ins are.
  const buffers = require('node:buffer');
  const ucs2Slice = buffers.Buffer?.prototype?.ucs2Slice;
  const decodeUtf16 =
    typeof ucs2Slice === 'function' ? Function.prototype.call.bind(ucs2Slice) : undefined;

  const compiled = new WebAssembly.Module(moduleBytes());
  const { parser, tokenize } = createParser({
    newInstance: () => newInstance(compiled, fillRandom),
    assign,
    decodeUtf16,
    maxStringLength: buffers.constants.MAX_STRING_LENGTH,
    isNativeError: util.types.isNativeError,
    isProxy: util.types.isProxy,
  });

  // Nothing to load: the module is compiled when this file has run. It takes
  // (and ignores) the browser build's source argument, for shared code.
  function init() {
    return Promise.resolve();
  }

  return { parser, tokenize, backend: 'wasm', init };
})();
