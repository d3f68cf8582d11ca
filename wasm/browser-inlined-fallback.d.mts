// Declarations for wasm/browser-inlined-fallback.mjs, which TypeScript reads beside it when a
// project's customConditions lead there: the WebAssembly build's names, and
// those together as the default export.
export * from './index.mjs';
export { default } from './index.mjs';
