// The one reader of a call's input, shared by the native and WebAssembly
// builds: the text, then the configuration in a fixed order with the host's
// ordinary reads (getters run, the first failure ends the read), with the
// errors a caller sees. What it reads becomes the configuration's packed
// form (packed_input.mjs), for one crossing into the parse. A read is
// compared as it goes with the configuration that the same object gave last
// (or, for an object not seen lately, with the one read last): a call whose
// texts are all `===` those, in the same shape, gets that packed form again,
// which the parse has seen before, and the arrays found there before need
// no check again.
//
// No host API is used here: what differs between hosts (telling arrays,
// Proxies and Error objects apart, the longest string) comes in through
// `host`, and built-ins come from primordials.mjs.
//
// Example:
//   const { withInput } = createReader({ isArray, isNativeError, maxStringLength, entryOf });
//   withInput('--env=prod', config, (text, packed, shape, names, input) => ...);

import {
  ArrayIsArray,
  ErrorCaptureStackTrace,
  NativeError,
  NativeObject,
  NativeString,
  ObjectKeys,
  ReflectApply,
  ReflectSet,
  append,
  globalObject,
  newList,
} from './primordials.mjs';
import { CallError } from './call_error.mjs';
import { InputWriter, PackedInput } from './packed_input.mjs';
import { RecentConfigs } from './recent_configs.mjs';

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
  if (value === undefined || value === null) ObjectKeys(value); // throws the host's TypeError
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

// Arrays as Node-API tells them, given the host's own Proxy check: a Proxy
// is no array, even of an array, and neither is a revoked one. Where the
// host cannot tell Proxies (browsers), Array.isArray answers for them, and
// a revoked Proxy, which makes it throw, is none.
export function nodeApiIsArray(isProxy) {
  if (typeof isProxy === 'function') return (value) => !isProxy(value) && ArrayIsArray(value);
  return (value) => {
    try {
      return ArrayIsArray(value);
    } catch {
      return false;
    }
  };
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
    return describedString(describing(() => ReflectApply(stringify, json, [value])));
  }

  function functionName(fn) {
    const name = describedString(describing(() => fn.name));
    return name === '' ? 'anonymous' : name;
  }

  function describe(value) {
    const type = typeName(value);
    const pieces = newList();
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
  // neither is a revoked one (the host's check says so). The lists a read
  // of the same configuration found before are known to be arrays: a
  // configuration passed again is read without asking. Only arrays ever
  // become known.
  function listLength(value, writer) {
    const known = writer.isKnownArray(value);
    if (!known) {
      if (typeof value !== 'object' || value === null || !isArray(value)) {
        throw new CallError('InvalidArg', 'Given napi value is not an array');
      }
    }
    writer.array(value, known);
    return value.length;
  }

  // A read that already differs from its base (always, the first time a
  // process reads) reads every element as it is: the runs that compare
  // are then not even compiled.
  function readTextList(value, writer) {
    const length = listLength(value, writer);
    writer.count(length);
    let index = 0;
    if (writer.same) {
      index = writer.matchTexts(value, length);
      if (index < length) writer.text(readText(writer.takeUnmatched()));
      index++;
    }
    for (; index < length; index++) writer.text(readText(value[index]));
  }

  function readQuotes(value, writer) {
    const length = listLength(value, writer);
    writer.count(length);
    if (!writer.same) {
      for (let index = 0; index < length; index++) readTextList(value[index], writer);
      return;
    }
    let index = writer.matchQuotes(value, length);
    if (index === length) return;
    // The entry the run stopped in, read as far as the run read it.
    const entry = writer.takeUnmatchedEntry();
    const at = writer.unmatchedAt;
    if (at < 0) {
      readTextList(entry, writer);
    } else {
      const count = writer.unmatchedLength;
      writer.text(readText(writer.takeUnmatched()));
      for (let k = at + 1; k < count; k++) writer.text(readText(entry[k]));
    }
    for (index++; index < length; index++) readTextList(value[index], writer);
  }

  function readOptionName(element) {
    const name = readNameField(element);
    if (name === undefined) throw missingField('name');
    try {
      return readText(name);
    } catch (error) {
      if (CallError.is(error)) error.withSuffix(' on OptionConfig.name');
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
      if (CallError.is(error)) error.withSuffix(` on ParserConfig.${name}`);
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
    if (ErrorCaptureStackTrace !== undefined && typeof entry === 'function') ErrorCaptureStackTrace(thrown, entry);
    ReflectSet(thrown, 'code', error.code);
    return thrown;
  }

  function fail(code, message) {
    return reported(new CallError(code, message));
  }

  const sharedWriter = new InputWriter();
  const recent = new RecentConfigs();
  let reading = false;

  // Reads the text and the configuration, then runs `body` with the text,
  // the packed configuration, its shape, the option names as keys and the
  // PackedInput they belong to. A
  // failure of the reader's own becomes its thrown error; anything else
  // (what a getter threw, the host's own TypeError) reaches the caller
  // unchanged. A call that starts while another is reading (a getter that
  // calls parser) gets a writer of its own.
  function withInput(text, config, body) {
    const nested = reading;
    const slot = recent.slotOf(config);
    const base = recent.inputOf(slot);
    const writer = (nested ? new InputWriter() : sharedWriter).reset(
      base,
      recent.knownArraysOf(slot),
      recent.knownCountOf(slot),
    );
    reading = true;
    let checked;
    try {
      checked = readText(text);
      readParserConfig(config, writer);
    } catch (error) {
      throw CallError.is(error) ? reported(error) : error;
    } finally {
      reading = nested;
    }
    let input = base;
    if (!writer.foundBase()) {
      const found = writer.stored();
      input = recent.findEqual(found) ?? new PackedInput(found.counts, found.countCount, found.texts, found.textCount);
    }
    recent.remember(config, input, writer, slot);
    return body(checked, input.packed, input.shape, input.names, input);
  }

  return { withInput, fail };
}
