'use strict';

// The WebAssembly build for Node.js: the same `parser` as the native addon,
// for platforms without a native binary. The module is compiled once per
// thread that loads this file; its one import is WASI's random_get, served by
// node:crypto, so node:wasi is not needed.
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const util = require('node:util');

// A module built in this checkout comes first, as with the native binary;
// the packaged one next.
const candidates = [
  path.join(__dirname, '..', 'build', 'wasm', 'argline.wasm'),
  path.join(__dirname, 'argline.wasm'),
];

function compileModule() {
  const file = candidates.find((candidate) => fs.existsSync(candidate));
  if (file === undefined) {
    const error = new Error(
      `argline: no WebAssembly module. Looked for:\n  ${candidates.join('\n  ')}\n` +
        'Build it with `npm run build:wasm` in a checkout of argline.',
    );
    error.code = 'ARGLINE_NOT_BUILT';
    error.tried = candidates.map((candidate) => `${candidate} (not there)`);
    throw error;
  }
  return new WebAssembly.Module(fs.readFileSync(file));
}

// The boundary is an ES module shared with the browser entry; Node.js 20.19
// and later load it synchronously.
function loadBoundary() {
  return require('./boundary.mjs').createParser;
}

// The module's only import: WASI's random_get, which seeds the hash.
function wasiImports(memoryOf) {
  return {
    wasi_snapshot_preview1: {
      random_get(pointer, length) {
        crypto.randomFillSync(new Uint8Array(memoryOf().buffer, pointer, length));
        return 0;
      },
    },
  };
}

const compiled = compileModule();
const { parser } = loadBoundary()({
  newInstance() {
    let memory = null;
    const instance = new WebAssembly.Instance(compiled, wasiImports(() => memory));
    memory = instance.exports.memory;
    instance.exports._initialize();
    return instance;
  },
  maxStringLength: require('node:buffer').constants.MAX_STRING_LENGTH,
  isNativeError: util.types.isNativeError,
  isProxy: util.types.isProxy,
});

module.exports = { parser, backend: 'wasm' };
