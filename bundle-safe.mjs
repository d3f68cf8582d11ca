// bundle-safe.js as an ES module: the same exports, and those together as
// the default export.
import argline from './bundle-safe.js';

export const { parser, backend, init } = argline;
export default argline;
