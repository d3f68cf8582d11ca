'use strict';

// What the package's entries export: the native module that fits this
// process, the WebAssembly build where none does, or an error that says
// what to do. The entry says how the prebuilt binary is required: index.js
// by literal `require` calls that a bundler sees, bundle-safe.js by
// requirePrebuiltAtRunTime, a path that no bundler follows.
//
// The native module is found here too. A build from source in this folder
// comes first: in a developer's checkout it is the code being worked on, and
// in an installed package it exists only because someone built it. The
// prebuilt binary shipped for this platform comes next. A binary is tried
// only where it can fit: the Linux prebuilds link against glibc, so on musl
// they are passed over. The source build's path is only known at run time,
// so bundlers leave that lookup alone.
//
// One file, with the entry the only other one a native load reads: each
// file a process loads costs it some 0.15 ms.
//
// Example:
//   module.exports = load(requirePrebuilt); // { parser, backend, init }
const fs = require('node:fs');
const path = require('node:path');
const { fileURLToPath } = require('node:url');

// node:module is loaded only where a binary's path is known at run time
// alone (a source build, a bundle): it costs a process some 0.15 ms, which
// an installed package, whose entry requires its prebuilt binary by a
// literal path, then does not pay.
function createRequire(file) {
  return require('node:module').createRequire(file);
}

// Loads a binary whose path is only known at run time, through Node.js's
// own module loader (so that it is cached like any required module).
// Bundlers leave this call alone; webpack would warn about a `require` of
// an expression.
function requireAtRunTime(file) {
  return createRequire(file)(file);
}

// How much of an executable the first read takes: its ELF header, program
// header table and loader name lie well inside it in every executable
// seen, so one read serves. One read into a plain array, parsed by hand,
// spares a process the first use of Buffer's readers, which with a read
// per field cost it some 0.1 to 0.3 ms more.
const ELF_FIRST_READ = 4096;

// The dynamic loader named by the ELF header of `file` (PT_INTERP), or null
// when there is none or the file is no 64-bit little-endian ELF file.
function elfInterpreter(file) {
  const fd = fs.openSync(file, 'r');
  try {
    let bytes = new Uint8Array(ELF_FIRST_READ);
    let length = fs.readSync(fd, bytes, 0, bytes.length, 0);
    // The [at, at + size) bytes of the file, read again where the first
    // read did not take them; null where the file ends before.
    const range = (at, size) => {
      if (at + size > length) {
        bytes = new Uint8Array(size);
        length = fs.readSync(fd, bytes, 0, size, at);
        return length === size ? 0 : null;
      }
      return at;
    };
    // Little-endian words; no offset here passes 2^53.
    const u16 = (at) => bytes[at] | (bytes[at + 1] << 8);
    const u32 = (at) => (u16(at) + u16(at + 2) * 0x10000);
    const u64 = (at) => u32(at) + u32(at + 4) * 0x100000000;
    if (length < 64 || u32(0) !== 0x464c457f || bytes[4] !== 2 || bytes[5] !== 1) return null;
    const entrySize = u16(54);
    const entries = u16(56);
    const tableAt = range(u64(32), entrySize * entries);
    if (tableAt === null || entrySize < 56) return null;
    for (let entry = 0; entry < entries; entry++) {
      const at = tableAt + entry * entrySize;
      if (u32(at) !== 3 /* PT_INTERP */) continue;
      const size = u64(at + 32);
      const nameAt = range(u64(at + 8), size);
      if (nameAt === null) return null;
      let name = '';
      for (let i = nameAt; i < nameAt + size && bytes[i] !== 0; i++) name += String.fromCharCode(bytes[i]);
      return name;
    }
    return null;
  } finally {
    fs.closeSync(fd);
  }
}

// "glibc" or "musl" on Linux, null elsewhere: told by the dynamic loader
// that the running executable asks for (musl's is ld-musl-<arch>.so.1). It
// reads one file, which under Deno --allow-read permits; asking the process
// for a report would need system-information permissions too.
function linuxLibc() {
  if (process.platform !== 'linux') return null;
  let interpreter = null;
  try {
    interpreter = elfInterpreter(process.execPath);
  } catch {
    // Unreadable. Node.js and Bun may still be asked for the process
    // report. Deno without --allow-read would ask for --allow-sys too, and
    // refuses the load that follows anyway, with an error that names the
    // flags: its builds are glibc ones.
    if (globalThis.Deno !== undefined) return 'glibc';
    return process.report?.getReport?.().header?.glibcVersionRuntime ? 'glibc' : 'musl';
  }
  return interpreter !== null && /\bld-musl-/.test(interpreter) ? 'musl' : 'glibc';
}

// The platform name used for prebuilds/ and in messages: "linux-x64",
// "win32-x64", or "linux-x64-musl" where the C library is musl.
function platformName() {
  const name = `${process.platform}-${process.arch}`;
  return linuxLibc() === 'musl' ? `${name}-musl` : name;
}

