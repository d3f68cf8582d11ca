// A failure of a call, in the making: a Node-API status name, a message
// that gains suffixes on its way out, and the value that JavaScript code
// threw while a value was being described, if any. The message is kept in
// pieces until it is thrown: a description may quote a string as long as the
// engine's longest, and the whole message may then be longer than that.
//
// Example:
//   const error = new CallError('StringExpected', 'Failed to convert value `Number 1 ` into a string');
//   error.withSuffix(' on ParserConfig.prefixes').message(2 ** 29 - 24);
//   // 'Failed to convert value `Number 1 ` into a string on ParserConfig.prefixes'

import {
  BufferByteLength,
  FunctionPrototypeSymbolHasInstance,
  NativeRangeError,
  ReflectApply,
  StringPrototypeCharCodeAt,
  StringPrototypeIsWellFormed,
  StringPrototypeSlice,
  StringPrototypeToWellFormed,
  append,
  newList,
} from './primordials.mjs';
import { CUT_MESSAGE_BYTES } from './shared_rules.mjs';

export class CallError {
  // Own fields from the start: a read-only `code` that a caller put on
  // Object.prototype cannot stop the constructor.
  code;
  #pieces;
  caught;
  hasCaught;

  // `message` is a string, or a list of pieces made by newList().
  constructor(code, message, caught = undefined, hasCaught = false) {
    this.code = code;
    if (typeof message === 'string') {
      this.#pieces = newList();
      append(this.#pieces, message);
    } else {
      this.#pieces = message;
    }
    this.caught = caught;
    this.hasCaught = hasCaught;
  }

  // Whether `value` is one of these: a brand check, which runs no trap of a
  // Proxy that a getter threw, as `instanceof` would.
  static is(value) {
    return typeof value === 'object' && value !== null && #pieces in value;
  }

  withSuffix(suffix) {
    append(this.#pieces, suffix);
    return this;
  }

  // The message as thrown: whole, or, when the engine cannot hold it, cut.
  // The native build made its messages from UTF-8, which the engine takes
  // only up to its longest string in bytes; a message of more bytes than
  // that is cut too, on both builds alike.
  message(maxStringLength) {
    const pieces = this.#pieces;
    let text;
    try {
      text = wellFormed(joined(pieces));
    } catch (error) {
      if (!FunctionPrototypeSymbolHasInstance(NativeRangeError, error)) throw error;
      return cutMessage(pieces);
    }
    // At most three bytes a code unit: only a long message needs counting.
    if (text.length * 3 > maxStringLength && utf8Length(text) > maxStringLength) {
      return cutMessage(pieces);
    }
    return text;
  }
}

function joined(pieces) {
  let text = '';
  for (let i = 0; i < pieces.length; i++) text += pieces[i];
  return text;
}

const isHighSurrogate = (unit) => unit >= 0xd800 && unit <= 0xdbff;
const isLowSurrogate = (unit) => unit >= 0xdc00 && unit <= 0xdfff;

// Text reaches the parse as UTF-8, in which a lone surrogate has become
// U+FFFD; messages and keys made from it follow.
export function wellFormed(text) {
  if (StringPrototypeToWellFormed !== undefined) {
    return StringPrototypeIsWellFormed(text) ? text : StringPrototypeToWellFormed(text);
  }
  return madeWellFormed(text);
}

// The same, for hosts without String.prototype.toWellFormed: a function of
// its own, which the others never compile.
function madeWellFormed(text) {
  let made = '';
  let from = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = StringPrototypeCharCodeAt(text, i);
    if (isHighSurrogate(unit) && i + 1 < text.length && isLowSurrogate(StringPrototypeCharCodeAt(text, i + 1))) {
      i++;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      made += StringPrototypeSlice(text, from, i) + '\uFFFD';
      from = i + 1;
    }
  }
  return from === 0 ? text : made + StringPrototypeSlice(text, from);
}

// UTF-8 bytes of a well-formed text.
function utf8Length(text) {
  if (BufferByteLength !== undefined) return ReflectApply(BufferByteLength, undefined, [text, 'utf8']);
  let bytes = text.length;
  for (let i = 0; i < text.length; i++) {
    const unit = StringPrototypeCharCodeAt(text, i);
    if (isHighSurrogate(unit)) {
      // A surrogate pair: 4 bytes for its 2 units.
      bytes += 2;
      i += 1;
    } else if (unit >= 0x800) {
      bytes += 2;
    } else if (unit >= 0x80) {
      bytes += 1;
    }
  }
  return bytes;
}

// The first CUT_MESSAGE_BYTES bytes of the message, cut back to a
// character, and its length in bytes.
function cutMessage(pieces) {
  let head = '';
  for (let i = 0; i < pieces.length && head.length < CUT_MESSAGE_BYTES; i++) {
    head += StringPrototypeSlice(pieces[i], 0, CUT_MESSAGE_BYTES);
  }
  head = wellFormed(head);
  let bytes = 0;
  let end = 0;
  while (end < head.length) {
    const unit = StringPrototypeCharCodeAt(head, end);
    const units = isHighSurrogate(unit) ? 2 : 1;
    const size = unit < 0x80 ? 1 : unit < 0x800 ? 2 : units === 2 ? 4 : 3;
    if (bytes + size > CUT_MESSAGE_BYTES) break;
    bytes += size;
    end += units;
  }
  let total = 0;
  for (let i = 0; i < pieces.length; i++) total += utf8Length(wellFormed(pieces[i]));
  return `${StringPrototypeSlice(head, 0, end)}... (message cut from ${total} bytes)`;
}
