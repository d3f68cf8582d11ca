// Starts an instance of the compiled module, the same way on every host:
// its one import is WASI's random_get, which seeds the hash and is served by
// the host's `fillRandom(bytes)`; then the reactor's _initialize. What comes
// back is the instance's exports, which is all the boundary uses of it.
//
// Example:
//   const exports = newInstance(compiled, (bytes) => crypto.getRandomValues(bytes));
//   exports.argline_alloc(64);

import {
  NativeUint8Array,
  WebAssemblyInstancePrototypeGetExports,
  WebAssemblyMemoryPrototypeGetBuffer,
  MathMin,
  PromisePrototypeThen,
  WebAssemblyInstance,
  WebAssemblyInstantiate,
  bytesBetween,
} from '../boundary/primordials.mjs';

// getRandomValues fills at most 65,536 bytes at a time.
const MOST_RANDOM_BYTES = 65536;

function wasiImports(fillRandom, memoryOf) {
  return {
    __proto__: null,
    wasi_snapshot_preview1: {
      __proto__: null,
      random_get(pointer, length) {
        const bytes = new NativeUint8Array(WebAssemblyMemoryPrototypeGetBuffer(memoryOf()), pointer, length);
        for (let at = 0; at < length; at += MOST_RANDOM_BYTES) {
          fillRandom(bytesBetween(bytes, at, MathMin(length, at + MOST_RANDOM_BYTES)));
        }
        return 0;
      },
    },
  };
}

function started(instance) {
  const exports = WebAssemblyInstancePrototypeGetExports(instance);
  exports._initialize();
  return exports;
}

// The exports of an instance made at once, where the host allows it for a module this size.
export function newInstance(compiled, fillRandom) {
  let memory = null;
  const instance = new WebAssemblyInstance(compiled, wasiImports(fillRandom, () => memory));
  memory = WebAssemblyInstancePrototypeGetExports(instance).memory;
  return started(instance);
}

// A promise of the exports of an instance made in the background, for browsers' main
// threads.
export function instantiate(compiled, fillRandom) {
  let memory = null;
  return PromisePrototypeThen(WebAssemblyInstantiate(compiled, wasiImports(fillRandom, () => memory)), (instance) => {
    memory = WebAssemblyInstancePrototypeGetExports(instance).memory;
    return started(instance);
  });
}
