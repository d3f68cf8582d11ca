// Declarations for `import ... from 'argline/wasm'` in Node.js: the ES
// module (index.mjs) exports the same names as index.js.
export * from './index.js';
