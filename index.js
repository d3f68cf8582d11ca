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

// Where no native binary fits (or ARGLINE_FORCE_WASM=1 asks for it), the
// WebAssembly build serves instead: the same parser, run by the core compiled
// to WebAssembly. Without either, the native loader's error says what to do.
function loadAny() {
  if (process.env.ARGLINE_FORCE_WASM === '1') return require('./wasm/index.js');
  const native = loadNative(__dirname);
  if (native.module !== null) return { parser: native.module.parser, backend: 'native' };
  try {
    return require('./wasm/index.js');
  } catch (error) {
    // Its files are among what was looked for; any other failure is said.
    const wasmTried =
      error?.code === 'ARGLINE_NOT_BUILT' && Array.isArray(error.tried)
        ? error.tried
        : [`the WebAssembly build (failed to load: ${String(error?.message ?? error).split('\n')[0]})`];
    throw notBuilt({ ...native, tried: [...native.tried, ...wasmTried] });
  }
}

const { parser, backend } = loadAny();
module.exports = { parser, backend };
