'use strict';

// A server of one folder on the loopback address, as single-page apps are
// served: every unknown path gets the folder's index.html with status 200,
// so that a module fetched from the wrong URL gets a page, not a 404.
//
// Example:
//   const server = await staticServer();
//   server.serve(folder);
//   await dumpDom(`${server.origin}/index.html`);
//   await server.close();
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm' };

async function staticServer() {
  let served = null;
  const server = http.createServer((request, response) => {
    const wanted = path.join(served, path.normalize(decodeURIComponent(new URL(request.url, 'http://localhost').pathname)));
    const isFile = wanted.startsWith(served) && fs.statSync(wanted, { throwIfNoEntry: false })?.isFile();
    const file = isFile ? wanted : path.join(served, 'index.html');
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    serve(folder) {
      served = folder;
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

module.exports = { staticServer };
