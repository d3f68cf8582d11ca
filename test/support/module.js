'use strict';

// The module under test. By default the package entry, loaded the way a user
// loads it; ARGLINE_TEST_MODULE=<path> loads another build in its place: a
// .node binary built for another platform, or the JavaScript entry of the
// WebAssembly build, which exports the same `parser`. A relative path is
// taken from the current directory.
//
// Example: ARGLINE_TEST_MODULE=build/arm64/Release/argline.node node --test test/
const path = require('node:path');

const chosen = process.env.ARGLINE_TEST_MODULE;
const file = chosen ? path.resolve(chosen) : path.join(__dirname, '..', '..');
const loaded = require(file);

if (typeof loaded.parser !== 'function') {
  throw new Error(`${file} exports no function named parser`);
}

// `loaded` is the module's exports object itself; `file` what was loaded.
module.exports = { parser: loaded.parser, loaded, file };
