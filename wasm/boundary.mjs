// The JavaScript face of the WebAssembly build: `parser` (text, config),
// behaving exactly as the native addon's does. The input is read and checked
// by the reader the native build shares (read_input.mjs), and the result is
// filled by the shared filler (fill_result.mjs); in between, the text and
// the packed configuration are written into the module's memory, and the
// result comes back in one block (the layout is described in exports.cpp).
//
// No Node.js API is used here, so the browser entry shares this file; the
// host-specific checks come in through `host`, and so may a faster way to
// make a string of UTF-16 code units (`host.decodeUtf16(bytes, start,
// end)`, as utf8.mjs's decodeUtf16).
//
// Example:
//   const parser = createParser({ newInstance: () => newInstance(compiled, fillRandom) });
//   parser('--env=prod', { options: [], prefixes: ['--'], separators: ['='], quotes: [] });
//   // { env: 'prod' }

import {
  MathMax,
  MathMin,
  NativeError,
  NativeInt32Array,
  NativeUint8Array,
  StringFromCharCode,
  StringPrototypeCharCodeAt,
  ReflectApply,
  TypedArrayPrototypeGetLength,
  WebAssemblyMemoryPrototypeGetBuffer,
  WebAssemblyRuntimeError,
  ReflectDefineProperty,
  FunctionPrototypeSymbolHasInstance,
  append,
  bytesBetween,
  listAsArray,
  newList,
} from '../boundary/primordials.mjs';
import { createReader, nodeApiIsArray } from '../boundary/read_input.mjs';
import {
  CONFIG_ID_WORD,
  KEYS_FORGOTTEN,
  KEYS_IN_USE,
  KEYS_UNUSED,
  createFiller,
  createKnownKeys,
} from '../boundary/fill_result.mjs';
import { decode, decodeUtf16, encodeInto } from './utf8.mjs';
import { instantiate as instantiateLater, newInstance as instantiateNow } from './instance.mjs';

// How every host starts an instance (instance.mjs), for the entries.
export const newInstance = instantiateNow;
export const instantiate = instantiateLater;

// An error of the build's own, apart from the Node-API status names that
// describe bad arguments, made with the built-ins taken at load; `code` is
// defined, so that no setter a caller put on Object.prototype meets it.
export function callError(message, code) {
  const error = new NativeError(message);
  ReflectDefineProperty(error, 'code', {
    __proto__: null,
    value: code,
    writable: true,
    enumerable: true,
    configurable: true,
  });
  return error;
}

const outOfMemory = () => callError('argline: the WebAssembly module ran out of memory', 'ARGLINE_WASM_OUT_OF_MEMORY');

export function createParser(host) {
  // The function the caller called, whose frame and those above it (the
  // boundary's own) an error's stack leaves out, so that it starts at the
  // caller as the native addon's does: `parser` or `tokenize`, or the
  // host's own functions that call them (`host.exported`).
  const parserEntry = host.exported?.parser ?? parser;
  const tokenizeEntry = host.exported?.tokenize ?? tokenize;
  let entry = parserEntry;
  const { withInput, fail } = createReader({
    isArray: nodeApiIsArray(host.isProxy),
    isNativeError: host.isNativeError,
    maxStringLength: host.maxStringLength,
    entryOf: () => entry,
  });
  const known = createKnownKeys();
  const fill = createFiller(fail, host.assign, known);
  const module = createModuleCall(host);

  // While a result is being filled, a call made from a setter gets words
  // of its own: the kept ones are the outer call's until it is done.
  let filling = false;
  const parse = (text, packed, shape, names, input) => {
    const nested = filling;
    // A call made while a result is filled leaves the known keys alone.
    let keysUse = KEYS_UNUSED;
    if (!nested) {
      keysUse = known.inStep ? KEYS_IN_USE : KEYS_FORGOTTEN;
      known.inStep = false;
    }
    const got = module.parse(text, packed, shape, nested, keysUse, input);
    const { strings, words, owns } = got;
    // Nothing of this result is held past it.
    got.strings = '';
    got.words = null;
    got.owns = undefined;
    filling = true;
    try {
      return fill(strings, words, names, owns, text);
    } finally {
      filling = nested;
    }
  };
  const tokens = (text, packed, shape) => module.tokenize(text, packed, shape);

  // Only the first two arguments are read; `length` is 0 as for the addon's
  // function.
  // A missing argument is undefined: an arguments object would read a
  // missing index through Object.prototype.
  // A call made from within another (a getter's, a setter's) may be of the
  // other entry: the outer one is the entry again once it returns.
  function entered(callee, first, second, body) {
    const outer = entry;
    entry = callee;
    try {
      return withInput(first, second, body);
    } finally {
      entry = outer;
    }
  }

  function parser() {
    const count = arguments.length;
    return entered(parserEntry, count > 0 ? arguments[0] : undefined, count > 1 ? arguments[1] : undefined, parse);
  }

  function tokenize() {
    const count = arguments.length;
    return entered(tokenizeEntry, count > 0 ? arguments[0] : undefined, count > 1 ? arguments[1] : undefined, tokens);
  }

  return { parser, tokenize };
}

