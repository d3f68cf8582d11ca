// A Cloudflare Worker: moduleResolution "bundler" with the workerd
// condition, as wrangler resolves. The .wasm import is the compiled module,
// and every entry is the WebAssembly build.
import argline, { backend, init, tokenize } from 'argline';
import wasm from 'argline/wasm';
import wasmModule from 'argline/wasm/argline.wasm';
import { assertType, type Equal } from './checks.js';

assertType<Equal<typeof wasmModule, WebAssembly.Module>>();
assertType<Equal<typeof backend, 'wasm'>>();
assertType<Equal<typeof argline.tokenize, typeof tokenize>>();
assertType<Equal<typeof wasm.init, typeof init>>();

export async function run(): Promise<string[]> {
  await init();
  await init(wasmModule);
  return tokenize('a "b c"', { options: [], prefixes: [], separators: [], quotes: [['"', '"']] });
}
