'use strict';

// The module under test: the package entry, or the build that
// ARGLINE_TEST_MODULE names (another binary, the WebAssembly build).
const path = require('node:path');

module.exports = process.env.ARGLINE_TEST_MODULE
  ? require(path.resolve(process.env.ARGLINE_TEST_MODULE))
  : require('../..');
