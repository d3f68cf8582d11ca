'use strict';

// Loads the native module. A binary built from source in this folder comes
// first: in a developer's checkout it is the code being worked on, and in an
// installed package it exists only when no prebuilt binary fitted. The
// prebuilt binary shipped for this platform comes next.
const fs = require('node:fs');
const path = require('node:path');

const platform = `${process.platform}-${process.arch}`;
const candidates = [
  path.join(__dirname, 'build', 'Release', 'argline.node'),
  path.join(__dirname, 'prebuilds', platform, 'argline.node'),
];

function load() {
  const failures = [];
  for (const file of candidates) {
    if (!fs.existsSync(file)) {
      failures.push(`${file} (not there)`);
      continue;
    }
    try {
      return require(file);
    } catch (error) {
      // A binary for another C library or a damaged file: try the next one,
      // and say why this one was passed over.
      failures.push(`${file} (failed to load: ${error.message})`);
    }
  }
  const error = new Error(
    `argline: no usable native module for ${platform} (Node.js ${process.version}). ` +
      `Looked for:\n  ${failures.join('\n  ')}\n` +
      'Build it from source with `npm rebuild argline`, which runs the ' +
      "package's install step (needs CMake 3.20 or later and a C++20 compiler " +
      'such as g++ 12 on the PATH); in a checkout of argline itself, run `npm install`.',
  );
  error.code = 'ARGLINE_NOT_BUILT';
  throw error;
}

// Where no native binary fits (or ARGLINE_FORCE_WASM=1 asks for it), the
// WebAssembly build serves instead: the same parser, run by the core compiled
// to WebAssembly. Without either, the native loader's error says what to do.
function loadAny() {
  if (process.env.ARGLINE_FORCE_WASM === '1') return require('./wasm/index.js');
  try {
    return { parser: load().parser, backend: 'native' };
  } catch (error) {
    if (error.code !== 'ARGLINE_NOT_BUILT') throw error;
    try {
      return require('./wasm/index.js');
    } catch {
      throw error;
    }
  }
}

const { parser, backend } = loadAny();
module.exports = { parser, backend };
