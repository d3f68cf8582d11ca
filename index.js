'use strict';

// The package entry: the native module that fits this process, or an error
// that says how to build one.
const { loadNative } = require('./native.js');

// Run in the project that installed argline; it needs CMake and a C++20
// compiler, and fetches cmake-js (with the Node-API headers) from npm.
const sourceBuildCommand = 'npx --yes cmake-js@8 compile --directory node_modules/argline';

function notBuilt({ platform, tried }) {
  const error = new Error(
    `argline: no native module fits ${platform} (Node.js ${process.version}). Looked for:\n  ` +
      `${tried.join('\n  ')}\n` +
      `Build it from source, in the folder of the project that installed argline, with:\n  ${sourceBuildCommand}\n` +
      '(needs CMake 3.20 or later and a C++20 compiler such as g++ 12 or clang 14 on the PATH); ' +
      'in a checkout of argline itself, run `npm run build`.',
  );
  error.code = 'ARGLINE_NOT_BUILT';
  return error;
}

const native = loadNative(__dirname);
if (native.module === null) throw notBuilt(native);

module.exports = { parser: native.module.parser };
