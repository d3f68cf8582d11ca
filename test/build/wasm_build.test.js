'use strict';

// The WebAssembly module is the same whatever else a machine has installed.
// clang's driver runs Binaryen's wasm-opt on what it links whenever it finds
// one, beside itself or on the PATH; this build tells it not to. Where
// Binaryen is installed beside clang, the real one would run and fail.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..', '..');
const toolchain = path.join(root, 'cmake', 'toolchains', 'wasm32-wasi.cmake');
const built = path.join(root, 'build', 'wasm', 'argline.wasm');
const jobs = String(os.availableParallelism());

test('a wasm-opt on the PATH is not run, and the module comes out the same', () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-wasm-build-'));
  try {
    // A wasm-opt that leaves a mark and fails, as the real one does on this
    // module, which has no features section to say that SIMD is allowed.
    const bin = path.join(scratch, 'bin');
    const mark = path.join(scratch, 'wasm-opt-ran');
    fs.mkdirSync(bin);
    fs.writeFileSync(path.join(bin, 'wasm-opt'), `#!/bin/sh\ntouch '${mark}'\nexit 1\n`, { mode: 0o755 });
    const env = { ...process.env, PATH: `${bin}${path.delimiter}${process.env.PATH}` };
    const buildDir = path.join(scratch, 'build');
    let failed = null;
    try {
      execFileSync('cmake', ['-S', path.join(root, 'wasm'), '-B', buildDir, '--toolchain', toolchain], { env, stdio: 'pipe' });
      execFileSync('cmake', ['--build', buildDir, '--parallel', jobs], { env, stdio: 'pipe' });
    } catch (error) {
      failed = error;
    }
    assert.equal(fs.existsSync(mark), false, 'clang ran the wasm-opt on the PATH');
    if (failed !== null) throw failed;
    assert.ok(
      fs.readFileSync(path.join(buildDir, 'argline.wasm')).equals(fs.readFileSync(built)),
      'the module differs from build/wasm/argline.wasm',
    );
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
