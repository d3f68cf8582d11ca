// The one reader of a call's input, shared by the native and WebAssembly
// builds: the text, then the configuration in a fixed order with the host's
// ordinary reads (getters run, the first failure ends the read), with the
// errors a caller sees. What it reads becomes the configuration's packed
// form, for one crossing into the parse:
//   packed  every text of the configuration in read order (option names,
//           prefixes, separators, then each quotes entry's texts), each
//           followed by U+0000, so that a lone surrogate at the end of one
//           text never pairs with the start of the next;
//   shape   an Int32Array: shape[0] is the number of its words in use, then
//           the option count and each name's length, the prefix count and
//           lengths, the separator count and lengths, the quotes entry count
//           and, per entry, its text count and lengths. Lengths count UTF-16
//           code units, which the packed string's UTF-8 form gives back.
// A read is compared with the previous one as it goes: a call whose texts
// are all `===` the previous call's, in the same shape, gets the previous
// packed form again, which the parse has seen before, and the arrays it
// found last need no check again.
//
// No host API is used here: what differs between hosts (telling arrays,
// Proxies and Error objects apart, the longest string) comes in through
// `host`, and this file runs as an ES module (the WebAssembly build) or
// inside the native module's own script.
//
// Example:
//   const { withInput } = createReader({ isArray, isNativeError, maxStringLength, entryOf });
//   withInput('--env=prod', config, (text, packed, shape, names) => ...);

// Taken once, so that a caller replacing these globals later cannot change
// how errors are made, values described or strings converted. `JSON` is the
// one looked up on every use, on the global object of the moment's `JSON`.
const NativeError = Error;
// V8 and JavaScriptCore; other engines keep the reader's frames in a stack.
const captureStackTrace =
  typeof Error.captureStackTrace === 'function' ? Error.captureStackTrace : undefined;
const NativeString = String;
const NativeObject = Object;
const { apply, defineProperty, set } = Reflect;
const { keys } = Object;
const globalObject = globalThis;
const NativeInt32Array = Int32Array;
const NativeRangeError = RangeError;
const hasToWellFormed = typeof String.prototype.toWellFormed === 'function';
const toWellFormed = String.prototype.toWellFormed;
const isWellFormed = String.prototype.isWellFormed;
// Node.js, Bun and Deno count UTF-8 bytes without making them.
const bufferByteLength =
  typeof globalThis.Buffer?.byteLength === 'function' ? globalThis.Buffer.byteLength : null;

// The reader's own lists are plain arrays that grow only through append()
// and are read only below their length: an accessor a caller put on
// Array.prototype (which the holes of the caller's arrays read through)
// never meets them. (An array whose prototype chain ends at once would be
// as safe, but the engines read and write its elements far more slowly.)

// Appends `value` as an own element, whatever Array.prototype holds.
function append(list, value) {
  defineProperty(list, list.length, { value, writable: true, enumerable: true, configurable: true });
}

// A failure of the call, in the making: a Node-API status name, a message
// that gains suffixes on its way out, and the value that JavaScript code threw
// while a value was being described, if any. The message is kept in pieces
// until it is thrown: a description may quote a string as long as the
// engine's longest, and the whole message may then be longer than that.
export class CallError {
  // Own fields from the start: a read-only `code` that a caller put on
  // Object.prototype cannot stop the constructor.
  code;
  pieces;
  caught;
  hasCaught;

  constructor(code, message, caught = undefined, hasCaught = false) {
    this.code = code;
    if (typeof message === 'string') {
      this.pieces = [];
      append(this.pieces, message);
    } else {
      this.pieces = message;
    }
    this.caught = caught;
    this.hasCaught = hasCaught;
  }

  withSuffix(suffix) {
    append(this.pieces, suffix);
    return this;
  }

  // The message as thrown: whole, or, when the engine cannot hold it, its
  // first 1024 bytes (cut back to a character) and its length. Messages are
  // UTF-8 text to the engine, which takes one only up to its longest string
  // in bytes, so a message of more bytes than that is cut too.
  message(maxStringLength) {
    let text;
    try {
      text = wellFormed(joined(this.pieces));
    } catch (error) {
      if (!(error instanceof NativeRangeError)) throw error;
      return cutMessage(this.pieces);
    }
    // At most three bytes a code unit: only a long message needs counting.
    if (text.length * 3 > maxStringLength && utf8Length(text) > maxStringLength) {
      return cutMessage(this.pieces);
    }
    return text;
  }
}

