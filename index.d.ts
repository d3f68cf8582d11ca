/** One positional slot: the i-th entry of `options` names the i-th positional token. */
export interface OptionConfig {
  name: string;
}

/** How a line of command text is split and named. All four lists are required and may be empty. */
export interface ParserConfig {
  /** Names for the positional tokens, in order; the surplus goes to "__text". */
  options: OptionConfig[];
  /** A token starting with one of these (first match wins) is an option. */
  prefixes: string[];
  /** The first of these, in list order, that occurs in an option token splits name from value. */
  separators: string[];
  /** Quote pairs `[open, close]`; entries that do not hold exactly two texts are ignored. */
  quotes: string[][];
}

/** Option names and positional names mapped to their values; repeated keys are joined with one space. */
export type ParsedValues = Record<string, string>;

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
 * parser('--level=3 "my file" -v', {
 *   options: [{ name: 'file' }],
 *   prefixes: ['--', '-'],
 *   separators: ['='],
 *   quotes: [['"', '"']],
 * });
 * // { level: '3', file: 'my file', '': 'true' }
 *
 * @throws {ParserError} when `text` is not a string or `config` has the wrong shape.
 */
export declare function parser(text: string, config: ParserConfig): ParsedValues;

/** Which build runs `parser`: the native addon, or the WebAssembly build where no native binary fits. */
export declare const backend: 'native' | 'wasm';
