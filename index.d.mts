// Declarations for `import ... from 'argline'`: the ES module (index.mjs)
// exports the same names as the CommonJS module, and the CommonJS module's
// exports as its default.
import * as argline from './index.js';

export * from './index.js';
export default argline;
