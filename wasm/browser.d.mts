// Declarations for the browser build (`argline` and `argline/wasm` under the
// "browser" condition).
// The parser, the types and `backend` (always 'wasm') as in Node.js.
export * from './index.js';
import type { ParserConfig } from '../index.js';

/**
 * Loads and starts the WebAssembly module; `parser` throws (code
 * "ARGLINE_NOT_INITIALIZED") until the promise resolves. With no argument the
 * module is fetched from `argline.wasm` next to this file. Later calls return
 * the first call's promise.
 *
 * @example
 * await init();
 * parser('--env=prod', { options: [], prefixes: ['--'], separators: ['='], quotes: [] });
 */
export declare function init(
  source?: string | URL | Response | PromiseLike<Response> | BufferSource | WebAssembly.Module,
): Promise<void>;

/** The tokens of `text` under the configuration's quote pairs; the configuration is checked as by `parser`. */
export declare function tokenize(text: string, config: ParserConfig): string[];
