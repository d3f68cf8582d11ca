// An ES module consumer (module nodenext): the "import" declarations of the
// package are the ones checked.
import { parser } from 'argline';
import type { OptionConfig, ParsedValues, ParserConfig, ParserError, ParserErrorCode } from 'argline';
import * as argline from 'argline';

type Equal<A, B> = (<T>() => T extends A ? 1 : 2) extends <T>() => T extends B ? 1 : 2 ? true : false;
function assertType<T extends true>(): void {}

const option: OptionConfig = { name: 'command' };
const config: ParserConfig = {
  options: [option, { name: 'service' }],
  prefixes: ['--', '-'],
  separators: ['='],
  quotes: [['"', '"']],
};

// The result is an object of strings, whatever the key.
const result = parser('/deploy web --env=prod', config);
assertType<Equal<typeof result, ParsedValues>>();
assertType<Equal<ParsedValues, Record<string, string>>>();
const env: string = result.env;
// @ts-expect-error values are strings, never numbers or booleans
const replicas: number = result.replicas;

// Both spellings of the import give the same function.
assertType<Equal<typeof argline.parser, typeof parser>>();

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
  // `code` is exactly the union of the status names.
  assertType<
    Equal<
      typeof error.code,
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
      | 'Unknown'
    >
  >();
  assertType<Equal<ParserError['code'], ParserErrorCode>>();
  // @ts-expect-error the name is "BigintExpected", with a lower-case i
  const misspelt: ParserErrorCode = 'BigIntExpected';
  assertType<ParserError extends Error ? true : false>();
  console.log(message, misspelt);
}

console.log(env, replicas);
