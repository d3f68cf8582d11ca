// The result object of a call, filled from what the parse sent back in one
// crossing: the keys and values as pieces of one or a few strings, and an
// Int32Array of words that cut them apart, shared by the native and
// WebAssembly builds.
//
// Words:
//   [0] the number of entries to set, n
//   [1] what ends the call after them: NO_FAILURE, KEY_HOLDS_NUL (with [2]
//       the byte offset of the NUL in the key), VALUE_TOO_LONG, or
//       KEY_FAILED (with its message as the last string)
//   [2] that failure's number
//   [3] how many keys are given slots among the known keys, r
//   [4] the first of those slots
//   [5] the configuration's id in the parse's cache, 0 for none (CONFIG_ID_WORD)
//   then those r keys, in slot order, each as a piece's end or as TEXT_KEYS
//   less its start and then its end (see below), and then per entry, in
//   the map's order, its key and then its value:
//     key    ~i (negative) for the reader's i-th key name (the option names,
//            then "__text"); KNOWN_KEYS - slot for a known key;
//            TEXT_KEYS - start, then its end, for a key that stands from
//            start to end in the text of the call; else where its piece ends
//     value  TEXT_VALUES - start, then its end, for a value that stands in
//            the text; TRUE_VALUE for "true"; OWN_STRING for a long value
//            that came as a string of its own, the next of `owns`; else
//            where its piece ends
// A piece starts where the one before it ended; an end of NEW_CHUNK or more
// says that its piece starts at 0 in the next string, at NEW_CHUNK less.
// Ends and places in the text count UTF-16 code units.
//
// Example:
//   fill('modeprodx', Int32Array.of(2, 0, 0, 0, 0, 0, 4, 8, ~0, 9), ['file', '__text'])
//   // { mode: 'prod', file: 'x' }
//   fill('', Int32Array.of(1, 0, 0, 1, 0, 0, TEXT_KEYS - 2, 6, KNOWN_KEYS - 0, TEXT_VALUES - 7, 11),
//        ['__text'], undefined, '--mode=prod')
//   // { mode: 'prod' }, and "mode" is known key 0 from now on

export const NO_FAILURE = 0;
export const KEY_HOLDS_NUL = 1;
export const VALUE_TOO_LONG = 2;
export const KEY_FAILED = 3;
export const HEADER_WORDS = 6;
export const CONFIG_ID_WORD = 5;
export const NEW_CHUNK = 0x40000000;
export const OWN_STRING = -1;
export const TRUE_VALUE = -2;
// The string TRUE_VALUE stands for, the value of every flag.
export const TRUE_TEXT = 'true';
export const TEXT_VALUES = -3;
export const TEXT_KEYS = -1073741825;
export const KNOWN_KEYS = -536870913;

import {
  newList,
  ObjectHasOwn,
  ObjectPrototype,
  ReflectDefineProperty,
  ReflectGetOwnPropertyDescriptor,
  StringPrototypeSlice,
} from './primordials.mjs';

// Plain assignment, as a native property set makes it: a setter on
// Object.prototype runs, `__proto__` meets its setter, and what a setter
// throws reaches the caller as it is. A name that Object.prototype holds
// read-only or as a getter alone is skipped without a word, as a sloppy
// assignment skips it. Hosts that can give a sloppy function pass one in
// (`result[key] = value` in sloppy code); this strict one tells the skipped
// names before it assigns, since a setter may make its own name read-only
// and then throw, and that look-up costs more. The result's only prototype
// is Object.prototype, whose own prototype is fixed at null.
function strictAssign(result, key, value) {
  if (key in ObjectPrototype) {
    const inherited = ReflectGetOwnPropertyDescriptor(ObjectPrototype, key);
    // The descriptor's fields are read as its own: an accessor's has `get`
    // and `set`, a data property's `writable`.
    if (inherited !== undefined && (ObjectHasOwn(inherited, 'get') ? inherited.set === undefined : !inherited.writable)) return;
  }
  result[key] = value;
}

// The result's maker. What it makes is a plain object: its prototype is
// Object.prototype, its constructor Object, and a host names it Object. V8
// gives the objects of such a function room for ten properties in the
// object itself, where `{}` has four, and moves an object whose properties
// are set by computed keys to a slow dictionary once it holds a dozen or
// so outside itself: a result of up to 25 keys stays fast (19 from `{}`).
// V8 keeps that room only as far as the first seven objects used it, so
// eight are made at load with ten properties each, defined rather than set,
// so that no setter of the caller's on Object.prototype runs. The bench's
// floor makes its objects with it too.
export const PlainObject = function Object() {};
PlainObject.prototype = ObjectPrototype;
const PLAIN_OBJECT_ROOM = 10;
const OBJECTS_THAT_KEEP_ROOM = 8;
for (let made = 0; made < OBJECTS_THAT_KEEP_ROOM; made++) {
  const object = new PlainObject();
  for (let i = 0; i < PLAIN_OBJECT_ROOM; i++) {
    const field = { __proto__: null, value: i, writable: true, enumerable: true, configurable: true };
    ReflectDefineProperty(object, `room${i}`, field);
  }
}

