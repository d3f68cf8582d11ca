// Declarations for `import wasmModule from 'argline/wasm/argline.wasm'` in a
// Cloudflare Worker (customConditions ["workerd"]): wrangler gives the
// compiled module, for init().
declare global {
  namespace WebAssembly {
    interface Module {}
  }
}

declare const wasmModule: WebAssembly.Module;
export default wasmModule;
