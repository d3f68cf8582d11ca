'use strict';

// The package entry for bundlers that cannot take a .node file (Rollup,
// Vite, Parcel, Next.js): no binary is named where they would see it, so
// they bundle the WebAssembly build and no build fails. Run where the
// package is installed (Node.js given the production or development
// condition, an app that leaves argline out of its bundle), it still finds
// the native binary beside it.
const { load } = require('./load.js');
const { requirePrebuiltAtRunTime } = require('./native.js');

// An ES module bundle has no __dirname: nothing is beside it to look for.
const here = typeof __dirname === 'string' ? __dirname : null;

module.exports = load((platform) => requirePrebuiltAtRunTime(here, platform));
