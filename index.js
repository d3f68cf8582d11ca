'use strict';

// The package entry for Node.js, Bun, Deno and the bundlers that can ship a
// .node file (esbuild, webpack, bun build): they see the prebuilt binaries'
// literal requires and copy them.
const { load } = require('./load.js');
const { requirePrebuilt } = require('./prebuilt.js');

module.exports = load(requirePrebuilt);
