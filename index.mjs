import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

export const { parser, backend } = require('./index.js');
