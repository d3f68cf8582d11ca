import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const argline = require('./index.js');

export const { parser, backend } = argline;
export default argline;
