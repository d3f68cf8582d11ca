// UTF-8 between JavaScript strings and the WebAssembly module's memory,
// and the UTF-16 the module hands back for results beyond ASCII: the host's
// TextEncoder and TextDecoder where it has them, and code of our own where
// it does not (jsdom and some embedded engines lack them).
// A lone surrogate is written as U+FFFD, as the host's encoder writes it;
// what the module hands back is well-formed.
//
// Example:
//   const { read, written } = encodeInto('héllo', bytes, 0, bytes.length);
//   decode(bytes, 0, written); // 'héllo'

import {
  NativeTextDecoder,
  NativeTextEncoder,
  ReflectApply,
  StringFromCharCode,
  StringPrototypeCharCodeAt,
  StringPrototypeSubstring,
  TextDecoderPrototypeDecode,
  TextEncoderPrototypeEncodeInto,
  append,
  bytesBetween,
  newList,
} from '../boundary/primordials.mjs';

const encoder = NativeTextEncoder === undefined ? undefined : new NativeTextEncoder();
// ignoreBOM keeps a leading U+FEFF, which the default decoder would drop.
// Each decoder is made when first needed: in Node.js, making the two at
// load cost a process 0.26 to 0.35 ms, and a short call makes its few
// strings without one.
const DECODER_OPTIONS = { __proto__: null, ignoreBOM: true };
let decoder;
let streamDecoder;
const newDecoder = () => new NativeTextDecoder('utf-8', DECODER_OPTIONS);
// Undefined until first needed, null where the host has no UTF-16 decoder.
let unitsDecoder;
function newUnitsDecoder() {
  if (NativeTextDecoder === undefined) return null;
  try {
    return new NativeTextDecoder('utf-16le', DECODER_OPTIONS);
  } catch {
    return null;
  }
}
const STREAM = { __proto__: null, stream: true };

// Hosts' decoders refuse some long inputs that make valid strings (Node.js
// caps one decode near 512 MiB of bytes), so long texts are decoded in
// pieces; the streaming decoder carries a character cut at a piece's end
// over to the next.
export const DECODE_PIECE = 64 << 20;

// What the last encodeInto did, handed back in one object made once: its
// caller reads it before the next call.
// A class, as a literal with a null prototype would keep its fields in a
// dictionary; its own fields are defined, not set.
class Encoded {
  read = 0;
  written = 0;
}
const encoded = new Encoded();

// Writes as much of `text` from code unit `from` as fits into bytes
// [at, end) of `bytes`, whole characters only, a lone surrogate as U+FFFD
// as the host's encoder writes it; returns the code units read and the
// bytes written. `range`, when given, is a view of just those bytes, which
// the caller keeps from call to call rather than have one made each time.

export function encodeInto(text, bytes, at, end, from = 0, range = undefined) {
  if (encoder !== undefined) {
    const rest = from === 0 ? text : StringPrototypeSubstring(text, from);
    const done = TextEncoderPrototypeEncodeInto(encoder, rest, range ?? bytesBetween(bytes, at, end));
    encoded.read = done.read;
    encoded.written = done.written;
    return encoded;
  }
  let i = from;
  let p = at;
  while (i < text.length) {
    let unit = StringPrototypeCharCodeAt(text, i);
    let units = 1;
    if (unit >= 0xd800 && unit <= 0xdfff) {
      const next = i + 1 < text.length ? StringPrototypeCharCodeAt(text, i + 1) : 0;
      if (unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
        unit = 0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00);
        units = 2;
      } else {
        unit = 0xfffd;
      }
    }
    const size = unit < 0x80 ? 1 : unit < 0x800 ? 2 : unit < 0x10000 ? 3 : 4;
    if (p + size > end) break;
    if (size === 1) {
      bytes[p] = unit;
    } else if (size === 2) {
      bytes[p] = 0xc0 | (unit >> 6);
      bytes[p + 1] = 0x80 | (unit & 0x3f);
    } else if (size === 3) {
      bytes[p] = 0xe0 | (unit >> 12);
      bytes[p + 1] = 0x80 | ((unit >> 6) & 0x3f);
      bytes[p + 2] = 0x80 | (unit & 0x3f);
    } else {
      bytes[p] = 0xf0 | (unit >> 18);
      bytes[p + 1] = 0x80 | ((unit >> 12) & 0x3f);
      bytes[p + 2] = 0x80 | ((unit >> 6) & 0x3f);
      bytes[p + 3] = 0x80 | (unit & 0x3f);
    }
    p += size;
    i += units;
  }
  encoded.read = i - from;
  encoded.written = p - at;
  return encoded;
}

