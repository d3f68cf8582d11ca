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

// A route for every ES module in `folder`, under `prefix`.
function modulesOf(folder, prefix) {
  const entries = fs
    .readdirSync(folder)
    .filter((file) => file.endsWith('.mjs'))
    .map((file) => [`${prefix}${file}`, [path.join(folder, file), 'text/javascript']]);
  return Object.fromEntries(entries);
}

const routes = {
  '/': [path.join(__dirname, 'index.html'), 'text/html; charset=utf-8'],
  '/index.html': [path.join(__dirname, 'index.html'), 'text/html; charset=utf-8'],
  '/playground.mjs': [path.join(__dirname, 'playground.mjs'), 'text/javascript'],
  // The browser entry and the modules it imports: wasm/ as /argline/, and
  // the modules it shares with the native build from ../boundary/ beside it.
  ...modulesOf(path.join(root, 'wasm'), '/argline/'),
  ...modulesOf(path.join(root, 'boundary'), '/boundary/'),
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
