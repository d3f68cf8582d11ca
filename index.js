'use strict';

// The package entry for Node.js, Bun, Deno and the bundlers that can ship a
// .node file (esbuild, webpack, bun build): the prebuilt binaries are
// loaded by literal `require` calls, so that such a bundler sees each one
// and copies it next to its output (esbuild's `--loader:.node=copy`,
// webpack's node-loader, `bun build`). Only the entry those bundlers
// resolve names them; the others get bundle-safe.js, which never does.
const { load, requirePrebuiltAtRunTime } = require('./load.js');

// The prebuilt binary for `platform`; undefined for a platform the package
// ships none for. Throws when the file is not there.
//
// Next.js's webpack build defines process.turbopack (as false), so that
// there the test below is a constant and webpack reads no require in the
// branch that cannot run: the binaries are looked for at run time, as
// bundle-safe.js does, and the build does not fail on them. Under plain
// webpack the test is unknown at build time and the literal requires are
// seen; at run time the property is not there. (Not an environment
// variable, which Deno reads only with --allow-env.)
function requirePrebuilt(platform, root) {
  if (typeof process.turbopack !== 'undefined') {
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

module.exports = load(requirePrebuilt);
