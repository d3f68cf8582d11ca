'use strict';

// Runs before `npm pack` and `npm publish`: builds the release binaries that
// the package ships (stripped, only the module entry points exported), one
// per platform, and puts each where the loader looks for it:
// prebuilds/<platform>/argline.node. linux-x64 is built natively, the others
// with the toolchain files in cmake/toolchains/. Every build has a folder of
// its own, so the developer's build/Release is neither reused nor
// overwritten; `postpack` removes prebuilds/ again.
//
//   node scripts/build-prebuilt.js            all platforms
//   node scripts/build-prebuilt.js win32-x64  only the ones named
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');

// The platforms the package ships a binary for, each with the toolchain file
// that builds it here (none: the native compiler, on a linux-x64 machine).
const platforms = {
  'linux-x64': { toolchain: null },
  'linux-arm64': { toolchain: 'linux-arm64.cmake' },
  'win32-x64': { toolchain: 'win32-x64.cmake' },
};

// Builds the shipped binary for `platform` in `buildDir`, and returns the
// binary's path. A folder already configured for the same platform is built
// again incrementally. The build's output goes to standard error, or, with
// `quiet`, into the error thrown when the build fails.
function buildPrebuilt(platform, buildDir, { quiet = false } = {}) {
  const { toolchain } = platforms[platform];
  const options = ['--CDARGLINE_PREBUILD=ON'];
  if (toolchain !== null) {
    options.push(`--CDCMAKE_TOOLCHAIN_FILE=${path.join(root, 'cmake', 'toolchains', toolchain)}`);
  } else if (`${process.platform}-${process.arch}` !== platform) {
    throw new Error(`argline: ${platform} is built natively, and this is ${process.platform}-${process.arch}`);
  }
  const cmakeJs = [
    require.resolve('cmake-js/bin/cmake-js'),
    'compile',
    '--directory', root,
    '--out', buildDir,
    '--config', 'Release',
    '--parallel', '4',
    ...options,
  ];
  try {
    execFileSync(process.execPath, cmakeJs, {
      cwd: root,
      encoding: 'utf8',
      stdio: quiet ? 'pipe' : ['ignore', process.stderr, 'inherit'],
    });
  } catch (error) {
    if (quiet) error.message += `\n--- build output:\n${error.stdout ?? ''}${error.stderr ?? ''}`;
    throw error;
  }
  return path.join(buildDir, 'Release', 'argline.node');
}

function main(names) {
  for (const name of names) {
    if (!(name in platforms)) throw new Error(`argline: no prebuilt binary for ${name}; known: ${Object.keys(platforms).join(', ')}`);
  }
  for (const platform of names) {
    const buildDir = path.join(root, 'build', 'prebuilt', platform);
    fs.rmSync(buildDir, { recursive: true, force: true });
    const binary = buildPrebuilt(platform, buildDir);
    const target = path.join(root, 'prebuilds', platform, 'argline.node');
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.copyFileSync(binary, target);
    console.error(`argline: packed the prebuilt binary ${path.relative(root, target)}`);
  }
}

if (require.main === module) {
  const named = process.argv.slice(2);
  main(named.length > 0 ? named : Object.keys(platforms));
}

module.exports = { platforms, buildPrebuilt };
