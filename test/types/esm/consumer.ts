// An ES module consumer (module nodenext): the "import" declarations of the
// package are the ones checked.
import argline, { parser } from 'argline';
import * as namespace from 'argline';
import { assertType, type Equal } from './checks.js';

// The default export, the namespace and the named export give the same function.
assertType<Equal<typeof argline.parser, typeof parser>>();
assertType<Equal<typeof namespace.parser, typeof parser>>();
assertType<Equal<typeof namespace.default, typeof argline>>();
assertType<Equal<typeof argline.init, typeof namespace.init>>();

// The README's import of the module's URL, for init(): a string here too,
// not the namespace of a CommonJS declaration.
import wasmUrl from 'argline/wasm/argline.wasm';

assertType<Equal<typeof wasmUrl, string>>();
