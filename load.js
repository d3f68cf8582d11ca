'use strict';

// What the package's entries export: the native module that fits this
// process, the WebAssembly build where none does, or an error that says
// what to do. The entry says how the prebuilt binary is required.
//
// Example:
//   module.exports = load(requirePrebuilt); // { parser, backend, init }
const path = require('node:path');
const { exists, loadNative } = require('./native.js');

// This folder as installed, or null inside a bundle, where the package's
// files are not beside the code (and an ES module bundle has no __dirname).
const packageRoot =
  typeof __dirname === 'string' && exists(path.join(__dirname, 'native.js')) ? __dirname : null;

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

// Inside a bundle the package's binary is there only if the bundler copied
// it: building is not the fix, shipping it is.
function notBundled({ platform, tried }) {
  const error = new Error(
    `argline: this bundle holds no native module for ${platform}, and no WebAssembly build that loads. Looked for:\n  ` +
      `${tried.join('\n  ')}\n` +
      `The argline package ships prebuilds/${platform}/argline.node when the platform has a prebuilt binary; ` +
      'the bundler copies it beside its output when told how to load .node files: ' +
      "esbuild --loader:.node=copy, or webpack's rule { test: /\\.node$/, loader: 'node-loader' }. " +
      'Deploy that file together with the bundle.',
  );
  error.code = 'ARGLINE_NOT_BUNDLED';
  return error;
}

// ARGLINE_FORCE_WASM=1 asks for the WebAssembly build. Deno asks for
// --allow-env to read a variable; where that is not granted, the variable
// counts as unset rather than making the import fail or prompt.
function wasmForced() {
  const permissions = globalThis.Deno?.permissions;
  if (typeof permissions?.querySync === 'function') {
    const env = permissions.querySync({ name: 'env', variable: 'ARGLINE_FORCE_WASM' });
    if (env.state !== 'granted') return false;
  }
  return process.env.ARGLINE_FORCE_WASM === '1';
}

// Nothing to load in Node.js: the module is ready when this file has run.
// It takes (and ignores) the source the browser build's init takes, so that
// code shared with a browser calls it the same way.
function init() {
  return Promise.resolve();
}

// Where no native binary fits (or ARGLINE_FORCE_WASM=1 asks for it), the
// WebAssembly build serves instead: the same parser, run by the core compiled
// to WebAssembly. Without either, the error says what to do.
function loadAny(requirePrebuilt) {
  if (wasmForced()) return require('./wasm/index.js');
  const native = loadNative(packageRoot, requirePrebuilt);
  if (native.module !== null) return { parser: native.module.parser, backend: 'native' };
  try {
    return require('./wasm/index.js');
  } catch (error) {
    // Its files are among what was looked for; any other failure is said.
    const wasmTried =
      error?.code === 'ARGLINE_NOT_BUILT' && Array.isArray(error.tried)
        ? error.tried
        : [`the WebAssembly build (failed to load: ${String(error?.message ?? error).split('\n')[0]})`];
    const failed = { ...native, tried: [...native.tried, ...wasmTried] };
    throw packageRoot === null ? notBundled(failed) : notBuilt(failed);
  }
}

// `requirePrebuilt(platform, root)`: the prebuilt binary, or undefined.
function load(requirePrebuilt) {
  const { parser, backend } = loadAny(requirePrebuilt);
  return { parser, backend, init };
}

module.exports = { load };
