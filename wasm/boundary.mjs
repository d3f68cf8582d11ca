// The JavaScript face of the WebAssembly build: `parser` (text, config),
// behaving exactly as the native addon's does. The input is read and checked
// by the reader the native build shares (read_input.mjs), and the result is
// filled by the shared filler (fill_result.mjs); in between, the text and
// the packed configuration are written into the module's memory, and the
// result comes back in one block (the layout is described in exports.cpp).
//
// No Node.js API is used here, so the browser entry shares this file; the
// host-specific checks come in through `host`.
//
// Example:
//   const parser = createParser({ newInstance: () => instance });
//   parser('--env=prod', { options: [], prefixes: ['--'], separators: ['='], quotes: [] });
//   // { env: 'prod' }

import { createReader } from '../boundary/read_input.mjs';
import { createFiller } from '../boundary/fill_result.mjs';

// Taken once, so that a caller replacing these globals cannot change how
// errors are made or strings are converted.
const NativeError = Error;
const { isArray: arrayIsArray } = Array;
const encoder = new TextEncoder();
// The core never makes invalid UTF-8 of valid input; ignoreBOM keeps a
// leading U+FEFF, which the default decoder would drop.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
const streamDecoder = new TextDecoder('utf-8', { ignoreBOM: true });

export function createParser(host) {
  const isProxy = host.isProxy ?? (() => false);
  // As Node-API tells arrays: a Proxy is none, and a revoked Proxy makes
  // Array.isArray throw.
  function isArray(value) {
    if (isProxy(value)) return false;
    try {
      return arrayIsArray(value);
    } catch {
      return false;
    }
  }
  const { withInput, fail } = createReader({
    isArray,
    isNativeError: host.isNativeError,
    maxStringLength: host.maxStringLength,
  });
  const fill = createFiller(fail);
  const module = createModuleCall(host);

  const parse = (text, packed, shape, names) => {
    const { strings, words, owns } = module.parse(text, packed, shape);
    return fill(strings, words, names, owns);
  };
  const tokens = (text, packed, shape) => module.tokenize(text, packed, shape);

  // Only the first two arguments are read; `length` is 0 as for the addon's
  // function.
  function parser() {
    return withInput(arguments[0], arguments[1], parse);
  }

  function tokenize() {
    return withInput(arguments[0], arguments[1], tokens);
  }

  return { parser, tokenize };
}

// The calls into the module: a request written into its memory, the call,
// the response read back into JavaScript strings. No JavaScript code of the
// caller runs in here, so nothing can call in again while a call is running.
function createModuleCall(host) {
  const maxStringLength = host.maxStringLength;
  // The longest string, as the module's unsigned 32-bit size.
  const longest = Math.min(maxStringLength, 2 ** 32 - 1);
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

  // A 32-bit little-endian word at byte p of the memory.
  function putWord(b, p, value) {
    b[p] = value & 0xff;
    b[p + 1] = (value >>> 8) & 0xff;
    b[p + 2] = (value >>> 16) & 0xff;
    b[p + 3] = value >>> 24;
  }

  // Writes `value` as UTF-8 at byte `at` of the request and returns its
  // byte length. Short ASCII strings, most of a call's, are copied code unit
  // by code unit; TextEncoder costs more than that for them.
  function writeString(wasm, value, at) {
    if (value.length <= 32) {
      reserve(wasm, at + value.length);
      const b = view();
      const p = request + at;
      let i = 0;
      while (i < value.length) {
        const unit = value.charCodeAt(i);
        if (unit >= 0x80) break;
        b[p + i] = unit;
        i++;
      }
      if (i === value.length) return i;
    }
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
    return written;
  }

  // Where the request's parts are: the text at the start, the packed
  // configuration after it, then the shape words at the next multiple of
  // four. Byte counts and offsets into the request.
  let textBytes = 0;
  let packedBytes = 0;
  let shapeAt = 0;

  function writeRequest(wasm, text, packed, shape) {
    textBytes = writeString(wasm, text, 0);
    packedBytes = writeString(wasm, packed, textBytes);
    shapeAt = (textBytes + packedBytes + 3) & ~3;
    reserve(wasm, shapeAt + 4 * shape[0]);
    const b = view();
    for (let i = 0; i < shape[0]; i++) putWord(b, request + shapeAt + 4 * i, shape[i]);
  }

  // Any failure inside a call (a trap, memory that cannot grow, the host's
  // RangeError when the stack runs out on the way in) may leave the module's
  // memory half updated: the instance is dropped, and the next call starts a
  // fresh one. So is an instance whose memory a large call has grown, to give
  // that memory back.
  function call(name, text, packed, shape, read) {
    const wasm = exportsOf();
    try {
      writeRequest(wasm, text, packed, shape);
      const packedAt = request + textBytes;
      const words = shape[0];
      const response =
        (name === 'argline_parse'
          ? wasm.argline_parse(request, textBytes, packedAt, packedBytes, request + shapeAt, words, longest)
          : wasm.argline_tokenize(request, textBytes, packedAt, packedBytes, request + shapeAt, words)) >>> 0;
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

  const u32 = (b, p) => (b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (b[p + 3] << 24)) >>> 0;

  // The result's strings, words and long values' own strings, for the
  // shared filler.
  function readResult(response) {
    const b = view();
    const stringCount = u32(b, response);
    const wordCount = u32(b, response + 4);
    const byteCount = u32(b, response + 8);
    const ownCount = u32(b, response + 12);
    const ends = response + 16;
    const wordsAt = ends + 4 * stringCount;
    const ownLengths = wordsAt + 4 * wordCount;
    const bytesAt = ownLengths + 4 * ownCount;
    const words = new Int32Array(wordCount);
    for (let i = 0; i < wordCount; i++) words[i] = u32(b, wordsAt + 4 * i);
    let owns;
    if (ownCount > 0) {
      owns = [];
      let start = bytesAt + byteCount;
      for (let i = 0; i < ownCount; i++) {
        const end = start + u32(b, ownLengths + 4 * i);
        owns.push(decodeAt(b, start, end));
        start = end;
      }
    }
    if (stringCount === 1) return { strings: decodeAt(b, bytesAt, bytesAt + byteCount), words, owns };
    const strings = [];
    let start = bytesAt;
    for (let i = 0; i < stringCount; i++) {
      const end = bytesAt + u32(b, ends + 4 * i);
      strings.push(decodeAt(b, start, end));
      start = end;
    }
    return { strings, words, owns };
  }

  // The tokens as strings, each the text's bytes at its offset.
  function readTokens(response) {
    const b = view();
    const count = u32(b, response);
    const text = request;
    const tokens = new Array(count);
    for (let i = 0; i < count; i++) {
      const offset = u32(b, response + 4 + 8 * i);
      const length = u32(b, response + 8 + 8 * i);
      tokens[i] = decoder.decode(b.subarray(text + offset, text + offset + length));
    }
    return tokens;
  }

  return {
    parse: (text, packed, shape) => call('argline_parse', text, packed, shape, readResult),
    tokenize: (text, packed, shape) => call('argline_tokenize', text, packed, shape, readTokens),
  };
}
