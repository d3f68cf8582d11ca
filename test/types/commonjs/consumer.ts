// A CommonJS consumer (module node16): `import` here compiles to require(),
// so the "require" declarations of the package are the ones checked.
import { parser } from 'argline';
import argline = require('argline');
import { assertType, type Equal } from './checks.js';

// Both spellings of the import give the same function.
assertType<Equal<typeof argline.parser, typeof parser>>();
assertType<Equal<typeof argline.init, typeof import('argline').init>>();
