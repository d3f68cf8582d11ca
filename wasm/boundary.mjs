// The JavaScript face of the WebAssembly build: `parser` (text, config),
// behaving exactly as the native addon's does. The configuration is read in
// the addon's order with the host's ordinary reads (getters run, the first
// failure ends the read), errors carry the addon's `code` and `message`, and
// the result object is filled by ordinary assignment in the order the core's
// map yields its entries. The WebAssembly module sees only bytes: the text
// and the configuration go in as one request, the entries come back as one
// response (the layout is described in exports.cpp).
//
// No Node.js API is used here, so the browser entry shares this file; the
// host-specific checks come in through `host`.
//
// Example:
//   const parser = createParser({ newInstance: () => instance });
//   parser('--env=prod', { options: [], prefixes: ['--'], separators: ['='], quotes: [] });
//   // { env: 'prod' }

// Taken once, so that a caller replacing these globals cannot change how
// errors are made or strings are converted. `JSON.stringify` is the one
// looked up on every use, as the addon does.
const NativeError = Error;
const { isArray } = Array;
const { apply, defineProperty, set, setPrototypeOf } = Reflect;
const { keys, getOwnPropertyDescriptor } = Object;
const ObjectPrototype = Object.prototype;
const encoder = new TextEncoder();
// The core never makes invalid UTF-8 of valid input; ignoreBOM keeps a
// leading U+FEFF, which the default decoder would drop.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
const streamDecoder = new TextDecoder('utf-8', { ignoreBOM: true });

// The boundary's own lists: arrays whose prototype chain ends at once, so
// that an accessor a caller put on Array.prototype (which the holes of the
// caller's arrays read through) never meets the boundary's own stores. Read
// by index only.
class OwnList extends Array {}
setPrototypeOf(OwnList.prototype, null);

function ownList(length = 0) {
  return new OwnList(length);
}

// Appends `value` as an own element, whatever Array.prototype holds.
function append(list, value) {
  defineProperty(list, list.length, { value, writable: true, enumerable: true, configurable: true });
}

// A failure of the call, in the making: a Node-API status name, a message
// that gains suffixes on its way out, and the value that JavaScript code threw
// while a value was being described, if any. The message is kept in pieces
// until it is thrown: a description may quote a string as long as the
// engine's longest, and the whole message may then be longer than that.
class CallError {
  // Own fields from the start: a read-only `code` that a caller put on
  // Object.prototype cannot stop the constructor.
  code;
  pieces;
  caught;
  hasCaught;

  constructor(code, message, caught = undefined, hasCaught = false) {
    this.code = code;
    this.pieces = typeof message === 'string' ? [message] : message;
    this.caught = caught;
    this.hasCaught = hasCaught;
  }

  withSuffix(suffix) {
    append(this.pieces, suffix);
    return this;
  }

  // The message as the addon throws it: whole, or, when the engine cannot
  // hold it, its first 1024 bytes (cut back to a character) and its length.
  // The addon hands the engine UTF-8, which it takes only up to its longest
  // string in bytes, so a message of more bytes than that is cut too.
  message(maxStringLength) {
    let text;
    try {
      text = wellFormed(this.pieces.join(''));
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      return cutMessage(this.pieces);
    }
    // At most three bytes a code unit: only a long message needs counting.
    if (text.length * 3 > maxStringLength && utf8Length(text) > maxStringLength) {
      return cutMessage(this.pieces);
    }
    return text;
  }
}

const CUT_MESSAGE_BYTES = 1024;

// The addon's messages are UTF-8 text, in which a lone surrogate of a
// description (a function's name, a thrown string) has become U+FFFD.
const loneSurrogates = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
function wellFormed(text) {
  return typeof text.toWellFormed === 'function' ? text.toWellFormed() : text.replace(loneSurrogates, '\uFFFD');
}

function utf8Length(text) {
  if (typeof globalThis.Buffer?.byteLength === 'function') return globalThis.Buffer.byteLength(text, 'utf8');
  const scratch = new Uint8Array(3 * 16384);
  let bytes = 0;
  for (let at = 0; at < text.length; ) {
    let end = Math.min(at + 16384, text.length);
    // A surrogate pair is encoded whole, in one piece.
    if (end < text.length && (text.charCodeAt(end - 1) & 0xfc00) === 0xd800) end -= 1;
    bytes += encoder.encodeInto(text.slice(at, end), scratch).written;
    at = end;
  }
  return bytes;
}

function cutMessage(pieces) {
  let head = '';
  for (const piece of pieces) {
    if (head.length >= CUT_MESSAGE_BYTES) break;
    head += piece.slice(0, CUT_MESSAGE_BYTES);
  }
  const bytes = encoder.encode(head);
  let end = CUT_MESSAGE_BYTES;
  while (end > 0 && (bytes[end] & 0xc0) === 0x80) end -= 1;
  const total = pieces.reduce((sum, piece) => sum + utf8Length(piece), 0);
  return `${decoder.decode(bytes.subarray(0, end))}... (message cut from ${total} bytes)`;
}