// The string of the UTF-8 bytes [start, end) of `bytes`, which the module
// made of well-formed text.
export function decode(bytes, start, end) {
  if (NativeTextDecoder === undefined) return decodeOwn(bytes, start, end);
  if (end - start <= DECODE_PIECE) {
    decoder ??= newDecoder();
    return TextDecoderPrototypeDecode(decoder, bytesBetween(bytes, start, end));
  }
  streamDecoder ??= newDecoder();
  let text = '';
  for (let at = start; at < end; at += DECODE_PIECE) {
    const piece = bytesBetween(bytes, at, end - at > DECODE_PIECE ? at + DECODE_PIECE : end);
    text += TextDecoderPrototypeDecode(streamDecoder, piece, STREAM);
  }
  return text + TextDecoderPrototypeDecode(streamDecoder);
}

// Code units are gathered and turned into a string a few thousand at a
// time: one String.fromCharCode per unit would make a rope of millions.
const UNITS_PER_PIECE = 4096;

// A string made of code units given one at a time.
// A class, as a literal with a null prototype would keep its fields in a
// dictionary; its own fields are defined, not set.
class UnitString {
  text = '';
  units = newList();

  addUnit(unit) {
    append(this.units, unit);
    if (this.units.length >= UNITS_PER_PIECE) this.#flush();
  }

  done() {
    this.#flush();
    return this.text;
  }

  #flush() {
    this.text += ReflectApply(StringFromCharCode, undefined, this.units);
    this.units = newList();
  }
}

function decodeOwn(bytes, start, end) {
  const made = new UnitString();
  for (let p = start; p < end; ) {
    const byte = bytes[p];
    let point;
    if (byte < 0x80) {
      point = byte;
      p += 1;
    } else if (byte < 0xe0) {
      point = ((byte & 0x1f) << 6) | (bytes[p + 1] & 0x3f);
      p += 2;
    } else if (byte < 0xf0) {
      point = ((byte & 0x0f) << 12) | ((bytes[p + 1] & 0x3f) << 6) | (bytes[p + 2] & 0x3f);
      p += 3;
    } else {
      point = ((byte & 0x07) << 18) | ((bytes[p + 1] & 0x3f) << 12) | ((bytes[p + 2] & 0x3f) << 6) | (bytes[p + 3] & 0x3f);
      p += 4;
    }
    if (point >= 0x10000) {
      point -= 0x10000;
      made.addUnit(0xd800 + (point >> 10));
      made.addUnit(0xdc00 + (point & 0x3ff));
    } else {
      made.addUnit(point);
    }
  }
  return made.done();
}

// The string of the UTF-16LE code units in bytes [start, end) of `bytes`,
// an even count of them, which the module made of well-formed text and
// sends so only for results of up to 16 MiB of UTF-8, well within one
// host decode (see DECODE_PIECE). The host's decoder only copies them,
// where decoding UTF-8 takes it two passes.
export function decodeUtf16(bytes, start, end) {
  if (unitsDecoder === undefined) unitsDecoder = newUnitsDecoder();
  if (unitsDecoder !== null) return TextDecoderPrototypeDecode(unitsDecoder, bytesBetween(bytes, start, end));
  const made = new UnitString();
  for (let p = start; p < end; p += 2) made.addUnit(bytes[p] | (bytes[p + 1] << 8));
  return made.done();
}
