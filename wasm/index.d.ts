// Declarations for `require('argline/wasm')` in Node.js: the same parser as
// the package entry.
export type {
  OptionConfig,
  ParserConfig,
  ParsedValues,
  ParserErrorCode,
  ParserError,
} from '../index.js';
export { parser } from '../index.js';

/** Always 'wasm': this entry runs the WebAssembly build. */
export declare const backend: 'wasm';
