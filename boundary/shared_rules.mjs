// Rules the reader, the filler and both builds' glue share, each stated once.

// The key under which positional tokens beyond the option names collect.
export const COLLECTOR_KEY = '__text';

// A message the engine cannot hold is thrown as its first this many UTF-8
// bytes (cut back to a character) and its length.
export const CUT_MESSAGE_BYTES = 1024;

// V8's longest string on 64-bit hosts, in UTF-16 code units, for hosts that
// do not say (browsers): the engine's String::kMaxLength.
export const DEFAULT_MAX_STRING_LENGTH = 2 ** 29 - 24;