const FAILED_DESCRIPTION = 'Failed to describe a value that is not a string';

function missingField(name) {
  return new CallError('InvalidArg', `Missing field \`${name}\``);
}

// The type name of a value as Node-API's typeof reports it. A BigInt has a
// type of its own there, which the addon names "Unknown".
function typeName(value) {
  switch (typeof value) {
    case 'undefined':
      return 'Undefined';
    case 'boolean':
      return 'Boolean';
    case 'number':
      return 'Number';
    case 'string':
      return 'String';
    case 'symbol':
      return 'Symbol';
    case 'function':
      return 'Function';
    case 'object':
      return value === null ? 'Null' : 'Object';
    default:
      return 'Unknown';
  }
}

// A named-property read as Node-API makes it: the value is converted to an
// object first, so undefined and null fail with the host's own TypeError and
// a primitive is read through its wrapper.
function getNamed(value, name) {
  if (value === undefined || value === null) keys(value); // throws the host's TypeError
  return typeof value === 'object' || typeof value === 'function'
    ? value[name]
    : Object(value)[name];
}

export function createParser(host) {
  const isNativeError = host.isNativeError;
  const isProxy = host.isProxy ?? (() => false);

  // JavaScript code run while a value was being described threw: the
  // thrown value travels with the error, its string form as the message.
  // When even that conversion throws, the new exception reaches the caller.
  function caughtError(thrown) {
    return new CallError('GenericFailure', `${thrown}`, thrown, true);
  }

  // A call made while describing a value: what it throws is caught, as the
  // addon takes a pending exception off the environment.
  function describing(body) {
    try {
      return body();
    } catch (thrown) {
      throw caughtError(thrown);
    }
  }

  function describedString(value) {
    if (typeof value !== 'string') throw new CallError('StringExpected', FAILED_DESCRIPTION);
    return value;
  }

  function jsonText(value) {
    const json = describing(() => getNamed(globalThis, 'JSON'));
    const stringify = describing(() => getNamed(json, 'stringify'));
    if (typeof stringify !== 'function') throw new CallError('InvalidArg', FAILED_DESCRIPTION);
    return describedString(describing(() => apply(stringify, json, [value])));
  }

  function functionName(fn) {
    const name = describedString(describing(() => fn.name));
    return name === '' ? 'anonymous' : name;
  }

  function describe(value) {
    const type = typeName(value);
    switch (type) {
      case 'Boolean':
      case 'Number':
        return [`${type} ${String(value)} `];
      case 'Object':
        return ['Object ', jsonText(value)];
      case 'Function':
        return ['function ', functionName(value), '(..) '];
      default:
        return [type];
    }
  }

  function readText(value) {
    if (typeof value === 'string') return value;
    throw new CallError('StringExpected', ['Failed to convert value `', ...describe(value), '` into a string']);
  }

  // The value of `object[name]`, or undefined when absent.
  function readField(object, name) {
    return getNamed(object, name);
  }

  // A revoked Proxy makes Array.isArray throw; it is no array either.
  function isListArray(value) {
    if (isProxy(value)) return false;
    try {
      return isArray(value);
    } catch {
      return false;
    }
  }

  function readList(value, readElement) {
    if (!isListArray(value)) {
      throw new CallError('InvalidArg', 'Given napi value is not an array');
    }
    const length = value.length;
    const list = ownList();
    for (let index = 0; index < length; index++) list[index] = readElement(value[index]);
    return list;
  }

  function readOptionName(element) {
    const name = readField(element, 'name');
    if (name === undefined) throw missingField('name');
    try {
      return readText(name);
    } catch (error) {
      if (error instanceof CallError) error.withSuffix(' on OptionConfig.name');
      throw error;
    }
  }

  const readTextList = (value) => readList(value, readText);
  const readQuotes = (value) => readList(value, readTextList);
  const readOptions = (value) => readList(value, readOptionName);

  function readConfigField(config, name, convert) {
    const value = readField(config, name);
    if (value === undefined) throw missingField(name);
    try {
      return convert(value);
    } catch (error) {
      if (error instanceof CallError) error.withSuffix(` on ParserConfig.${name}`);
      throw error;
    }
  }

  function readParserConfig(config) {
    return {
      options: readConfigField(config, 'options', readOptions),
      prefixes: readConfigField(config, 'prefixes', readTextList),
      separators: readConfigField(config, 'separators', readTextList),
      quotes: readConfigField(config, 'quotes', readQuotes),
    };
  }

  // The thrown form of a CallError, as the addon's error reporting makes it.
  // `code` is set by plain assignment, strict mode or not: a setter on the
  // prototype runs, a read-only inherited `code` leaves it unset.
  function reported(error) {
    if (error.hasCaught && isNativeError(error.caught)) return error.caught;
    const thrown = new NativeError(error.message(host.maxStringLength));
    set(thrown, 'code', error.code);
    return thrown;
  }

  const module = createModuleCall(host);

  // Runs `body` with the text and configuration read; a failure of the
  // module's own becomes its thrown error, anything else reaches the caller
  // unchanged.
  function withInput(text, config, body) {
    let input;
    try {
      input = { text: readText(text), config: readParserConfig(config) };
    } catch (error) {
      throw error instanceof CallError ? reported(error) : error;
    }
    return body(input);
  }

  function buildResult(entries) {
    const result = {};
    for (let i = 0; i < entries.length; i += 3) {
      if (entries[i + 1] === null) {
        throw reported(
          new CallError('GenericFailure', 'Failed to convert the value text into a JavaScript string'),
        );
      }
      const nul = entries[i + 2];
      if (nul >= 0) {
        throw reported(
          new CallError('GenericFailure', `nul byte found in provided data at position: ${nul}`),
        );
      }
      try {
        result[entries[i]] = entries[i + 1];
      } catch (error) {
        // Module code is strict, and refuses what the addon's plain
        // assignment skips: a name that Object.prototype holds read-only or
        // as a getter alone. Anything else was thrown by a setter.
        const inherited = getOwnPropertyDescriptor(ObjectPrototype, entries[i]);
        if (inherited === undefined || inherited.writable || inherited.set !== undefined) throw error;
      }
    }
    return result;
  }

  // Only the first two arguments are read; `length` is 0 as for the addon's
  // function.
  function parser() {
    const text = arguments[0];
    const config = arguments[1];
    return withInput(text, config, (input) => buildResult(module.parse(input)));
  }

  function tokenize() {
    const text = arguments[0];
    const config = arguments[1];
    return withInput(text, config, (input) => module.tokenize(input));
  }

  return { parser, tokenize };
}