// Deno refuses to load a native module without --allow-ffi. Where there
// is a binary to load, that is the user's choice, not a missing build: say
// so rather than fall back quietly to WebAssembly.
function deniedByDeno(error) {
  const NotCapable = globalThis.Deno?.errors?.NotCapable;
  if (typeof NotCapable !== 'function' || !(error instanceof NotCapable)) return null;
  const denied = new Error(
    'argline: Deno loads the native module only with --allow-ffi: run `deno run --allow-read --allow-ffi ...`, ' +
      "or import 'argline/wasm' for the WebAssembly build, which needs no permission.",
    { cause: error },
  );
  denied.code = 'ARGLINE_NOT_PERMITTED';
  return denied;
}

// The file of the code that is running here, as the host records it for
// stack traces (a file: URL for an ES module), or null where it does not
// say. An ES module bundle has no __dirname; this tells where it is without
// a `require.resolve` of a computed name, which webpack warns about.
function runningFile() {
  const saved = Error.prepareStackTrace;
  try {
    Error.prepareStackTrace = (_, sites) => sites;
    const sites = new Error().stack;
    const name = Array.isArray(sites) ? sites[0]?.getFileName?.() : undefined;
    return typeof name === 'string' && name !== '' ? name : null;
  } catch {
    return null;
  } finally {
    Error.prepareStackTrace = saved;
  }
}

// A path relative to the bundle this file was bundled into.
function besideBundle(file) {
  if (typeof __dirname === 'string') return path.resolve(__dirname, file);
  const running = runningFile();
  if (running !== null) {
    const where = running.startsWith('file:') ? fileURLToPath(running) : running;
    return path.resolve(path.dirname(where), file);
  }
  const error = new Error(
    `argline: this bundle cannot tell where ${file} is; bundle with esbuild's --loader:.node=copy`,
  );
  error.code = 'ARGLINE_NOT_BUNDLED';
  throw error;
}

// Whether `file` is there. Deno without --allow-read refuses even to look:
// that counts as not there.
function exists(file) {
  try {
    return fs.existsSync(file);
  } catch {
    return false;
  }
}

// What a failed `require` of a binary says about it.
function failure(error) {
  return /MODULE_NOT_FOUND$/.test(error?.code) ? 'not there' : `failed to load: ${error?.message ?? error}`;
}

// The folder of the argline package that the app in the working directory
// has installed, or null. A bundle that runs where its app was built (`next
// start`, a server started in its project) finds the binary there.
function installedRoot() {
  try {
    return path.dirname(createRequire(path.join(process.cwd(), 'package.json')).resolve('argline/package.json'));
  } catch {
    return null;
  }
}

// The prebuilt binary for `platform`, by a path made at run time, which no
// bundler follows: in the package folder `root`, or inside a bundle (root
// null) in the package installed where the app runs. Undefined where there
// is no such file; a binary that is there and fails throws.
function requirePrebuiltAtRunTime(platform, root) {
  const folder = root ?? installedRoot();
  const file = folder === null ? null : path.join(folder, 'prebuilds', platform, 'argline.node');
  return file !== null && exists(file) ? requireAtRunTime(file) : undefined;
}

// Returns { module, platform, tried }: the loaded addon or null, and why
// each file looked at was passed over. `root` is the package folder, or null
// inside a bundle that has no `__dirname`; `requirePrebuilt(platform, root)`
// returns the prebuilt binary, or undefined where there is none.
function loadNative(root, requirePrebuilt) {
  const platform = platformName();
  const tried = [];
  if (root !== null) {
    const sourceBuild = path.join(root, 'build', 'Release', 'argline.node');
    if (!exists(sourceBuild)) {
      tried.push(`${sourceBuild} (not there)`);
    } else {
      try {
        return { module: requireAtRunTime(sourceBuild), platform, tried };
      } catch (error) {
        const denied = deniedByDeno(error);
        if (denied !== null) throw denied;
        // A damaged file or one built for another system: say why it was
        // passed over, and try the next one.
        tried.push(`${sourceBuild} (${failure(error)})`);
      }
    }
  }
  const shipped = `prebuilds/${platform}/argline.node`;
  const where = root === null ? shipped : path.join(root, 'prebuilds', platform, 'argline.node');
  try {
    let binary = requirePrebuilt(platform, root);
    // esbuild's `file` loader gives the path of the copied file, relative to
    // the bundle, in place of the module.
    if (typeof binary === 'string') binary = requireAtRunTime(besideBundle(binary));
    if (binary !== undefined) return { module: binary, platform, tried };
    tried.push(`${where} (not there)`);
  } catch (error) {
    const denied = deniedByDeno(error);
    if (denied !== null) throw denied;
    tried.push(`${where} (${failure(error)})`);
  }
  if (platform.endsWith('-musl') && root !== null) {
    const glibcBinary = path.join(root, 'prebuilds', platform.slice(0, -'-musl'.length), 'argline.node');
    if (exists(glibcBinary)) tried.push(`${glibcBinary} (built for glibc: not tried on musl)`);
  }
  return { module: null, platform, tried };
}

// This folder as installed, or null inside a bundle, where the package's
// files are not beside the code (and an ES module bundle has no __dirname).
// Told by a file of the package's own that no bundle of an app is named.
const packageRoot =
  typeof __dirname === 'string' && exists(path.join(__dirname, 'bundle-safe.mjs')) ? __dirname : null;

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

module.exports = { load, requirePrebuiltAtRunTime };