function joined(pieces) {
  let text = '';
  for (let i = 0; i < pieces.length; i++) text += pieces[i];
  return text;
}

const CUT_MESSAGE_BYTES = 1024;

// Text reaches the parse as UTF-8, in which a lone surrogate has become
// U+FFFD; messages and keys made from it follow.
const loneSurrogates = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
export function wellFormed(text) {
  if (hasToWellFormed) return apply(isWellFormed, text, []) ? text : apply(toWellFormed, text, []);
  return text.replace(loneSurrogates, '\uFFFD');
}

// UTF-8 bytes of a well-formed text.
function utf8Length(text) {
  if (bufferByteLength !== null) return apply(bufferByteLength, undefined, [text, 'utf8']);
  let bytes = text.length;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit >= 0xd800 && unit <= 0xdbff) {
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
    head += pieces[i].slice(0, CUT_MESSAGE_BYTES);
  }
  head = wellFormed(head);
  let bytes = 0;
  let end = 0;
  while (end < head.length) {
    const unit = head.charCodeAt(end);
    const units = unit >= 0xd800 && unit <= 0xdbff ? 2 : 1;
    const size = unit < 0x80 ? 1 : unit < 0x800 ? 2 : units === 2 ? 4 : 3;
    if (bytes + size > CUT_MESSAGE_BYTES) break;
    bytes += size;
    end += units;
  }
  let total = 0;
  for (let i = 0; i < pieces.length; i++) total += utf8Length(wellFormed(pieces[i]));
  return `${head.slice(0, end)}... (message cut from ${total} bytes)`;
}

const FAILED_DESCRIPTION = 'Failed to describe a value that is not a string';

function missingField(name) {
  return new CallError('InvalidArg', `Missing field \`${name}\``);
}

// The type name of a value as Node-API's typeof reports it. A BigInt has a
// type of its own there, which is named "Unknown".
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
    : NativeObject(value)[name];
}

// Whether a value is read as it is, not through a wrapper made for the read.
const isObject = (value) =>
  typeof value === 'object' ? value !== null : typeof value === 'function';

// The reads of the configuration's fields: the usual case, an object, as a
// named property load each, which the JIT keeps to the shape the caller's
// objects have; anything else as Node-API reads it.
const readOptionsField = (config) => (isObject(config) ? config.options : getNamed(config, 'options'));
const readPrefixesField = (config) => (isObject(config) ? config.prefixes : getNamed(config, 'prefixes'));
const readSeparatorsField = (config) =>
  isObject(config) ? config.separators : getNamed(config, 'separators');
const readQuotesField = (config) => (isObject(config) ? config.quotes : getNamed(config, 'quotes'));
const readNameField = (element) => (isObject(element) ? element.name : getNamed(element, 'name'));

// A configuration as it crosses: what the read found, in read order (the
// list counts: options, prefixes, separators, quotes, then each quotes
// entry's; and the texts), the packed string and shape made of them, and
// the option names as the result's keys (well-formed, then "__text"). Never
// changed once made.
class PackedInput {
  constructor(counts, countCount, texts, textCount) {
    this.counts = copyOf(counts, countCount);
    this.texts = copyOf(texts, textCount);
    this.countCount = countCount;
    this.textCount = textCount;
    let packed = '';
    for (let i = 0; i < textCount; i++) {
      packed += texts[i];
      packed += '\0';
    }
    this.packed = packed;
    // The shape: each list's count, then its texts' lengths, in read order.
    const shape = new NativeInt32Array(1 + countCount + textCount);
    let at = 1;
    let text = 0;
    const list = (count) => {
      shape[at++] = count;
      for (let i = 0; i < count; i++) shape[at++] = texts[text++].length;
    };
    for (let i = 0; i < 3; i++) list(counts[i]);
    shape[at++] = counts[3];
    for (let i = 4; i < countCount; i++) list(counts[i]);
    shape[0] = at;
    this.shape = shape;
    this.names = [];
    for (let i = 0; i < counts[0]; i++) append(this.names, wellFormed(texts[i]));
    append(this.names, '__text');
  }
}

