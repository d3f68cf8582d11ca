// The browser build for bundlers that may leave argline.wasm behind: Rollup
// copies no file that `new URL(..., import.meta.url)` names, so the default
// URL finds a page or nothing. A bare init() then takes the module's bytes
// from argline-bytes.mjs, a chunk of its own that is fetched only then; where
// the bundler did copy the file (Vite), the chunk is never loaded.
//
// Example:
//   import { init, parser } from 'argline';
//   await init(); // argline.wasm beside the bundle, or the inlined bytes
import { backend, init as initFrom, parser, tokenize } from './browser.mjs';

export { backend, parser, tokenize };

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; at += 1) bytes[at] = binary.charCodeAt(at);
  return bytes;
}

async function inlinedBytes() {
  const { default: base64 } = await import('./argline-bytes.mjs');
  return decodeBase64(base64);
}

// A source that is given decides, as in browser.mjs; without one, the file
// beside the bundle is tried first, then the inlined bytes.
export function init(source) {
  if (source !== undefined) return initFrom(source);
  // The URL is made inside the promise: where it cannot be made, that too
  // leads to the bytes.
  return Promise.resolve()
    .then(() => initFrom(new URL('./argline.wasm', import.meta.url)))
    .catch(() => initFrom(inlinedBytes()));
}

export default { parser, tokenize, backend, init };
