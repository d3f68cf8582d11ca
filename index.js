'use strict';

// Loads the native module: a prebuilt binary for this platform when the
// package ships one, otherwise the one built from source at install.
const path = require('node:path');

const candidates = [
  path.join(__dirname, 'prebuilds', `${process.platform}-${process.arch}`, 'argline.node'),
  path.join(__dirname, 'build', 'Release', 'argline.node'),
];

function load() {
  const failures = [];
  for (const file of candidates) {
    try {
      return require(file);
    } catch (error) {
      if (error.code !== 'MODULE_NOT_FOUND') throw error;
      failures.push(file);
    }
  }
  const error = new Error(
    `argline: no native module for ${process.platform}-${process.arch} ` +
      `(Node.js ${process.version}). Looked for:\n  ${failures.join('\n  ')}\n` +
      'Build it from source with `npm rebuild argline` (needs cmake and a C++20 ' +
      'compiler), or run `npm install` in the package folder.',
  );
  error.code = 'ARGLINE_NOT_BUILT';
  throw error;
}

module.exports = { parser: load().parser };
