// Declarations for `import ... from 'argline/wasm'`, in Node.js and in
// browsers: the same names as index.js, and those together as the default
// export.
import * as wasm from './index.js';

export * from './index.js';
export default wasm;
