// The JavaScript half of the native module: makes the `parser` the module
// exports. It reads the input with the shared reader, crosses into native
// code once with the text and the packed configuration, and fills the result
// from what comes back with the shared filler. The build links this module
// and what it imports into the one script the addon runs at load
// (scripts/link-modules.mjs); the native side hands it:
//   parse(text, packed, words)  the parse: `words` holds how the known keys
//       are used (a KEYS_ constant) and then the shape of the packed
//       configuration, and gets the result's words in their place; it
//       returns the one string of the result, or [words, strings, owns]
//       when the words did not fit, the result needs several strings, or
//       long values came as strings of their own. Without `words`, it uses
//       the shared ones
//   useWords(words)     makes an Int32Array the shared words, which spares
//       most calls the lookup of an array argument
//   isArray(value), isError(value)     napi_is_array and napi_is_error
// and, from the script's sloppy shell, `entryOf()`, the exported function
// once it is made, and `assign(object, key, value)`, a sloppy assignment.
//
// Example:
//   const [run, maxStringLength] = makeParser(parse, isArray, isError, () => parser, assign, useWords);
//   run('--env=prod', config); // { env: 'prod' }

import {
  NativeInt32Array,
  MathMax,
  TypedArrayPrototypeGetLength,
  TypedArrayPrototypeSet,
  globalObject,
} from '../boundary/primordials.mjs';
import { createReader, nodeApiIsArray } from '../boundary/read_input.mjs';
import {
  CONFIG_ID_WORD,
  HEADER_WORDS,
  KEYS_FORGOTTEN,
  KEYS_IN_USE,
  KEYS_UNUSED,
  createFiller,
  createKnownKeys,
} from '../boundary/fill_result.mjs';
import { DEFAULT_MAX_STRING_LENGTH } from '../boundary/shared_rules.mjs';

// The host's own checks answer as Node-API does and cost less than a call
// into native code; where the host has none, the native ones serve. Taken
// at load, like every other built-in the boundary relies on.
const getBuiltinModule = globalObject.process?.getBuiltinModule;
const builtin = (name) => (typeof getBuiltinModule === 'function' ? getBuiltinModule(name) : undefined);
const types = builtin('node:util')?.types;
const isProxy = types?.isProxy;
const hostIsNativeError = types?.isNativeError;
const hostMaxStringLength = builtin('node:buffer')?.constants?.MAX_STRING_LENGTH;

// The words a call starts with: room for the shape of most configurations
// and the entries of most results.
const INITIAL_WORDS = HEADER_WORDS + 2 * 128;
// The most words kept for the next call, 256 KiB of them.
const MOST_KEPT_WORDS = 1 << 16;
// A call made while another fills its result (a setter that calls parser)
// starts with fewer.
const NESTED_WORDS = HEADER_WORDS + 2 * 16;

// The first word of a call says how its result uses the known keys (the
// KEYS_ constants); the word after it is SAME_CONFIGURATION for a call
// whose configuration is the one the native side parsed with last (the
// same packed form, which the reader gives again for a configuration it has
// seen): then neither the packed string nor the shape crosses again.
export const SAME_CONFIGURATION = -1;
// Or KEPT_CONFIGURATION and then the id the native side gave the
// configuration (in a result's CONFIG_ID_WORD): nothing else of it crosses,
// and it is not hashed or compared to be found. A configuration the native
// side no longer keeps gets null back, and crosses whole.
export const KEPT_CONFIGURATION = -2;

// Up to this many words, a shape is copied word by word; a longer one (a
// configuration of thousands of texts) by the host, which costs a call but
// no loop.
const SHAPE_WORDS_COPIED = 64;

// Puts the shape, `used` - 1 words, after the first word of `words`.
function copyShape(words, shape, used) {
  if (used > SHAPE_WORDS_COPIED) {
    TypedArrayPrototypeSet(words, shape, 1);
    return;
  }
  for (let i = 1; i < used; i++) words[i] = shape[i - 1];
}