// How a call's result uses the known keys, which the call says to the
// native side: it may use and give slots; it may after every slot is
// forgotten; or it uses none (a call made while another's result is
// filled, whose slots must stay as that result needs them).
export const KEYS_IN_USE = 0;
export const KEYS_FORGOTTEN = 1;
export const KEYS_UNUSED = 2;

// The keys the native side knows this filler holds, by slot. `inStep` is
// false from the moment a call is made until its result's new keys are
// taken: a call that fails in between (the stack running out, say) may have
// given slots that were never taken, and the next call then has the native
// side forget every slot.
// A class, not a literal with a null prototype: V8 keeps such a literal's
// properties in a dictionary, which every call would then look up. Its own
// fields are defined, not set, and read as its own, so nothing on
// Object.prototype ever meets them.
class KnownKeys {
  slots = newList();
  inStep = true;
}

export function createKnownKeys() {
  return new KnownKeys();
}

// `fail(code, message)` makes the error a call throws; `sloppyAssign`, when
// given, sets one property as sloppy code does; `known`, from
// createKnownKeys, is where the known keys are held.
export function createFiller(fail, sloppyAssign = undefined, known = createKnownKeys()) {
  const assign = sloppyAssign ?? strictAssign;
  const knownKeys = known.slots;

  function failure(words, last) {
    switch (words[1]) {
      case KEY_HOLDS_NUL:
        return fail('GenericFailure', `nul byte found in provided data at position: ${words[2]}`);
      case VALUE_TOO_LONG:
        return fail('GenericFailure', 'Failed to convert the value text into a JavaScript string');
      default:
        return fail('GenericFailure', last);
    }
  }

  // `strings` is the one string, or a list of them; `owns` the long values'
  // strings, or undefined when there are none; `source` the text of the call.
  return function fill(strings, words, names, owns, source) {
    const result = new PlainObject();
    const count = words[0];
    const list = typeof strings === 'string' ? null : strings;
    let next = 1;
    let text = list === null ? strings : list[0];
    let at = 0;
    let nextOwn = 0;
    let w = HEADER_WORDS;
    // The new known keys come first, before any property is set: no code of
    // the caller runs until they are all held.
    for (let slot = words[4], last = slot + words[3]; slot < last; slot++) {
      let end = words[w++];
      if (end >= 0) {
        if (end >= NEW_CHUNK) {
          text = list[next++];
          at = 0;
          end -= NEW_CHUNK;
        }
        knownKeys[slot] = StringPrototypeSlice(text, at, end);
        at = end;
      } else {
        knownKeys[slot] = StringPrototypeSlice(source, TEXT_KEYS - end, words[w++]);
      }
    }
    known.inStep = true;
    for (let i = 0; i < count; i++) {
      let end = words[w++];
      let key;
      if (end >= 0) {
        if (end >= NEW_CHUNK) {
          text = list[next++];
          at = 0;
          end -= NEW_CHUNK;
        }
        key = StringPrototypeSlice(text, at, end);
        at = end;
      } else if (end > KNOWN_KEYS) {
        key = names[~end];
      } else if (end > TEXT_KEYS) {
        key = knownKeys[KNOWN_KEYS - end];
      } else {
        key = StringPrototypeSlice(source, TEXT_KEYS - end, words[w++]);
      }
      end = words[w++];
      let value;
      if (end >= 0) {
        if (end >= NEW_CHUNK) {
          text = list[next++];
          at = 0;
          end -= NEW_CHUNK;
        }
        value = StringPrototypeSlice(text, at, end);
        at = end;
      } else if (end <= TEXT_VALUES) {
        value = StringPrototypeSlice(source, TEXT_VALUES - end, words[w++]);
      } else if (end === TRUE_VALUE) {
        value = TRUE_TEXT;
      } else {
        value = owns[nextOwn++];
      }
      assign(result, key, value);
    }
    if (words[1] !== NO_FAILURE) throw failure(words, list === null ? strings : list[list.length - 1]);
    return result;
  };
}
