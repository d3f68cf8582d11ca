/** One positional slot: the i-th entry of `options` names the i-th positional token. */
export interface OptionConfig<Name extends string = string> {
  readonly name: Name;
}

/**
 * How a line of command text is split and named. All four lists are required
 * and may be empty; readonly arrays and `as const` literals are accepted.
 */
export interface ParserConfig<Name extends string = string> {
  /** Names for the positional tokens, in order; the surplus goes to "__text". */
  readonly options: readonly OptionConfig<Name>[];
  /** A token starting with one of these (first match wins) is an option. */
  readonly prefixes: readonly string[];
  /** The first of these, in list order, that occurs in an option token splits name from value. */
  readonly separators: readonly string[];
  /** Quote pairs `[open, close]`; entries that do not hold exactly two texts are ignored. */
  readonly quotes: readonly (readonly string[])[];
}

/**
 * The values of one parse, by key; repeated keys are joined with one space.
 * When the configuration is a literal, its option names are named here. A key
 * is present only when the line gave it a value (a positional name gets one
 * only when there are enough positional tokens), so every value may be
 * `undefined`.
 */
export type ParsedValues<Name extends string = string> = string extends Name
  ? { [key: string]: string | undefined }
  : { [K in Name]?: string } & { [key: string]: string | undefined };

/**
 * The `code` of an error the package throws: a Node-API status name from
 * `parser`, or one of the package's own `ARGLINE_` codes.
 */
export type ParserErrorCode = StatusCode | ArglineCode;

/** The package's own codes, for what goes wrong around a parse. */
export type ArglineCode =
  /** No native module fits and no WebAssembly build loads (thrown when the package is loaded). */
  | 'ARGLINE_NOT_BUILT'
  /** The same inside a bundle: the bundler did not ship the package's binary. */
  | 'ARGLINE_NOT_BUNDLED'
  /** Deno was not given --allow-ffi to load the native module. */
  | 'ARGLINE_NOT_PERMITTED'
  /** The browser build's `parser` or `tokenize` was called before `init()` resolved. */
  | 'ARGLINE_NOT_INITIALIZED'
  /** The browser build's `init()` could not fetch or compile the module; the message names the URL and what came back. */
  | 'ARGLINE_WASM_NOT_LOADED'
  /** A call of the WebAssembly build ran out of its 32-bit memory, or trapped; the next call runs on a fresh instance. */
  | 'ARGLINE_WASM_OUT_OF_MEMORY'
  /** A call of the browser build came before the spare instance that replaces a dropped one was ready. */
  | 'ARGLINE_WASM_RESTARTING';

/** A Node-API status name: what `parser` reports a bad argument with. */
export type StatusCode =
  | 'Ok'
  | 'InvalidArg'
  | 'ObjectExpected'
  | 'StringExpected'
  | 'NameExpected'
  | 'FunctionExpected'
  | 'NumberExpected'
  | 'BooleanExpected'
  | 'ArrayExpected'
  | 'GenericFailure'
  | 'PendingException'
  | 'Cancelled'
  | 'EscapeCalledTwice'
  | 'HandleScopeMismatch'
  | 'CallbackScopeMismatch'
  | 'QueueFull'
  | 'Closing'
  | 'BigintExpected'
  | 'DateExpected'
  | 'ArrayBufferExpected'
  | 'DetachableArraybufferExpected'
  | 'WouldDeadlock'
  | 'NoExternalBuffersAllowed'
  | 'Unknown';

/** An error thrown by the package itself (exceptions raised by your own getters pass through unchanged). */
export interface ParserError extends Error {
  code: ParserErrorCode;
}

/**
 * Parses one line of command text.
 *
 * @example
 * const values = parser('--level=3 "my file" -v', {
 *   options: [{ name: 'file' }],
 *   prefixes: ['--', '-'],
 *   separators: ['='],
 *   quotes: [['"', '"']],
 * });
 * // { level: '3', file: 'my file', '': 'true' }; values.file is typed string | undefined
 *
 * @throws {ParserError} when `text` is not a string or `config` has the wrong shape.
 * @throws {TypeError} the host's own, when `config` is undefined or null.
 */
export declare function parser<Name extends string = string>(
  text: string,
  config: ParserConfig<Name>,
): ParsedValues<Name>;

/** Which build runs `parser`: the native addon, or the WebAssembly build where no native binary fits. */
export declare const backend: 'native' | 'wasm';

/**
 * A `Response` of `fetch`, the host's or a polyfill's, as far as `init`
 * reads it: anything with a boolean `ok` and an `arrayBuffer` method is
 * taken as one.
 */
export interface InitResponse {
  readonly ok: boolean;
  readonly status: number;
  readonly statusText?: string;
  readonly url: string;
  readonly headers?: { get(name: string): string | null };
  arrayBuffer(): PromiseLike<ArrayBuffer>;
}

/**
 * Where the browser build's `init` takes the WebAssembly module from: its
 * URL, a `Response`, its bytes, or a compiled `WebAssembly.Module`.
 */
export type InitSource =
  | string
  | { readonly href: string }
  | InitResponse
  | PromiseLike<InitResponse>
  | ArrayBuffer
  | ArrayBufferView
  // The type has no members, so `object` keeps numbers and other primitives out.
  | (WebAssembly.Module & object);

declare global {
  // Declared here too, so that the type is there without the DOM or Node.js
  // declarations; it merges with theirs.
  namespace WebAssembly {
    interface Module {}
  }
}

/**
 * Makes `parser` ready. In Node.js, Bun and Deno it resolves at once and
 * ignores `source`: the module is loaded with the package. In a browser it
 * loads and starts the WebAssembly module (by default `argline.wasm` beside
 * the browser build) and `parser` throws `ARGLINE_NOT_INITIALIZED` until it
 * resolves. A failed call can be retried; later calls after a success return
 * the first call's promise.
 *
 * @example
 * await init();
 * parser('--env=prod', { options: [], prefixes: ['--'], separators: ['='], quotes: [] });
 *
 * @throws {ParserError} `ARGLINE_WASM_NOT_LOADED` (as a rejection) when the module cannot be fetched,
 *   what was fetched is not WebAssembly, or `source` is none of the kinds it takes.
 * @throws {WebAssembly.CompileError} (as a rejection) when bytes given as they are do not compile.
 */
export declare function init(source?: InitSource | PromiseLike<InitSource>): Promise<void>;
