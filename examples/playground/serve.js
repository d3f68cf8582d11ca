'use strict';

// Serves the playground on 127.0.0.1, with the browser build of argline
// under ./argline/: node examples/playground/serve.js [port]
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const root = path.join(__dirname, '..', '..');

// The module built in this checkout, or the one an installed package holds.
function wasmFile() {
  const built = path.join(root, 'build', 'wasm', 'argline.wasm');
  return fs.existsSync(built) ? built : path.join(root, 'wasm', 'argline.wasm');
}

const routes = {
  '/': [path.join(__dirname, 'index.html'), 'text/html; charset=utf-8'],
  '/index.html': [path.join(__dirname, 'index.html'), 'text/html; charset=utf-8'],
  '/playground.mjs': [path.join(__dirname, 'playground.mjs'), 'text/javascript'],
  '/argline/browser.mjs': [path.join(root, 'wasm', 'browser.mjs'), 'text/javascript'],
  '/argline/boundary.mjs': [path.join(root, 'wasm', 'boundary.mjs'), 'text/javascript'],
  // Where the boundary imports the reader and filler it shares with the
  // native build from, ../boundary/ beside the browser entry's folder.
  '/boundary/read_input.mjs': [path.join(root, 'boundary', 'read_input.mjs'), 'text/javascript'],
  '/boundary/fill_result.mjs': [path.join(root, 'boundary', 'fill_result.mjs'), 'text/javascript'],
  '/argline/argline.wasm': [wasmFile, 'application/wasm'],
};

// `extra` adds routes: { '/path': [file or function giving one, type] }.
function createServer(extra = {}) {
  const table = { ...routes, ...extra };
  return http.createServer((request, response) => {
    const route = table[new URL(request.url, 'http://localhost').pathname];
    if (!route) {
      response.writeHead(404).end();
      return;
    }
    const [file, type] = route;
    fs.readFile(typeof file === 'function' ? file() : file, (error, body) => {
      if (error) {
        response.writeHead(500).end(error.message);
        return;
      }
      response.writeHead(200, { 'content-type': type, 'cache-control': 'no-store' }).end(body);
    });
  });
}

module.exports = { createServer };

if (require.main === module) {
  const port = Number(process.argv[2] ?? 8080);
  createServer().listen(port, '127.0.0.1', () => {
    console.log(`argline playground: http://127.0.0.1:${port}/`);
  });
}
