'use strict';

// Finds the native module that fits this process. A build from source in
// this folder comes first: in a developer's checkout it is the code being
// worked on, and in an installed package it exists only because someone
// built it. The prebuilt binary shipped for this platform comes next. A
// binary is tried only where it can fit: the Linux prebuilds link against
// glibc, so on musl they are passed over.
//
// How the prebuilt binary is required is the caller's: prebuilt.js by
// literal `require` calls that a bundler sees, or requirePrebuiltAtRunTime
// by a path that no bundler follows. The source build's path is only known
// at run time, so bundlers leave that lookup alone.
//
// Example:
//   const { module, tried } = loadNative(__dirname, requirePrebuilt);
//   // module: the addon's exports, or null; tried: one line per file looked at
const fs = require('node:fs');
const { createRequire } = require('node:module');
const path = require('node:path');
const { fileURLToPath } = require('node:url');

// Loads a binary whose path is only known at run time, through Node.js's
// own module loader (so that it is cached like any required module).
// Bundlers leave this call alone; webpack would warn about a `require` of
// an expression.
function requireAtRunTime(file) {
  return createRequire(file)(file);
}

// The dynamic loader named by the ELF header of `file` (PT_INTERP), or null
// when there is none or the file is no 64-bit little-endian ELF file.
function elfInterpreter(file) {
  const fd = fs.openSync(file, 'r');
  try {
    const read = (length, position) => {
      const bytes = Buffer.alloc(length);
      return bytes.subarray(0, fs.readSync(fd, bytes, 0, length, position));
    };
    const header = read(64, 0);
    if (header.length < 64 || header.readUInt32BE(0) !== 0x7f454c46 || header[4] !== 2 || header[5] !== 1) return null;
    const tableAt = Number(header.readBigUInt64LE(32));
    const entrySize = header.readUInt16LE(54);
    const entries = header.readUInt16LE(56);
    const table = read(entrySize * entries, tableAt);
    for (let at = 0; at + 56 <= table.length; at += entrySize) {
      if (table.readUInt32LE(at) !== 3 /* PT_INTERP */) continue;
      const name = read(Number(table.readBigUInt64LE(at + 32)), Number(table.readBigUInt64LE(at + 8)));
      return name.toString('latin1').replace(/\0.*$/s, '');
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

module.exports = { exists, loadNative, requirePrebuiltAtRunTime };
