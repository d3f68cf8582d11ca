// Checks of the declarations that hold whichever way the package is imported.
// The test copies this file, with status-names.ts (the status names the
// module's error table holds, written by the test), next to each consumer.
import { parser } from 'argline';
import type { OptionConfig, ParsedValues, ParserConfig, ParserError, ParserErrorCode } from 'argline';
import type { OwnCode, StatusName } from './status-names.js';

export type Equal<A, B> = (<T>() => T extends A ? 1 : 2) extends <T>() => T extends B ? 1 : 2 ? true : false;
export function assertType<T extends true>(): void {}

const option: OptionConfig = { name: 'command' };
const config: ParserConfig = {
  options: [option, { name: 'service' }],
  prefixes: ['--', '-'],
  separators: ['='],
  quotes: [['"', '"']],
};

// With a configuration of no literal type, every key may be missing.
const result = parser('/deploy web --env=prod', config);
assertType<Equal<typeof result, ParsedValues>>();
assertType<Equal<ParsedValues, { [key: string]: string | undefined }>>();
const env: string | undefined = result.env;
// @ts-expect-error a key may be missing from the result
const envText: string = result.env;
// @ts-expect-error values are strings, never numbers or booleans
const replicas: number = result.replicas;

// Readonly arrays and `as const` configurations are accepted, and their
// option names are named in the result; other keys stay open.
const literal = {
  options: [{ name: 'command' }, { name: 'service' }],
  prefixes: ['--', '-'],
  separators: ['=', ':'],
  quotes: [['"', '"'], ["'", "'"]],
} as const;
const named = parser('/deploy web --env=prod', literal);
assertType<Equal<typeof named, ParsedValues<'command' | 'service'>>>();
assertType<Equal<Pick<typeof named, 'command' | 'service'>, { command?: string; service?: string }>>();
assertType<Equal<typeof named.env, string | undefined>>();
// An inline literal names them too, with no `as const`.
const inline = parser('x', { options: [{ name: 'file' }], prefixes: [], separators: [], quotes: [] });
assertType<Equal<Pick<typeof inline, 'file'>, { file?: string }>>();
const prefixes: readonly string[] = ['--'];
parser('x', { options: [], prefixes, separators: prefixes, quotes: [prefixes] });

// @ts-expect-error the text must be a string
parser(42, config);
// @ts-expect-error all four lists are required
parser('x', { options: [], prefixes: [], separators: [] });
// @ts-expect-error an option is an object with a name, not a bare string
parser('x', { options: ['command'], prefixes: [], separators: [], quotes: [] });

try {
  parser('x', config);
} catch (caught) {
  const error = caught as ParserError;
  const message: string = error.message;
  // `code` is exactly the set of status names the module can report and
  // the codes of the package's own errors.
  assertType<Equal<ParserError['code'], ParserErrorCode>>();
  assertType<Equal<ParserErrorCode, StatusName | OwnCode>>();
  // @ts-expect-error the name is "BigintExpected", with a lower-case i
  const misspelt: ParserErrorCode = 'BigIntExpected';
  assertType<ParserError extends Error ? true : false>();
  console.log(message, misspelt);
}

console.log(env, envText, replicas);