function copyOf(list, count) {
  const copy = [];
  for (let i = 0; i < count; i++) append(copy, list[i]);
  return copy;
}

const NO_INPUT = new PackedInput([0, 0, 0, 0], 4, [], 0);

// Where one read puts what it finds. While everything so far equals what
// the configuration read last (`base`) holds at the same place, nothing is
// stored, and a read that ends so gives that configuration again. Counts
// and texts are kept apart, so that each comparison is of one kind. One
// writer is kept for the calls of a host; a call that starts while another
// is reading (a getter that calls parser) gets one of its own.
class InputWriter {
  base = NO_INPUT;
  same = true;
  counts = [];
  countCount = 0;
  texts = [];
  textCount = 0;
  // The lists read, in read order, each one found to be an array, and those
  // the read before found.
  arrays = [];
  arrayCount = 0;
  knownArrays = [];
  knownCount = 0;

  reset(base, knownArrays, knownCount) {
    this.base = base;
    this.same = true;
    this.countCount = 0;
    this.textCount = 0;
    this.arrayCount = 0;
    this.knownArrays = knownArrays;
    this.knownCount = knownCount;
    return this;
  }

  // Whether `list` is the array found at this place before: an array stays
  // an array, so it needs no check again.
  isKnownArray(list) {
    return this.arrayCount < this.knownCount && this.knownArrays[this.arrayCount] === list;
  }

  array(list) {
    store(this.arrays, this.arrayCount++, list);
  }

  count(count) {
    if (this.same) {
      if (this.countCount < this.base.countCount && count === this.base.counts[this.countCount]) {
        this.countCount++;
        return;
      }
      this.differ();
    }
    store(this.counts, this.countCount++, count);
  }

  text(text) {
    if (this.same) {
      if (this.textCount < this.base.textCount && text === this.base.texts[this.textCount]) {
        this.textCount++;
        return;
      }
      this.differ();
    }
    store(this.texts, this.textCount++, text);
  }

  // From here on the read is stored; what it found so far is the base's.
  differ() {
    this.same = false;
    for (let i = 0; i < this.countCount; i++) store(this.counts, i, this.base.counts[i]);
    for (let i = 0; i < this.textCount; i++) store(this.texts, i, this.base.texts[i]);
  }

  result() {
    const base = this.base;
    if (this.same && this.countCount === base.countCount && this.textCount === base.textCount) {
      return base;
    }
    if (this.same) this.differ();
    return new PackedInput(this.counts, this.countCount, this.texts, this.textCount);
  }
}

function store(list, index, item) {
  if (index === list.length) append(list, item);
  else list[index] = item;
}

