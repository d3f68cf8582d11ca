'use strict';

// The prebuilt binaries, loaded by literal `require` calls, so that a
// bundler that can ship a .node file sees each one and copies it next to its
// output (esbuild's `--loader:.node=copy`, webpack's node-loader, `bun
// build`). Only the entry those bundlers resolve requires this file; the
// others get bundle-safe.js, which never names a binary.
const { requirePrebuiltAtRunTime } = require('./native.js');

// The prebuilt binary for `platform`; undefined for a platform the package
// ships none for. Throws when the file is not there.
//
// Next.js's webpack build defines process.env.NEXT_RUNTIME, and webpack
// then reads no require in the branch that cannot run: the binaries are
// looked for at run time, as bundle-safe.js does, and the build does not
// fail on them. Under plain webpack the variable is not defined at build
// time, and the literal requires are seen.
function requirePrebuilt(platform, root) {
  if (process.env.NEXT_RUNTIME) {
    return requirePrebuiltAtRunTime(platform, root);
  } else {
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
}

module.exports = { requirePrebuilt };
