// The built-ins the boundary's JavaScript uses, taken once when this module
// loads, so that a caller who replaces a global or a prototype method later
// changes nothing the boundary does. Prototype methods are uncurried: the
// object they work on is their first argument, as in
// `StringPrototypeSlice(text, 0, 4)`. Nothing else under boundary/, wasm/ or
// the addon's JavaScript names a global or calls a prototype method (the
// lint rule in eslint.config.mjs holds them to it).
//
// Two habits go with it:
// - every descriptor and options bag is written `{ __proto__: null, ... }`,
//   so that an accessor on Object.prototype cannot add to it;
// - lists are made by `newList()` and grown by `append()`: a list with no
//   prototype has no inherited element that a store could meet.
//
// Only where a value is looked up on each use by design (the global `JSON`
// when a value is described) does the boundary read the global object, and
// then through `globalObject`.
//
// Example:
//   import { StringPrototypeSlice, newList, append } from './primordials.mjs';
//   const list = newList();
//   append(list, StringPrototypeSlice('--mode', 2));

const { bind, call } = Function.prototype;

// uncurryThis(String.prototype.slice)(text, 0, 4) is text.slice(0, 4) as the
// engine first defined it.
const uncurryThis = bind.bind(call);

const ReflectLocal = Reflect;
export const ReflectApply = ReflectLocal.apply;
export const ReflectSet = ReflectLocal.set;
export const ReflectGetOwnPropertyDescriptor = ReflectLocal.getOwnPropertyDescriptor;
const ReflectSetPrototypeOf = ReflectLocal.setPrototypeOf;
export const ReflectDefineProperty = ReflectLocal.defineProperty;

export const globalObject = globalThis;
export const ObjectPrototype = Object.prototype;
export const ObjectKeys = Object.keys;
export const ObjectHasOwn = Object.hasOwn;
export const ArrayIsArray = Array.isArray;

export const NativeError = Error;
export const NativeRangeError = RangeError;
export const NativeString = String;
export const NativeObject = Object;
// V8 and JavaScriptCore; other engines keep the boundary's frames in a stack.
export const ErrorCaptureStackTrace =
  typeof Error.captureStackTrace === 'function' ? Error.captureStackTrace : undefined;
// `value instanceof C` reads C's own Symbol.hasInstance, which a caller can
// add; this one reads only `C.prototype`, which no caller can change for a
// built-in constructor.
export const FunctionPrototypeSymbolHasInstance = uncurryThis(Function.prototype[Symbol.hasInstance]);

export const PromisePrototypeThen = uncurryThis(Promise.prototype.then);

// The tag of a value as Object.prototype.toString makes it; Error.isError,
// where the host has it (ES2026), tells real Error objects apart better.
export const ObjectPrototypeToString = uncurryThis(Object.prototype.toString);
export const ErrorIsError = typeof Error.isError === 'function' ? Error.isError : undefined;

export const MathMin = Math.min;
export const MathMax = Math.max;

export const StringFromCharCode = String.fromCharCode;
export const StringPrototypeCharCodeAt = uncurryThis(String.prototype.charCodeAt);
export const StringPrototypeSlice = uncurryThis(String.prototype.slice);
export const StringPrototypeSubstring = uncurryThis(String.prototype.substring);
// ES2024; where a host lacks them the boundary walks the code units itself.
export const StringPrototypeIsWellFormed =
  typeof String.prototype.isWellFormed === 'function' ? uncurryThis(String.prototype.isWellFormed) : undefined;
export const StringPrototypeToWellFormed =
  typeof String.prototype.toWellFormed === 'function' ? uncurryThis(String.prototype.toWellFormed) : undefined;

export const NativeInt32Array = Int32Array;
export const NativeUint8Array = Uint8Array;
const TypedArrayPrototype = Object.getPrototypeOf(Int32Array.prototype);
export const TypedArrayPrototypeGetLength = uncurryThis(
  Reflect.getOwnPropertyDescriptor(TypedArrayPrototype, 'length').get,
);
const TypedArrayPrototypeGetByteOffset = uncurryThis(
  Reflect.getOwnPropertyDescriptor(TypedArrayPrototype, 'byteOffset').get,
);
const TypedArrayPrototypeGetBuffer = uncurryThis(
  Reflect.getOwnPropertyDescriptor(TypedArrayPrototype, 'buffer').get,
);
export const TypedArrayPrototypeSet = uncurryThis(TypedArrayPrototype.set);

// Hosts without them (an older jsdom, some embedded engines) get the
// boundary's own UTF-8 code instead.
const TextEncoderLocal = typeof TextEncoder === 'function' ? TextEncoder : undefined;
const TextDecoderLocal = typeof TextDecoder === 'function' ? TextDecoder : undefined;
export const NativeTextEncoder = TextEncoderLocal;
export const NativeTextDecoder = TextDecoderLocal;
export const TextEncoderPrototypeEncodeInto =
  TextEncoderLocal === undefined ? undefined : uncurryThis(TextEncoderLocal.prototype.encodeInto);
export const TextDecoderPrototypeDecode =
  TextDecoderLocal === undefined ? undefined : uncurryThis(TextDecoderLocal.prototype.decode);

const WebAssemblyLocal = typeof WebAssembly === 'object' ? WebAssembly : undefined;
export const WebAssemblyRuntimeError = WebAssemblyLocal?.RuntimeError;
export const WebAssemblyInstance = WebAssemblyLocal?.Instance;
export const WebAssemblyInstantiate = WebAssemblyLocal?.instantiate;
export const WebAssemblyInstancePrototypeGetExports =
  WebAssemblyLocal === undefined
    ? undefined
    : uncurryThis(Reflect.getOwnPropertyDescriptor(WebAssemblyLocal.Instance.prototype, 'exports').get);
export const WebAssemblyMemoryPrototypeGetBuffer =
  WebAssemblyLocal === undefined
    ? undefined
    : uncurryThis(Reflect.getOwnPropertyDescriptor(WebAssemblyLocal.Memory.prototype, 'buffer').get);
// Node.js, Bun and Deno count UTF-8 bytes without making them.
const BufferLocal = globalThis.Buffer;
export const BufferByteLength = typeof BufferLocal?.byteLength === 'function' ? BufferLocal.byteLength : undefined;

// Bytes [start, end) of a Uint8Array, as a new view of the same memory.
// (%TypedArray%.prototype.subarray would make it through the array's
// `constructor` and its Symbol.species, which a caller can replace.)
export function bytesBetween(bytes, start, end) {
  return new NativeUint8Array(
    TypedArrayPrototypeGetBuffer(bytes),
    TypedArrayPrototypeGetByteOffset(bytes) + start,
    end - start,
  );
}

// A list of the boundary's own: an array without a prototype, so that
// neither a store past its end nor a read of a hole meets an element that a
// caller put on Array.prototype or Object.prototype. Engines store into such
// an array as fast as into any other.
export function newList() {
  const list = [];
  ReflectSetPrototypeOf(list, null);
  return list;
}

// Appends `value` to a list made by newList().
export function append(list, value) {
  list[list.length] = value;
}

const ArrayPrototype = Array.prototype;

// A list made by newList(), as a plain array for a caller: given back its
// prototype once it is filled.
export function listAsArray(list) {
  ReflectSetPrototypeOf(list, ArrayPrototype);
  return list;
}
