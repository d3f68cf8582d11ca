'use strict';

// The package's install step. Uses the prebuilt binary when the package ships
// one for this platform and it loads under this Node.js; otherwise builds the
// addon from source with cmake-js. A checkout of the repository always builds
// from source, so a binary left over from packing never stands in for the
// code being worked on.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const platform = `${process.platform}-${process.arch}`;
const prebuilt = path.join(root, 'prebuilds', platform, 'argline.node');

// `--build-from-source` reaches the script as npm_config_build_from_source;
// ARGLINE_BUILD_FROM_SOURCE does the same where npm stops passing unknown flags.
function sourceBuildAsked() {
  const flag = process.env.npm_config_build_from_source;
  const variable = process.env.ARGLINE_BUILD_FROM_SOURCE;
  return flag === 'true' || (variable !== undefined && variable !== '' && variable !== '0');
}

function sourceBuildReason() {
  if (sourceBuildAsked()) return 'asked for (--build-from-source or ARGLINE_BUILD_FROM_SOURCE)';
  if (fs.existsSync(path.join(root, '.git'))) return 'this is a checkout of the repository';
  if (!fs.existsSync(prebuilt)) return `no prebuilt binary for ${platform} in the package`;
  try {
    require(prebuilt);
  } catch (error) {
    return `the prebuilt binary does not load here (${error.message})`;
  }
  return null;
}

function fail(message) {
  console.error(`argline: ${message}`);
  process.exit(1);
}

function buildFromSource(reason) {
  console.log(`argline: building from source: ${reason}`);
  let cmakeJs;
  try {
    cmakeJs = require.resolve('cmake-js/bin/cmake-js');
  } catch {
    fail(
      'cmake-js is not installed, so the addon cannot be built from source. ' +
        'Install again without --omit=optional (cmake-js and node-api-headers ' +
        'are optional dependencies of argline).',
    );
  }
  const result = spawnSync(process.execPath, [cmakeJs, 'compile', '--directory', root], {
    cwd: root,
    stdio: 'inherit',
  });
  if (result.status !== 0) {
    fail(
      'building the addon from source failed (see above). It needs CMake 3.20 ' +
        'or later and a C++20 compiler (such as g++ 12) on the PATH.',
    );
  }
}

const reason = sourceBuildReason();
if (reason === null) {
  console.log(`argline: using the prebuilt binary for ${platform}`);
} else {
  buildFromSource(reason);
}
