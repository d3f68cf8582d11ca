'use strict';

// The package entry for bundlers that cannot take a .node file (Rollup,
// Vite, Parcel, Next.js): no binary is named where they would see it, so
// they bundle the WebAssembly build and no build fails. The native binary
// is still found at run time where the package is installed: beside this
// file when it is not bundled, or, from a bundle, in the package that the
// app in the working directory has installed.
const { load, requirePrebuiltAtRunTime } = require('./load.js');

module.exports = load(requirePrebuiltAtRunTime);
