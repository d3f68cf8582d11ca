'use strict';

// The module under test: the package entry by default, or the build that
// ARGLINE_TEST_MODULE names (an arm64 or win32 binary run under emulation).
const path = require('node:path');

module.exports = process.env.ARGLINE_TEST_MODULE
  ? require(path.resolve(process.env.ARGLINE_TEST_MODULE))
  : require('../..');
