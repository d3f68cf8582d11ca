'use strict';

// The prebuilt binaries, loaded by literal `require` calls, so that a
// bundler that can ship a .node file sees each one and copies it next to its
// output (esbuild's `--loader:.node=copy`, webpack's node-loader, `bun
// build`). Only the entry those bundlers resolve requires this file; the
// others get bundle-safe.js, which never names a binary.

// The prebuilt binary for `platform`; undefined for a platform the package
// ships none for. Throws when the file is not there.
function requirePrebuilt(platform) {
  switch (platform) {
    case 'linux-x64':
      return require('./prebuilds/linux-x64/argline.node');
    case 'linux-arm64':
      return require('./prebuilds/linux-arm64/argline.node');
    case 'win32-x64':
      return require('./prebuilds/win32-x64/argline.node');
    default:
      return undefined;
  }
}

module.exports = { requirePrebuilt };
