// The boundary's JavaScript (the reader, the filler, the addon's script and
// the WebAssembly glue) names no global and calls no prototype method
// directly: it takes every built-in from boundary/primordials.mjs, where
// they were captured at load, so that a caller who replaces one later
// changes nothing. The lists are read off the running host's own built-ins,
// so that a method a newer engine adds is covered too.
//
//   npm run lint
const boundaryFiles = ['boundary/**/*.mjs', 'wasm/*.mjs', 'addon/*.mjs'];
// The one module that touches the built-ins; the build step, which runs in
// Node.js at build time, not in a caller's process; and the browser and
// Workers entries, whose own code runs at load and in init(), where a
// caller's fetch, URL, Response or crypto (a polyfill, say) is meant to be
// the one used. Each call they pass to the boundary, and what they do
// during one (make the next instance, or an error of their own) takes its
// built-ins from the primordials too, by hand.
const exempt = ['boundary/primordials.mjs', 'addon/write_parser_script.mjs', 'wasm/browser*.mjs', 'wasm/workerd.mjs'];

// Every global of the host but the three constant values.
const globals = Object.getOwnPropertyNames(globalThis).filter(
  (name) => !['undefined', 'NaN', 'Infinity'].includes(name),
);

const prototypes = [
  Object.prototype,
  Function.prototype,
  Array.prototype,
  String.prototype,
  Number.prototype,
  Boolean.prototype,
  Symbol.prototype,
  BigInt.prototype,
  RegExp.prototype,
  Date.prototype,
  Error.prototype,
  Promise.prototype,
  Map.prototype,
  Set.prototype,
  WeakMap.prototype,
  WeakSet.prototype,
  ArrayBuffer.prototype,
  DataView.prototype,
  Object.getPrototypeOf(Int32Array.prototype),
  TextEncoder.prototype,
  TextDecoder.prototype,
  WebAssembly.Memory.prototype,
  WebAssembly.Instance.prototype,
  WebAssembly.Module.prototype,
];
// Methods and accessors by name. `length` is left out: a string's and an
// array's are their own (a typed array's is read through the primordials),
// as are `get` and `set`, which a property descriptor holds as its own.
const allowed = new Set(['constructor', 'length', 'get', 'set']);
const methods = new Set();
for (const prototype of prototypes) {
  for (const name of Object.getOwnPropertyNames(prototype)) {
    if (allowed.has(name)) continue;
    const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
    if (typeof descriptor.value === 'function' || descriptor.get !== undefined) methods.add(name);
  }
}

export default [
  {
    files: boundaryFiles,
    ignores: exempt,
    languageOptions: { ecmaVersion: 2024, sourceType: 'module' },
    rules: {
      'no-restricted-globals': [
        'error',
        ...globals.map((name) => ({
          name,
          message: `take ${name} from boundary/primordials.mjs, captured at load`,
        })),
      ],
      'no-restricted-properties': [
        'error',
        ...[...methods].sort().map((property) => ({
          property,
          message: `a prototype's ${property} is what a caller made it: use its uncurried form from boundary/primordials.mjs`,
        })),
      ],
    },
  },
];