export function createReader(host) {
  const isArray = host.isArray;
  const isNativeError = host.isNativeError;
  const maxStringLength = host.maxStringLength;
  // The function the caller called, whose frame and those above it (the
  // reader's own) an error's stack leaves out.
  const entryOf = host.entryOf;

  // JavaScript code run while a value was being described threw: the
  // thrown value travels with the error, its string form as the message.
  // When even that conversion throws, the new exception reaches the caller.
  function caughtError(thrown) {
    return new CallError('GenericFailure', `${thrown}`, thrown, true);
  }

  // A call made while describing a value: what it throws is caught, as an
  // exception left pending by a host call is taken off the environment.
  function describing(body, argument) {
    try {
      return body(argument);
    } catch (thrown) {
      throw caughtError(thrown);
    }
  }

  function describedString(value) {
    if (typeof value !== 'string') throw new CallError('StringExpected', FAILED_DESCRIPTION);
    return value;
  }

  const readJson = () => getNamed(globalObject, 'JSON');
  const readStringify = (json) => getNamed(json, 'stringify');

  function jsonText(value) {
    const json = describing(readJson);
    const stringify = describing(readStringify, json);
    if (typeof stringify !== 'function') throw new CallError('InvalidArg', FAILED_DESCRIPTION);
    return describedString(describing(() => apply(stringify, json, [value])));
  }

  function functionName(fn) {
    const name = describedString(describing(() => fn.name));
    return name === '' ? 'anonymous' : name;
  }

  function describe(value) {
    const type = typeName(value);
    const pieces = [];
    append(pieces, 'Failed to convert value `');
    switch (type) {
      case 'Boolean':
      case 'Number':
        append(pieces, `${type} ${NativeString(value)} `);
        break;
      case 'Object':
        append(pieces, 'Object ');
        append(pieces, jsonText(value));
        break;
      case 'Function':
        append(pieces, 'function ');
        append(pieces, functionName(value));
        append(pieces, '(..) ');
        break;
      default:
        append(pieces, type);
    }
    append(pieces, '` into a string');
    return pieces;
  }

  function readText(value) {
    if (typeof value === 'string') return value;
    throw new CallError('StringExpected', describe(value));
  }

  // Lists as Node-API tells them: a Proxy is no array, even of an array, and
  // neither is a revoked one (the host's check says so). The lists the last
  // read found are known to be arrays: a configuration passed again is read
  // without asking. Only arrays ever become known.
  let knownArrays = [];
  let knownCount = 0;
  function listLength(value, writer) {
    if (!writer.isKnownArray(value)) {
      if (typeof value !== 'object' || value === null || !isArray(value)) {
        throw new CallError('InvalidArg', 'Given napi value is not an array');
      }
    }
    writer.array(value);
    return value.length;
  }

  function readTextList(value, writer) {
    const length = listLength(value, writer);
    writer.count(length);
    for (let index = 0; index < length; index++) writer.text(readText(value[index]));
  }

  function readQuotes(value, writer) {
    const length = listLength(value, writer);
    writer.count(length);
    for (let index = 0; index < length; index++) readTextList(value[index], writer);
  }

  function readOptionName(element) {
    const name = readNameField(element);
    if (name === undefined) throw missingField('name');
    try {
      return readText(name);
    } catch (error) {
      if (error instanceof CallError) error.withSuffix(' on OptionConfig.name');
      throw error;
    }
  }

  function readOptions(value, writer) {
    const length = listLength(value, writer);
    writer.count(length);
    for (let index = 0; index < length; index++) writer.text(readOptionName(value[index]));
  }

  function readConfigField(config, name, readField, read, writer) {
    const value = readField(config);
    if (value === undefined) throw missingField(name);
    try {
      read(value, writer);
    } catch (error) {
      if (error instanceof CallError) error.withSuffix(` on ParserConfig.${name}`);
      throw error;
    }
  }

  function readParserConfig(config, writer) {
    readConfigField(config, 'options', readOptionsField, readOptions, writer);
    readConfigField(config, 'prefixes', readPrefixesField, readTextList, writer);
    readConfigField(config, 'separators', readSeparatorsField, readTextList, writer);
    readConfigField(config, 'quotes', readQuotesField, readQuotes, writer);
  }

  // The thrown form of a CallError. `code` is set by plain assignment,
  // strict mode or not: a setter on the prototype runs, a read-only
  // inherited `code` leaves it unset.
  function reported(error) {
    if (error.hasCaught && isNativeError(error.caught)) return error.caught;
    const thrown = new NativeError(error.message(maxStringLength));
    const entry = entryOf?.();
    if (captureStackTrace !== undefined && typeof entry === 'function') captureStackTrace(thrown, entry);
    set(thrown, 'code', error.code);
    return thrown;
  }

  function fail(code, message) {
    return reported(new CallError(code, message));
  }

  const sharedWriter = new InputWriter();
  let reading = false;
  let last = NO_INPUT;

  // Reads the text and the configuration, then runs `body` with the text,
  // the packed configuration, its shape and the option names as keys. A
  // failure of the reader's own becomes its thrown error; anything else
  // (what a getter threw, the host's own TypeError) reaches the caller
  // unchanged.
  function withInput(text, config, body) {
    const nested = reading;
    const writer = (nested ? new InputWriter() : sharedWriter).reset(last, knownArrays, knownCount);
    reading = true;
    let checked;
    try {
      checked = readText(text);
      readParserConfig(config, writer);
    } catch (error) {
      throw error instanceof CallError ? reported(error) : error;
    } finally {
      reading = nested;
    }
    const input = writer.result();
    last = input;
    // The writer's arrays become the known ones, and it keeps the list known
    // before as room for its next read.
    const before = knownArrays;
    knownArrays = writer.arrays;
    knownCount = writer.arrayCount;
    writer.arrays = before;
    return body(checked, input.packed, input.shape, input.names);
  }

  return { withInput, fail };
}
