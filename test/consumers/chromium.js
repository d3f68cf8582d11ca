'use strict';

// Debian's headless chromium, for the tests that load pages: the DOM of a
// page once it has settled, from a fresh profile each time.
//
// Example: const dom = await dumpDom('http://127.0.0.1:8080/');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

function dumpDom(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
    // Without it chromium does not start as root; elsewhere it keeps its sandbox.
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    // Lets the module, the fetch of the .wasm and the page's scripts finish
    // before the DOM is dumped.
    '--virtual-time-budget=10000',
    '--dump-dom', url,
  ];
  return new Promise((resolve, reject) => {
    execFile(chromium, args, { timeout: 120_000, maxBuffer: 16 << 20 }, (error, stdout, stderr) => {
      fs.rmSync(profile, { recursive: true, force: true });
      if (error) reject(new Error(`${error.message}\n${stderr}`));
      else resolve(stdout);
    });
  });
}

// The DOM once the page has reported (set data-report). Under
// --virtual-time-budget an idle page's clock runs ahead, and on a loaded
// machine the module's compilation off the main thread can still be under
// way at the dump: a page that has not reported yet is loaded again, a few
// times.
async function dumpReportedDom(url, attempts = 3) {
  let dom = '';
  for (let attempt = 0; attempt < attempts; attempt++) {
    dom = await dumpDom(url);
    if (/data-report="/.test(dom)) break;
  }
  return dom;
}

module.exports = { dumpDom, dumpReportedDom };
