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

/** The `code` of an error thrown by `parser`: a Node-API status name. */
export type ParserErrorCode =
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

/** An error thrown by `parser` itself (exceptions raised by your own getters pass through unchanged). */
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
 */
export declare function parser<Name extends string = string>(
  text: string,
  config: ParserConfig<Name>,
): ParsedValues<Name>;

/** Which build runs `parser`: the native addon, or the WebAssembly build where no native binary fits. */
export declare const backend: 'native' | 'wasm';
