'use strict';

// Measures what the README says about size: the packed tarball, what an
// install puts on disk (by kind of file), and the JavaScript a browser
// bundle gains (the browser build minified by esbuild, gzipped) beside the
// WebAssembly module it fetches. Packs the package (which builds the
// prebuilt binaries) into a temporary folder; prints a Markdown table.
//
//   node scripts/measure-sizes.js
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const root = path.join(__dirname, '..');

const gzipped = (bytes) => zlib.gzipSync(bytes, { level: 9 }).length;
const kB = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;

// What each packed file is, for the install's breakdown.
function kindOf(file) {
  if (file.endsWith('.node')) return 'native binaries (three platforms)';
  if (/\.d\.m?ts$/.test(file)) return 'TypeScript declarations';
  if (file.startsWith('wasm/argline')) return "WebAssembly module (the .wasm file, and its base64 copies for Node.js bundles and for Rollup's browser bundles)";
  if (/^(core|addon|cmake)\/|CMakeLists\.txt$|^boundary\/.*\.[ch]pp$/.test(file)) return 'C++ sources, for a build from source';
  if (/\.m?js$/.test(file)) return 'JavaScript';
  return 'README, licence, package.json';
}

function browserGlue() {
  const esbuild = path.join(root, 'node_modules', '.bin', 'esbuild');
  return execFileSync(esbuild, [path.join(root, 'wasm', 'browser.mjs'), '--bundle', '--minify', '--format=esm'], {
    cwd: root,
    maxBuffer: 64 << 20,
  });
}

function main() {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-sizes-'));
  try {
    const [packed] = JSON.parse(
      execFileSync('npm', ['pack', '--json', '--pack-destination', scratch], {
        cwd: root,
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'inherit'],
        maxBuffer: 64 << 20,
      }),
    );
    const tarball = fs.statSync(path.join(scratch, packed.filename)).size;
    const kinds = new Map();
    for (const { path: file, size } of packed.files) kinds.set(kindOf(file), (kinds.get(kindOf(file)) ?? 0) + size);

    const glue = browserGlue();
    const wasm = fs.readFileSync(path.join(root, 'build', 'wasm', 'argline.wasm'));
    const rows = [
      ['the packed tarball (`npm pack`)', kB(tarball)],
      [`an install (\`node_modules/argline\`, ${packed.files.length} files)`, kB(packed.unpackedSize)],
      ...[...kinds].sort((a, b) => b[1] - a[1]).map(([kind, size]) => [`— ${kind}`, kB(size)]),
      ['browser bundle: the JavaScript glue, minified (esbuild)', `${kB(glue.length)}, ${kB(gzipped(glue))} gzipped`],
      ['browser bundle: `argline.wasm`, fetched by `init()`', `${kB(wasm.length)}, ${kB(gzipped(wasm))} gzipped`],
    ];
    console.log('| what | size |\n|---|---|');
    for (const [what, size] of rows) console.log(`| ${what} | ${size} |`);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main();
