'use strict';

// Builds the core's C++ tests (build/sanitize-core) and the addon
// (build/sanitize) with AddressSanitizer and UndefinedBehaviorSanitizer, runs
// the C++ tests, and then every file of the JavaScript test suite against
// the instrumented addon. node itself is not instrumented, so the sanitizer runtime is preloaded
// into it; LeakSanitizer checks each process at exit, and any report fails
// the run.
//
// Each test file runs as its own node process, as `node --test` would run
// it, but started directly so that the file is the one process checked.
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..');
const testDir = path.join(root, 'test');
const sanitizedAddon = path.join(root, 'build', 'sanitize', 'Release', 'argline.node');
const coreBuild = path.join(root, 'build', 'sanitize-core');
const jobs = String(os.availableParallelism());
const suppressions = path.join(__dirname, 'lsan-suppressions.txt');

function run(command, args) {
  console.log(`\n> ${command} ${args.join(' ')}`);
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

function sanitizerRuntime() {
  let file;
  try {
    file = execFileSync('clang++', ['-print-file-name=libclang_rt.asan-x86_64.so'], {
      encoding: 'utf8',
    }).trim();
  } catch {
    file = '';
  }
  if (!path.isAbsolute(file) || !fs.existsSync(file)) {
    throw new Error(
      'clang and its sanitizer runtime are needed: run scripts/install-packages.sh ' +
        '(Debian packages clang and libclang-rt-14-dev)',
    );
  }
  return file;
}

// The suite: every *.test.js below test/ (the files beside them, such as
// test/support/, are helpers), except test/consumers/. Those check how the
// packed package is installed and used, and do that work in processes of
// their own, which run without the sanitizer runtime: here they would only
// repeat what `npm test` already did.
function testFiles(dir) {
  return fs
    .readdirSync(dir, { recursive: true })
    .filter((file) => file.endsWith('.test.js') && !file.startsWith(`consumers${path.sep}`))
    .sort()
    .map((file) => path.join(dir, file));
}

function sanitizerEnv(runtime) {
  return {
    ...process.env,
    LD_PRELOAD: runtime,
    NODE_OPTIONS: `--require ${JSON.stringify(path.join(__dirname, 'load-sanitized-addon.js'))}`,
    ASAN_OPTIONS: 'detect_leaks=1:halt_on_error=1:strict_string_checks=1:check_initialization_order=1',
    LSAN_OPTIONS: `suppressions=${suppressions}:print_suppressions=0`,
    UBSAN_OPTIONS: 'print_stacktrace=1:halt_on_error=1',
    ARGLINE_SANITIZED: '1',
  };
}

// Guards against a run that silently tests the release build. (Sets the exit
// code rather than calling process.exit, which skips the host's teardown and
// leaves its own allocations for LeakSanitizer to report.)
function checkSanitizedAddonLoads(env) {
  const probe =
    "require('.'); const maps = require('node:fs').readFileSync('/proc/self/maps', 'utf8');" +
    `process.exitCode = maps.includes(${JSON.stringify(sanitizedAddon)}) && maps.includes('libclang_rt.asan') ? 0 : 1;`;
  try {
    execFileSync(process.execPath, ['-e', probe], { cwd: root, env, stdio: 'inherit' });
  } catch {
    throw new Error('the sanitizer build of the addon did not load under the sanitizer runtime');
  }
}

function runFile(file, env) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [file], { cwd: root, env });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.on('close', (code, signal) => resolve({ file, code, signal, output }));
  });
}

async function runAll(files, env) {
  const results = [];
  let next = 0;
  // The big tests hold a few GiB each under the sanitizer; a few at a time
  // keeps the machine well inside its memory.
  const slots = Math.min(4, os.availableParallelism(), files.length);
  await Promise.all(
    Array.from({ length: slots }, async () => {
      while (next < files.length) {
        const result = await runFile(files[next++], env);
        const name = path.relative(root, result.file);
        const passed = result.code === 0;
        const counts = /^# tests (\d+)$/m.exec(result.output);
        const tests = counts ? ` (${counts[1]} tests)` : '';
        console.log(`\n# ${passed ? 'passed' : 'FAILED'}: ${name}${tests}`);
        if (!passed) {
          console.log(result.output);
          console.log(`# ${name} ended with ${result.signal ?? `exit code ${result.code}`}`);
        }
        results.push({ name, passed });
      }
    }),
  );
  return results;
}

async function main() {
  const runtime = sanitizerRuntime();
  run('cmake', [
    '-S', '.', '-B', coreBuild,
    '-DCMAKE_CXX_COMPILER=clang++',
    '-DARGLINE_SANITIZE=ON',
    '-DARGLINE_BUILD_TESTS=ON',
  ]);
  run('cmake', ['--build', coreBuild, '--parallel', jobs]);
  run('ctest', ['--test-dir', coreBuild, '--output-on-failure', '--parallel', jobs]);

  run('npx', [
    '--no-install',
    'cmake-js',
    'compile',
    '--out',
    path.join('build', 'sanitize'),
    '--cxx',
    'clang++',
    '--CDARGLINE_SANITIZE=ON',
  ]);
  const env = sanitizerEnv(runtime);
  checkSanitizedAddonLoads(env);

  const files = testFiles(testDir);
  console.log(`\n> ${files.length} test files under ASan, UBSan and LSan`);
  const results = await runAll(files, env);
  const failed = results.filter((result) => !result.passed);
  console.log(`\nsanitize: ${results.length - failed.length} passed, ${failed.length} failed`);
  if (failed.length > 0) process.exitCode = 1;
}

main().catch((error) => {
  console.error(error.message);
  process.exitCode = 1;
});
