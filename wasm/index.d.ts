// Declarations for `argline/wasm`: the package entry's parser, types and
// init, with `tokenize`, which only the WebAssembly build has.
export type {
  ArglineCode,
  InitResponse,
  InitSource,
  OptionConfig,
  ParserConfig,
  ParsedValues,
  ParserErrorCode,
  ParserError,
  StatusCode,
} from '../index.js';
export { init, parser } from '../index.js';
import type { ParserConfig } from '../index.js';

/** Always 'wasm': this entry runs the WebAssembly build. */
export declare const backend: 'wasm';

/**
 * The tokens of `text` under the configuration's quote pairs, as strings;
 * the configuration is read and checked exactly as by `parser`.
 *
 * @example
 * tokenize('a "b c" --d', { options: [], prefixes: ['--'], separators: [], quotes: [['"', '"']] });
 * // ['a', 'b c', '--d']
 */
export declare function tokenize(text: string, config: ParserConfig): string[];
