// Declarations for `import ... from 'argline'`, in Node.js and in browsers:
// the same names as the CommonJS module, and those together as the default
// export.
import * as argline from './index.js';

export * from './index.js';
export default argline;
