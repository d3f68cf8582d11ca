'use strict';

// Random bytes for the module's one import, WASI's random_get, which seeds
// the hash of its key tables. Loading node:crypto costs a process some 6 ms
// (it is not in Node.js's startup snapshot), more than all the rest of this
// build's start, for 16 bytes read once per instance. So the bytes come
// from the kernel's own generator, /dev/urandom, through node:fs, which is
// loaded anyway; node:crypto serves where there is no such file (Windows).
// Deno and Bun have a WebCrypto of their own that costs nothing to reach,
// and Deno would ask for --allow-read to open the file: they use that.
//
// Example:
//   fillRandom(new Uint8Array(16)); // filled, or throws
const fs = require('node:fs');

const RANDOM_DEVICE = '/dev/urandom';

function ownWebCrypto() {
  const versions = globalThis.process?.versions;
  if (globalThis.Deno === undefined && versions?.bun === undefined) return null;
  const crypto = globalThis.crypto;
  return typeof crypto?.getRandomValues === 'function' ? crypto : null;
}

// Reads `bytes.length` bytes of /dev/urandom into `bytes`; false where the
// file cannot be opened. A read that fails once the file is open throws: the
// bytes are never left part filled.
function readRandomDevice(bytes) {
  let fd;
  try {
    fd = fs.openSync(RANDOM_DEVICE, 'r');
  } catch {
    return false;
  }
  try {
    for (let at = 0; at < bytes.length; ) {
      const read = fs.readSync(fd, bytes, at, bytes.length - at, null);
      if (read <= 0) throw new Error(`argline: ${RANDOM_DEVICE} gave no bytes`);
      at += read;
    }
    return true;
  } finally {
    fs.closeSync(fd);
  }
}

function fillRandom(bytes) {
  const webCrypto = ownWebCrypto();
  if (webCrypto !== null) {
    webCrypto.getRandomValues(bytes);
    return;
  }
  if (!readRandomDevice(bytes)) require('node:crypto').randomFillSync(bytes);
}

module.exports = { fillRandom };