// What a call's response holds, for the filler. A class, as a literal with
// a null prototype would keep its fields in a dictionary; its own fields
// are defined, not set, so nothing on Object.prototype meets them.
class Delivered {
  strings = '';
  words = null;
  owns = undefined;
}

// The calls into the module: a request written into its memory, the call,
// the response read back into JavaScript strings. No JavaScript code of the
// caller runs in here, so nothing can call in again while a call is running.
function createModuleCall(host) {
  const maxStringLength = host.maxStringLength;
  const unitsString = host.decodeUtf16 ?? decodeUtf16;
  // The longest string, as the module's unsigned 32-bit size.
  const longest = MathMin(maxStringLength, 2 ** 32 - 1);
  let instance = null;
  let memory = null;
  // How the next parse uses the known keys.
  let keysUse = KEYS_IN_USE;
  let bytes = null;
  let request = 0; // a block kept from call to call
  let capacity = 0;
  const kKeptCapacity = 1 << 16;
  const kKeptMemory = 64 << 20;
  const kLargestBlock = 2 ** 32 - (1 << 16);
  // Up to this many bytes, a result string is checked for ASCII first.
  const kShortString = 2048;
  // argline_parse's answer for a configuration id the module no longer keeps.
  const NOT_KEPT = 1;
  // The form of a response whose strings are UTF-16 code units, not UTF-8.
  const UTF16_STRINGS = 1;

  let words32 = null;
  let buffer = null;

  // The shape of the module's last call, whose configuration the module
  // keeps at hand: a call with the same one (the reader gives each packed
  // form a shape of its own) sends no shape words, and the module neither
  // reads it nor looks it up. Null when not known (a new instance, a call
  // that failed).
  let sentShape = null;

  function exportsOf() {
    if (instance === null) {
      instance = host.newInstance();
      memory = instance.memory;
      remap();
      request = 0;
      capacity = 0;
      forgetConfig();
      sentShape = null;
    }
    return instance;
  }

  // The memory's size in bytes as the views see it. Only the module grows
  // the memory, so only a call into it can have detached the views: until
  // one has, they need no check.
  let memoryBytes = 0;
  let mayHaveGrown = true;

  function remap() {
    buffer = WebAssemblyMemoryPrototypeGetBuffer(memory);
    bytes = new NativeUint8Array(buffer);
    words32 = new NativeInt32Array(buffer);
    memoryBytes = TypedArrayPrototypeGetLength(bytes);
    mayHaveGrown = false;
  }

  // Growing the memory detaches its buffer, whose views then have no
  // length: only then are new views made.
  function checkViews() {
    if (!mayHaveGrown) return;
    mayHaveGrown = false;
    if (TypedArrayPrototypeGetLength(bytes) === 0) remap();
  }

  // The memory's bytes.
  function view() {
    checkViews();
    return bytes;
  }

  // The memory as 32-bit words; the module aligns every block it hands out.
  function wordView() {
    checkViews();
    return words32;
  }

  // Makes room for `size` bytes of request, keeping what is written. Sizes
  // and addresses are unsigned 32-bit numbers, which come back from the
  // module as signed ones (>>> 0 undoes that).
  function reserve(wasm, size) {
    if (size <= capacity) return;
    const grown = MathMin(MathMax(size, capacity * 2, 256), kLargestBlock);
    if (size > grown) throw outOfMemory();
    const block =
      (request === 0 ? wasm.argline_alloc(grown) : wasm.argline_realloc(request, grown)) >>> 0;
    mayHaveGrown = true;
    if (block === 0) throw outOfMemory();
    request = block;
    capacity = grown;
  }

  // Up to this many code units, an ASCII string is copied unit by unit;
  // the encoder costs more than that for it.
  const kCopiedUnits = 16;

  // Writes the ASCII `value` at byte `at` of the memory, which has room for
  // it; false, with some of it written, when it is not ASCII.
  function writeAscii(value, at) {
    const b = view();
    for (let i = 0; i < value.length; i++) {
      const unit = StringPrototypeCharCodeAt(value, i);
      if (unit >= 0x80) return false;
      b[at + i] = unit;
    }
    return true;
  }

  // A view of the memory's bytes [start, end), kept while the block and the
  // memory's buffer stay the same: the encoder writes into it without one
  // made for each call. One per block.
  function keptRange() {
    let range = null;
    let rangeBuffer = null;
    let rangeStart = 0;
    let rangeEnd = 0;
    return (start, end) => {
      const b = view();
      if (range === null || rangeBuffer !== buffer || rangeStart !== start || rangeEnd !== end) {
        range = bytesBetween(b, start, end);
        rangeBuffer = buffer;
        rangeStart = start;
        rangeEnd = end;
      }
      return range;
    };
  }
  const requestRange = keptRange();
  const configRange = keptRange();

  // Writes the text as UTF-8 at the start of the request and returns its
  // byte length. Short ASCII texts are copied code unit by code unit; the
  // encoder costs more than that for them.
  function writeText(wasm, value) {
    reserve(wasm, value.length);
    if (value.length <= kCopiedUnits && writeAscii(value, request)) return value.length;
    // Most texts are ASCII: try with one byte per code unit, then give the
    // rest the most it can need, three bytes per code unit.
    const first = encodeInto(value, view(), request, request + capacity, 0, requestRange(request, request + capacity));
    let read = first.read;
    let written = first.written;
    while (read < value.length) {
      reserve(wasm, written + 3 * (value.length - read));
      const rest = encodeInto(value, view(), request + written, request + capacity, read);
      read += rest.read;
      written += rest.written;
    }
    return written;
  }

  // The packed configuration and its shape live in a block of their own,
  // written again only when the configuration differs from the last one
  // written (the reader gives a configuration it has seen the same packed
  // string and shape again); the request holds the text.
  let config = 0;
  let configCapacity = 0;
  let configPacked = null;
  let configShape = null;
  let packedBytes = 0;
  let shapeAt = 0;
  let textBytes = 0;

  function forgetConfig() {
    config = 0;
    configCapacity = 0;
    configPacked = null;
    configShape = null;
  }

  // Writes the packed configuration and its shape into the configuration
  // block: the packed bytes, then the shape at the next multiple of four.
  function writeConfig(wasm, packed, shape) {
    if (packed === configPacked && shape === configShape) return;
    configPacked = null;
    // At most three bytes a code unit, and the words.
    const most = 3 * packed.length + 4 + 4 * shape[0];
    if (most > configCapacity) {
      if (config !== 0) wasm.argline_free(config);
      config = 0;
      configCapacity = 0;
      // Not MathMax: terser (webpack's minifier) inlines this function into
      // callOnce and then binds the name to one of callOnce's parameters.
      const size = most > 256 ? most : 256;
      const block = wasm.argline_alloc(size) >>> 0;
      mayHaveGrown = true;
      if (block === 0) throw outOfMemory();
      config = block;
      configCapacity = size;
    }
    packedBytes =
      packed.length <= kCopiedUnits && writeAscii(packed, config)
        ? packed.length
        : encodeInto(packed, view(), config, config + configCapacity, 0, configRange(config, config + configCapacity))
            .written;
    shapeAt = config + ((packedBytes + 3) & ~3);
    const w = wordView();
    const first = shapeAt >> 2;
    for (let i = 0; i < shape[0]; i++) w[first + i] = shape[i];
    if (configCapacity > kKeptCapacity) {
      // Kept only while small; a large one is written again next time.
      configShape = null;
    } else {
      configPacked = packed;
      configShape = shape;
    }
  }

  function releaseLargeConfig(wasm) {
    if (configCapacity > kKeptCapacity) {
      wasm.argline_free(config);
      forgetConfig();
    }
  }

  // The id the module gave the configuration of the request being
  // written, for a parse of a PackedInput it keeps: 0 for none.
  let requestId = 0;

  // Writes the text, and the configuration unless the module has it at
  // hand, as the last call's or by the id it gave; gives the shape words
  // to pass (0: at hand) and sets requestId.
  function writeRequest(wasm, text, packed, shape, input) {
    const same = shape === sentShape;
    requestId = same || input === undefined || input.keptBy !== wasm ? 0 : input.keptId;
    const atHand = same || requestId !== 0;
    if (!atHand) writeConfig(wasm, packed, shape);
    textBytes = writeText(wasm, text);
    return atHand ? 0 : shape[0];
  }

  // The module's two calls, after either of which its memory may have grown.
  function parseRequest(wasm, words) {
    const response =
      wasm.argline_parse(request, textBytes, config, packedBytes, shapeAt, words, longest, keysUse, requestId) >>> 0;
    mayHaveGrown = true;
    return response;
  }

  function tokenizeRequest(wasm, words) {
    const response = wasm.argline_tokenize(request, textBytes, config, packedBytes, shapeAt, words) >>> 0;
    mayHaveGrown = true;
    return response;
  }

  // Any failure inside a call (a trap, memory that cannot grow, the host's
  // RangeError when the stack runs out on the way in) may leave the module's
  // memory half updated: the instance is dropped, and the next call starts a
  // fresh one. So is an instance whose memory a large call has grown, to give
  // that memory back.
  function callOnce(name, text, packed, shape, read, input) {
    const wasm = exportsOf();
    try {
      const parsing = name === 'argline_parse';
      const words = writeRequest(wasm, text, packed, shape, parsing ? input : undefined);
      sentShape = null;
      let response = parsing ? parseRequest(wasm, words) : tokenizeRequest(wasm, words);
      if (response === NOT_KEPT) {
        // The module let that configuration go: it gets it whole.
        requestId = 0;
        writeConfig(wasm, packed, shape);
        response = parseRequest(wasm, shape[0]);
      }
      if (response === 0 || response === NOT_KEPT) throw outOfMemory();
      sentShape = shape;
      // The response is the module's, valid until its next call.
      const result = read(response);
      if (parsing && input !== undefined) {
        input.keptId = result.words[CONFIG_ID_WORD];
        input.keptBy = wasm;
      }
      checkViews();
      if (memoryBytes > kKeptMemory) {
        instance = null;
      } else {
        if (capacity > kKeptCapacity) {
          wasm.argline_free(request);
          request = 0;
          capacity = 0;
        }
        releaseLargeConfig(wasm);
      }
      return result;
    } catch (error) {
      instance = null;
      // A trap is the core running out of memory: built without exceptions,
      // a failed allocation aborts.
      throw FunctionPrototypeSymbolHasInstance(WebAssemblyRuntimeError, error) ? outOfMemory() : error;
    }
  }

  // No code of the caller runs between writing a request and reading its
  // response, so no call should start inside another; should one ever do,
  // it gets a request block of its own, and the outer call's is as it was.
  let busy = false;
  function call(name, text, packed, shape, read, input) {
    if (busy) return callNested(name, text, packed, shape, read, input);
    busy = true;
    try {
      return callOnce(name, text, packed, shape, read, input);
    } finally {
      busy = false;
    }
  }

  function callNested(name, text, packed, shape, read, input) {
    const outer = {
      __proto__: null,
      instance,
      request,
      capacity,
      textBytes,
      config,
      configCapacity,
      configPacked,
      configShape,
      packedBytes,
      shapeAt,
    };
    request = 0;
    capacity = 0;
    forgetConfig();
    try {
      return callOnce(name, text, packed, shape, read, input);
    } finally {
      if (instance === outer.instance) {
        if (request !== 0) exportsOf().argline_free(request);
        if (config !== 0) exportsOf().argline_free(config);
      }
      request = outer.request;
      capacity = outer.capacity;
      textBytes = outer.textBytes;
      config = outer.config;
      configCapacity = outer.configCapacity;
      configPacked = outer.configPacked;
      configShape = outer.configShape;
      packedBytes = outer.packedBytes;
      shapeAt = outer.shapeAt;
    }
  }

  // The words of a result, kept from call to call up to a bound, so that a
  // call makes no array of its own; a call that starts while a result is
  // being filled asks for fresh ones.
  const kKeptWords = 1 << 12;
  let keptWords = new NativeInt32Array(64);
  let keptWordsLength = 64;
  let wantFreshWords = false;

  // Up to this many bytes, a string's code units go through a list of
  // exactly that length, kept for the next string as long: the host spreads
  // a list into arguments faster than a typed array it would make.
  const kListedUnits = 64;
  const unitLists = newList();

  function unitListOf(length) {
    while (unitLists.length <= length) {
      const units = newList();
      for (let i = 0; i < unitLists.length; i++) append(units, 0);
      append(unitLists, units);
    }
    return unitLists[length];
  }

  // Longer ASCII strings are made from their bytes too, at about 2 ns a
  // byte, only until this many bytes have been: the host's decoder takes a
  // tenth of that, but making the first one costs a process some 0.1 ms,
  // which one that parses a line or two would pay for nothing.
  const kBytesMadeByHand = 1 << 15;
  let bytesMadeByHand = 0;

  // Short ASCII strings, most results, are cheaper to make from their
  // bytes as code units than through a decoder.
  function decodeAt(b, start, end) {
    if (start === end) return '';
    const length = end - start;
    if (length > kShortString) return decode(b, start, end);
    if (length <= kListedUnits) {
      const units = unitListOf(length);
      for (let i = 0; i < length; i++) {
        const byte = b[start + i];
        if (byte >= 0x80) return decode(b, start, end);
        units[i] = byte;
      }
      return ReflectApply(StringFromCharCode, undefined, units);
    }
    if (bytesMadeByHand > kBytesMadeByHand) return decode(b, start, end);
    for (let i = start; i < end; i++) if (b[i] >= 0x80) return decode(b, start, end);
    bytesMadeByHand += length;
    return ReflectApply(StringFromCharCode, undefined, new NativeUint8Array(buffer, start, length));
  }

  // An unsigned 32-bit word at byte p (a multiple of four) of the memory.
  const u32 = (w, p) => w[p >> 2] >>> 0;

  // What readResult gives, in one object made once: the caller takes its
  // fields before any other call can start.
  const delivered = new Delivered();

  // The result's strings, words and long values' own strings, for the
  // shared filler.
  function readResult(response) {
    const b = view();
    const w = wordView();
    const stringCount = u32(w, response);
    const wordCount = u32(w, response + 4);
    const byteCount = u32(w, response + 8);
    const ownCount = u32(w, response + 12);
    const wide = u32(w, response + 16) === UTF16_STRINGS;
    const ends = response + 20;
    const wordsAt = ends + 4 * stringCount;
    const ownLengths = wordsAt + 4 * wordCount;
    const bytesAt = ownLengths + 4 * ownCount;
    let words = keptWords;
    if (wantFreshWords || wordCount > keptWordsLength) {
      words = new NativeInt32Array(wordCount);
      if (!wantFreshWords && wordCount <= kKeptWords) {
        keptWords = words;
        keptWordsLength = wordCount;
      }
    }
    for (let i = 0, at = wordsAt >> 2; i < wordCount; i++) words[i] = w[at + i];
    let owns;
    if (ownCount > 0) {
      owns = newList();
      let start = bytesAt + byteCount;
      for (let i = 0; i < ownCount; i++) {
        const end = start + u32(w, ownLengths + 4 * i);
        append(owns, wide ? unitsString(b, start, end) : decodeAt(b, start, end));
        start = end;
      }
    }
    delivered.words = words;
    delivered.owns = owns;
    if (stringCount === 1) {
      delivered.strings = wide ? unitsString(b, bytesAt, bytesAt + byteCount) : decodeAt(b, bytesAt, bytesAt + byteCount);
      return delivered;
    }
    const strings = newList();
    let start = bytesAt;
    for (let i = 0; i < stringCount; i++) {
      const end = bytesAt + u32(w, ends + 4 * i);
      append(strings, wide ? unitsString(b, start, end) : decodeAt(b, start, end));
      start = end;
    }
    delivered.strings = strings;
    return delivered;
  }

  // The tokens as strings, each the text's bytes at its offset.
  function readTokens(response) {
    const b = view();
    const w = wordView();
    const count = u32(w, response);
    const text = request;
    const tokens = newList();
    for (let i = 0; i < count; i++) {
      const offset = u32(w, response + 4 + 8 * i);
      const length = u32(w, response + 8 + 8 * i);
      append(tokens, decodeAt(b, text + offset, text + offset + length));
    }
    return listAsArray(tokens);
  }

  return {
    parse: (text, packed, shape, freshWords, use, input) => {
      wantFreshWords = freshWords;
      keysUse = use;
      return call('argline_parse', text, packed, shape, readResult, input);
    },
    tokenize: (text, packed, shape) => call('argline_tokenize', text, packed, shape, readTokens),
  };
}
