'use strict';

// Builds the addon from source into build/Release, where the loader looks
// first: `npm run build`, and before `npm test`, `npm run example` and
// `npm run bench`. npm runs no script of the package at install time (it
// would count a `prepare` script as an install script and warn every user),
// so a checkout is not built by `npm install`. Incremental: a build that is
// up to date costs a second. The build's output goes to standard error.
const { execFileSync } = require('node:child_process');
const path = require('node:path');

const root = path.join(__dirname, '..');
execFileSync(process.execPath, [require.resolve('cmake-js/bin/cmake-js'), 'compile', '--directory', root], {
  cwd: root,
  stdio: ['ignore', process.stderr, 'inherit'],
});
