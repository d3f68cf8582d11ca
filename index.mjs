// The package entry as an ES module: the same exports as index.js, and
// those together as the default export. A static import, so that bundlers
// follow it into index.js and the binaries it requires.
import argline from './index.js';

export const { parser, backend, init } = argline;
export default argline;