// Returns [run(text, config), the longest string the host makes].
export function makeParser(parse, isArray, isError, entryOf, assign, useWords) {
  const isNativeError = hostIsNativeError ?? isError;
  const maxStringLength = hostMaxStringLength ?? DEFAULT_MAX_STRING_LENGTH;

  const { withInput, fail } = createReader({
    isArray: typeof isProxy === 'function' ? nodeApiIsArray(isProxy) : isArray,
    isNativeError,
    maxStringLength,
    entryOf,
  });
  const known = createKnownKeys();
  const fill = createFiller(fail, assign, known);

  // The words of one call at a time, which the native side holds; a call
  // made by a setter while the result is filled gets words of its own, and
  // passes them. One array carries the shape in and the result out, so that
  // the native side looks at one array only.
  let sharedWords;
  let sharedLength = 0;
  function shareWords(length) {
    const words = new NativeInt32Array(length);
    // Taken for the shared words only once the native side holds them.
    useWords(words);
    sharedWords = words;
    sharedLength = length;
  }
  shareWords(INITIAL_WORDS);
  let wordsInUse = false;

  // The shape of the configuration the native side parsed with last; null
  // while a call is under way or after one failed, so that the next sends
  // its configuration whole.
  let lastShape = null;

  // The words of the call under way: how it uses the known keys, then the
  // configuration as the native side is to find it, `used` words in all.
  let callWords = sharedWords;
  function wordsFor(nested, keysUse, used) {
    if (nested) {
      callWords = new NativeInt32Array(MathMax(used, NESTED_WORDS));
    } else {
      if (sharedLength < used) shareWords(2 * used);
      callWords = sharedWords;
    }
    callWords[0] = keysUse;
    return callWords;
  }

  // The parse, given its words unless they are the shared ones.
  const parseWith = (text, packed, nested) =>
    nested ? parse(text, packed, callWords) : parse(text, packed);

  // The parse with the configuration named by one word (and an id), or
  // with the shape and the packed string whole.
  function parseNamed(text, nested, keysUse, name, id) {
    const words = wordsFor(nested, keysUse, 3);
    words[1] = name;
    words[2] = id;
    return parseWith(text, '', nested);
  }
  function parseWhole(text, packed, shape, nested, keysUse) {
    const used = 1 + shape[0];
    copyShape(wordsFor(nested, keysUse, used), shape, used);
    return parseWith(text, packed, nested);
  }

  function call(text, packed, shape, names, input) {
    const nested = wordsInUse;
    let keysUse = KEYS_UNUSED;
    if (!nested) {
      keysUse = known.inStep ? KEYS_IN_USE : KEYS_FORGOTTEN;
      known.inStep = false;
    }
    const same = shape === lastShape;
    const kept = !same && input.keptBy === parse && input.keptId !== 0;
    lastShape = null;
    wordsInUse = true;
    try {
      let result;
      if (same) {
        result = parseNamed(text, nested, keysUse, SAME_CONFIGURATION, 0);
      } else if (kept) {
        result = parseNamed(text, nested, keysUse, KEPT_CONFIGURATION, input.keptId);
        // No longer kept there: it crosses whole.
        if (result === null) result = parseWhole(text, packed, shape, nested, keysUse);
      } else {
        result = parseWhole(text, packed, shape, nested, keysUse);
      }
      lastShape = shape;
      const words = callWords;
      const one = typeof result === 'string';
      // The words the result came in: the shared ones, or its own where
      // they did not fit.
      const made = one ? words : result[0];
      input.keptId = made[CONFIG_ID_WORD];
      input.keptBy = parse;
      if (one) return fill(result, words, names, undefined, text);
      // The shared ones grow to fit the next such result, within a bound.
      if (!nested && made !== words && TypedArrayPrototypeGetLength(made) <= MOST_KEPT_WORDS) {
        shareWords(TypedArrayPrototypeGetLength(made));
      }
      return fill(result[1], made, names, result[2], text);
    } finally {
      wordsInUse = nested;
    }
  }

  return [(text, config) => withInput(text, config, call), maxStringLength];
}

