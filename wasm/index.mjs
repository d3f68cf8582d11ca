// The WebAssembly build for Node.js, as an ES module: the same exports as
// index.js, and those together as the default export.
import wasm from './index.js';

export const { parser, tokenize, backend, init } = wasm;
export default wasm;
