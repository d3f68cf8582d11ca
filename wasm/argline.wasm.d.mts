// Declarations for `import wasmUrl from 'argline/wasm/argline.wasm'` in an
// ES module: esbuild's `file` loader, `bun build` and Vite's `?url` give the
// URL of the copied file, for the browser build's init().
declare const url: string;
export default url;
