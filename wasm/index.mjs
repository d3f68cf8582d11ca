// The WebAssembly build for Node.js, as an ES module: the same exports as
// index.js.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

export const { parser, backend } = require('./index.js');
