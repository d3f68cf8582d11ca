// A browser project as Vite's templates set it up: moduleResolution
// "bundler" and no customConditions, so TypeScript reads the "import"
// declarations while the bundler picks the "browser" build. Code written
// for both a server and a browser must compile against either.
import argline, { backend, init, parser } from 'argline';
import wasm, { init as initWasm, tokenize } from 'argline/wasm';
import wasmUrl from 'argline/wasm/argline.wasm';
import { assertType, type Equal } from './checks.js';

const config = { options: [{ name: 'command' }], prefixes: ['--'], separators: ['='], quotes: [['"', '"']] } as const;

// Every entry has the same face: parser, backend and init, also as the
// default export; argline/wasm adds tokenize.
assertType<Equal<typeof argline.init, typeof init>>();
assertType<Equal<typeof wasm.init, typeof initWasm>>();
assertType<Equal<typeof wasm.tokenize, typeof tokenize>>();
assertType<Equal<typeof backend, 'native' | 'wasm'>>();
assertType<Equal<typeof wasm.backend, 'wasm'>>();

export async function run(): Promise<string | undefined> {
  await init();
  // Every source a browser can hand it.
  await initWasm(new URL('/argline.wasm', 'https://example.com/'));
  await initWasm('/argline.wasm');
  // The URL a bundler gives for the file it copied.
  await initWasm(wasmUrl);
  await initWasm(fetch('/argline.wasm'));
  await initWasm(await fetch('/argline.wasm'));
  await initWasm(new Uint8Array(8));
  await initWasm(new ArrayBuffer(8));
  await initWasm(await WebAssembly.compile(new Uint8Array(8)));
  // @ts-expect-error a number is no source
  await initWasm(42);
  const tokens: string[] = tokenize('a "b c"', config);
  const values = parser('/x --k=v', config);
  return backend === 'native' ? values.command : tokens[0];
}
