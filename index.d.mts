// Declarations for `import ... from 'argline'`: the ES module (index.mjs)
// exports the same names as the CommonJS module, so its types are the same.
export * from './index.js';
