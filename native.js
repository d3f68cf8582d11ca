'use strict';

// Finds the native module that fits this process. A build from source in
// this folder comes first: in a developer's checkout it is the code being
// worked on, and in an installed package it exists only because someone
// built it. The prebuilt binary shipped for this platform comes next. A
// binary is tried only where it can fit: the Linux prebuilds link against
// glibc, so on musl they are passed over.
//
// Example:
//   const { module, tried } = loadNative(__dirname);
//   // module: the addon's exports, or null; tried: one line per file looked at
const fs = require('node:fs');
const path = require('node:path');

// "glibc" or "musl" on Linux, null elsewhere. A glibc process reports the
// version of the C library it runs on; a musl process has none to report.
function linuxLibc() {
  if (process.platform !== 'linux') return null;
  const header = process.report?.getReport?.().header;
  return header?.glibcVersionRuntime ? 'glibc' : 'musl';
}

// The platform name used for prebuilds/ and in messages: "linux-x64",
// "win32-x64", or "linux-x64-musl" where the C library is musl.
function platformName() {
  const name = `${process.platform}-${process.arch}`;
  return linuxLibc() === 'musl' ? `${name}-musl` : name;
}

// Returns { module, platform, tried }: the loaded addon or null, and why
// each file looked at was passed over.
function loadNative(root) {
  const platform = platformName();
  const tried = [];
  const candidates = [
    path.join(root, 'build', 'Release', 'argline.node'),
    path.join(root, 'prebuilds', platform, 'argline.node'),
  ];
  for (const file of candidates) {
    if (!fs.existsSync(file)) {
      tried.push(`${file} (not there)`);
      continue;
    }
    try {
      return { module: require(file), platform, tried };
    } catch (error) {
      // A damaged file or one built for another system: say why it was
      // passed over, and try the next one.
      tried.push(`${file} (failed to load: ${error.message})`);
    }
  }
  if (platform.endsWith('-musl')) {
    const glibcBinary = path.join(root, 'prebuilds', platform.slice(0, -'-musl'.length), 'argline.node');
    if (fs.existsSync(glibcBinary)) tried.push(`${glibcBinary} (built for glibc: not tried on musl)`);
  }
  return { module: null, platform, tried };
}

module.exports = { loadNative };
