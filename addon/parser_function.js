// The end of the native module's script, after the shared reader
// (read_input.mjs) and filler (fill_result.mjs): makes the `parser` the
// module exports. It reads the input in JavaScript, crosses into native code
// once with the text and the packed configuration, and fills the result from
// what comes back. The native side hands it:
//   parse(text, packed, words)  the parse: `words` holds the shape of the
//       packed configuration, and gets the result's words in its place; it
//       returns the one string of the result, or [words, strings, owns]
//       when the words did not fit, the result needs several strings, or
//       long values came as strings of their own
//   isArray(value), isError(value)     napi_is_array and napi_is_error
// and `entryOf()`, the exported function once it is made; it returns
// [parser, the longest string the host makes].
function makeParser(parse, isArray, isError, entryOf) {
  // Taken once, at load, like everything else the reader relies on. The
  // host's own checks answer as Node-API does and cost less than a call into
  // native code; where the host has none, the native ones serve.
  const getBuiltinModule = globalThis.process?.getBuiltinModule;
  const builtin = (name) => (typeof getBuiltinModule === 'function' ? getBuiltinModule(name) : undefined);
  const types = builtin('node:util')?.types;
  const ArrayIsArray = Array.isArray;
  const isProxy = types?.isProxy;
  const isNativeError = types?.isNativeError ?? isError;
  // V8's longest string on 64-bit hosts, where the host does not say.
  const maxStringLength = builtin('node:buffer')?.constants?.MAX_STRING_LENGTH ?? 2 ** 29 - 24;

  const { withInput, fail } = createReader({
    isArray: typeof isProxy === 'function' ? (value) => !isProxy(value) && ArrayIsArray(value) : isArray,
    isNativeError,
    maxStringLength,
    entryOf,
  });
  const fill = createFiller(fail);

  // The words of one call at a time; a call made by a setter while the
  // result is filled gets words of its own. One array carries the shape in
  // and the result out, so that the native side looks at one array only.
  let sharedWords = new Int32Array(3 + 2 * 128);
  let wordsInUse = false;

  function call(text, packed, shape, names) {
    const nested = wordsInUse;
    const used = shape[0];
    let words = nested ? new Int32Array(Math.max(used, 3 + 2 * 16)) : sharedWords;
    if (words.length < used) {
      words = new Int32Array(2 * used);
      if (!nested) sharedWords = words;
    }
    for (let i = 0; i < used; i++) words[i] = shape[i];
    wordsInUse = true;
    try {
      const result = parse(text, packed, words);
      return typeof result === 'string'
        ? fill(result, words, names, undefined)
        : fill(result[1], result[0], names, result[2]);
    } finally {
      wordsInUse = nested;
    }
  }

  return [(text, config) => withInput(text, config, call), maxStringLength];
}
