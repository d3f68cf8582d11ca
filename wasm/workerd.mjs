// The browser build for Cloudflare Workers, whose bundler (wrangler) gives
// an imported .wasm file as a compiled WebAssembly.Module, and whose runtime
// compiles no WebAssembly from bytes or fetches: a bare init() starts the
// module imported here, and init(module) the one it is given.
//
// Example:
//   import { init, parser } from 'argline';
//   await init();
import module from './argline.wasm';
import { backend, init as initFrom, parser, tokenize } from './browser.mjs';

export { backend, parser, tokenize };

export function init(source) {
  return initFrom(source ?? module);
}

export default { parser, tokenize, backend, init };