// The calls into the module: a request written into its memory, the call,
// the response read back into JavaScript strings. No JavaScript code of the
// caller runs in here, so nothing can call in again while a call is running.
function createModuleCall(host) {
  const maxStringLength = host.maxStringLength;
  let instance = null;
  let memory = null;
  let bytes = null;
  let request = 0; // a block kept from call to call
  let capacity = 0;
  const kKeptCapacity = 1 << 16;
  const kKeptMemory = 64 << 20;
  const kLargestBlock = 2 ** 32 - (1 << 16);
  const kDecodePiece = 64 << 20;

  function exportsOf() {
    if (instance === null) {
      instance = host.newInstance();
      memory = instance.exports.memory;
      bytes = new Uint8Array(memory.buffer);
      request = 0;
      capacity = 0;
    }
    return instance.exports;
  }

  function view() {
    if (bytes.buffer !== memory.buffer) bytes = new Uint8Array(memory.buffer);
    return bytes;
  }

  function outOfMemory() {
    const error = new NativeError('Out of memory');
    error.code = 'GenericFailure';
    return error;
  }

  // Makes room for `size` bytes of request, keeping what is written. Sizes
  // and addresses are unsigned 32-bit numbers, which come back from the
  // module as signed ones (>>> 0 undoes that).
  function reserve(wasm, size) {
    if (size <= capacity) return;
    const grown = Math.min(Math.max(size, capacity * 2, 256), kLargestBlock);
    if (size > grown) throw outOfMemory();
    const block =
      (request === 0 ? wasm.argline_alloc(grown) : wasm.argline_realloc(request, grown)) >>> 0;
    if (block === 0) throw outOfMemory();
    request = block;
    capacity = grown;
  }

  // Writes the request and returns its size.
  function writeRequest(wasm, { text, config }) {
    let at = 0;
    // A 32-bit little-endian word at byte p of the memory.
    const putWord = (p, value) => {
      const b = view();
      b[p] = value & 0xff;
      b[p + 1] = (value >>> 8) & 0xff;
      b[p + 2] = (value >>> 16) & 0xff;
      b[p + 3] = value >>> 24;
    };
    const number = (value) => {
      reserve(wasm, at + 4);
      putWord(request + at, value);
      at += 4;
    };
    // Short ASCII strings, most of a configuration, are copied code unit by
    // code unit; TextEncoder costs more than that for them.
    const ascii = (value) => {
      if (value.length > 32) return false;
      reserve(wasm, at + 4 + value.length);
      const b = view();
      const p = request + at + 4;
      for (let i = 0; i < value.length; i++) {
        const unit = value.charCodeAt(i);
        if (unit >= 0x80) return false;
        b[p + i] = unit;
      }
      number(value.length);
      at += value.length;
      return true;
    };
    const string = (value) => {
      if (ascii(value)) return;
      const lengthAt = at;
      number(0);
      // Most texts are ASCII: try with one byte per code unit, then give the
      // rest the most it can need, three bytes per code unit.
      reserve(wasm, at + value.length);
      let { read, written } = encoder.encodeInto(value, view().subarray(request + at, request + capacity));
      while (read < value.length) {
        reserve(wasm, at + written + 3 * (value.length - read));
        const rest = encoder.encodeInto(
          value.substring(read),
          view().subarray(request + at + written, request + capacity),
        );
        read += rest.read;
        written += rest.written;
      }
      at += written;
      putWord(request + lengthAt, written);
    };
    const strings = (list) => {
      number(list.length);
      for (let i = 0; i < list.length; i++) string(list[i]);
    };
    string(text);
    strings(config.options);
    strings(config.prefixes);
    strings(config.separators);
    number(config.quotes.length);
    for (let i = 0; i < config.quotes.length; i++) strings(config.quotes[i]);
    return at;
  }

  // Any failure inside a call (a trap, memory that cannot grow, the host's
  // RangeError when the stack runs out on the way in) may leave the module's
  // memory half updated: the instance is dropped, and the next call starts a
  // fresh one. So is an instance whose memory a large call has grown, to give
  // that memory back.
  function call(name, input, read) {
    const wasm = exportsOf();
    try {
      const size = writeRequest(wasm, input);
      const response = wasm[name](request, size) >>> 0;
      if (response === 0) throw outOfMemory();
      const result = read(response);
      wasm.argline_free(response);
      if (memory.buffer.byteLength > kKeptMemory) {
        instance = null;
      } else if (capacity > kKeptCapacity) {
        wasm.argline_free(request);
        request = 0;
        capacity = 0;
      }
      return result;
    } catch (error) {
      instance = null;
      // A trap is the core running out of memory: built without exceptions,
      // a failed allocation aborts.
      throw error instanceof WebAssembly.RuntimeError ? outOfMemory() : error;
    }
  }

  // Hosts' decoders refuse some long inputs that make valid strings (Node.js
  // caps one decode near 512 MiB of bytes), so long texts are decoded in
  // pieces; the streaming decoder carries a character cut at a piece's end
  // over to the next.
  function decodeLong(b, start, end) {
    let text = '';
    for (let at = start; at < end; at += kDecodePiece) {
      text += streamDecoder.decode(b.subarray(at, Math.min(end, at + kDecodePiece)), { stream: true });
    }
    return text + streamDecoder.decode();
  }

  // Short ASCII strings, most keys and values, are cheaper to build code unit
  // by code unit than through TextDecoder.
  function decodeAt(b, start, end) {
    if (end - start > kDecodePiece) return decodeLong(b, start, end);
    if (end - start > 32) return decoder.decode(b.subarray(start, end));
    let text = '';
    for (let i = start; i < end; i++) {
      const byte = b[i];
      if (byte >= 0x80) return decoder.decode(b.subarray(start, end));
      text += String.fromCharCode(byte);
    }
    return text;
  }

  // The offset of the first NUL byte in b[start, end), or -1.
  function nulAt(b, start, end) {
    for (let i = start; i < end; i++) if (b[i] === 0) return i - start;
    return -1;
  }

  const u32 = (b, p) => (b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (b[p + 3] << 24)) >>> 0;

  // Flat triples: key, value (null when too long for a string), offset of
  // the first NUL in the key or -1.
  function readEntries(response) {
    const b = view();
    const count = u32(b, response);
    const entries = ownList(count * 3);
    let p = response + 4;
    for (let i = 0; i < count; i++) {
      const keyLength = u32(b, p);
      const valueLength = u32(b, p + 4);
      const key = p + 8;
      const value = key + keyLength;
      entries[3 * i] = decodeAt(b, key, value);
      // The host makes no string of more bytes than its longest string has
      // characters, however few characters they encode: the addon fails
      // there, and so does this.
      entries[3 * i + 1] = valueLength > maxStringLength ? null : decodeAt(b, value, value + valueLength);
      entries[3 * i + 2] = nulAt(b, key, value);
      p += 8 + keyLength + valueLength;
    }
    return entries;
  }

  // The tokens as strings, each the text's bytes at its offset.
  function readTokens(response) {
    const b = view();
    const count = u32(b, response);
    const text = request + 4;
    const tokens = new Array(count);
    for (let i = 0; i < count; i++) {
      const offset = u32(b, response + 4 + 8 * i);
      const length = u32(b, response + 8 + 8 * i);
      tokens[i] = decoder.decode(b.subarray(text + offset, text + offset + length));
    }
    return tokens;
  }

  return {
    parse: (input) => call('argline_parse', input, readEntries),
    tokenize: (input) => call('argline_tokenize', input, readTokens),
  };
}
