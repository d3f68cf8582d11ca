'use strict';

// Builds the WebAssembly module into build/wasm/argline.wasm with Debian's
// wasm32 toolchain (clang-14, wasi-libc, libc++ and libc++abi for wasm32;
// scripts/install-packages.sh installs them).
//   node wasm/build.js            build, and link the boundary's modules
//                                 into wasm/boundary.cjs
//   node wasm/build.js --package  build, then copy it to wasm/argline.wasm,
//                                 where the package carries it for browsers,
//                                 and write its bytes as base64 text into
//                                 wasm/argline-bytes.js, a module that
//                                 bundlers for Node.js carry along, and
//                                 wasm/argline-bytes.mjs, its twin for
//                                 browser bundles
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..');
const buildDir = path.join(root, 'build', 'wasm');
const toolchain = path.join(root, 'cmake', 'toolchains', 'wasm32-wasi.cmake');
const built = path.join(buildDir, 'argline.wasm');

function run(command, args) {
  console.error(`> ${command} ${args.join(' ')}`);
  // Everything on stderr: npm pack --json prints its result on stdout.
  execFileSync(command, args, { cwd: root, stdio: ['ignore', 2, 2] });
}

run('cmake', ['-S', path.join(root, 'wasm'), '-B', buildDir, '--toolchain', toolchain]);
run('cmake', ['--build', buildDir, '--parallel', '4']);
// The boundary's ES modules as one CommonJS file, which wasm/index.js requires.
run(process.execPath, [path.join(root, 'scripts', 'link-modules.mjs'), '--format=cjs', path.join(__dirname, 'boundary.mjs'), path.join(__dirname, 'boundary.cjs')]);
if (process.argv.includes('--package')) {
  fs.copyFileSync(built, path.join(__dirname, 'argline.wasm'));
  const base64 = fs.readFileSync(built).toString('base64');
  fs.writeFileSync(
    path.join(__dirname, 'argline-bytes.js'),
    `'use strict';\n// The bytes of argline.wasm, as base64 text (written by wasm/build.js --package).\nmodule.exports = '${base64}';\n`,
  );
  // The same as an ES module, for the browser build's inlined fallback.
  fs.writeFileSync(
    path.join(__dirname, 'argline-bytes.mjs'),
    `// The bytes of argline.wasm, as base64 text (written by wasm/build.js --package).\nexport default '${base64}';\n`,
  );
}
console.error(`${path.relative(root, built)}: ${fs.statSync(built).size} bytes`);
