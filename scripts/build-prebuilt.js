'use strict';

// Runs before `npm pack` and `npm publish`: builds the release binary that the
// package ships for this platform (stripped, only the module entry points
// exported) and puts it where the loader and the install step look for it.
// The build has a folder of its own, so the developer's build/Release is
// neither reused nor overwritten; `postpack` removes prebuilds/ again.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const platform = `${process.platform}-${process.arch}`;
const buildDir = path.join(root, 'build', 'prebuilt');
const target = path.join(root, 'prebuilds', platform, 'argline.node');

fs.rmSync(buildDir, { recursive: true, force: true });
execFileSync(
  process.execPath,
  [
    require.resolve('cmake-js/bin/cmake-js'),
    'compile',
    '--directory', root,
    '--out', buildDir,
    '--config', 'Release',
    '--CDARGLINE_PREBUILD=ON',
  ],
  { cwd: root, stdio: ['ignore', process.stderr, 'inherit'] },
);

fs.mkdirSync(path.dirname(target), { recursive: true });
fs.copyFileSync(path.join(buildDir, 'Release', 'argline.node'), target);
console.error(`argline: packed the prebuilt binary ${path.relative(root, target)}`);
