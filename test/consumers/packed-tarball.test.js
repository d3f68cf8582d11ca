'use strict';

// The package as a user gets it: `npm pack` (test/consumers/packed.js), then installs of the tarball
// into empty projects with npm and pnpm. Checks what the tarball holds, the
// binary it ships, that an install runs no script and brings nothing else,
// the loader's choices, the source build, the types and the metadata.
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { cacheRoot, npmEnv, unpackedPackage } = require('../../scripts/tool-cache.js');
const { packedTarball } = require('./packed.js');

const root = path.join(__dirname, '..', '..');
// Outside the checkout, so that nothing in an install can resolve to the
// checkout's own node_modules, as nothing could on a user's machine.
let scratch;
const platform = `${process.platform}-${process.arch}`;
const shippedBinary = `prebuilds/${platform}/argline.node`;
// Every platform the package carries a prebuilt binary for.
const requiredPrebuilds = ['linux-arm64', 'linux-x64', 'win32-x64'];
const knownPrebuilds = ['linux-arm64', 'linux-x64', 'win32-x64'];
const sourceBuildCommand = ['npx', '--yes', 'cmake-js@8', 'compile', '--directory', 'node_modules/argline'];

const config = {
  options: [{ name: 'command' }, { name: 'service' }],
  prefixes: ['--', '-'],
  separators: ['=', ':'],
  quotes: [['"', '"']],
};
const line = '/deploy web "blue green" --env=prod --replicas:3 --force';
const expected = {
  command: '/deploy',
  service: 'web',
  __text: 'blue green',
  env: 'prod',
  replicas: '3',
  force: 'true',
};

// Runs a command; returns its exit status and both outputs, never throws.
function attempt(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', env: npmEnv(), ...options });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// Runs a command and returns its standard output; a failure carries both outputs.
function run(command, args, options = {}) {
  const result = attempt(command, args, options);
  if (result.status !== 0) {
    throw new Error(
      `${command} ${args.join(' ')} exited with ${result.status}\n` +
        `--- stdout:\n${result.stdout}\n--- stderr:\n${result.stderr}`,
    );
  }
  return result.stdout;
}

function findOnPath(name) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const file = path.join(dir, name);
    if (dir && fs.existsSync(file)) return fs.realpathSync(file);
  }
  throw new Error(`${name} is not on the PATH`);
}

// A folder holding only node, npm and sh: no cmake, no compiler, no make.
function toolsWithoutCompiler() {
  const bin = path.join(scratch, 'node-and-npm-only');
  fs.mkdirSync(bin, { recursive: true });
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  fs.symlinkSync(findOnPath('npm'), path.join(bin, 'npm'));
  fs.symlinkSync(findOnPath('sh'), path.join(bin, 'sh'));
  return bin;
}

function emptyProject(name) {
  const dir = path.join(scratch, name);
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'package.json'), JSON.stringify({ name, private: true }));
  writeCallers(dir);
  return dir;
}

// Prints the parse of `line` as JSON, through require(), a named import and
// the default import.
function writeCallers(project) {
  const call = (fn) => `${fn}(${JSON.stringify(line)}, ${JSON.stringify(config)})`;
  const callers = {
    'call.cjs': `const { parser } = require('argline');\nconsole.log(JSON.stringify(${call('parser')}));\n`,
    'call.mjs': `import { parser } from 'argline';\nconsole.log(JSON.stringify(${call('parser')}));\n`,
    'call-default.mjs': `import argline from 'argline';\nconsole.log(JSON.stringify(${call('argline.parser')}));\n`,
  };
  for (const [file, source] of Object.entries(callers)) fs.writeFileSync(path.join(project, file), source);
}

function assertCallsWork(project, env = npmEnv()) {
  for (const file of ['call.cjs', 'call.mjs', 'call-default.mjs']) {
    assert.deepEqual(JSON.parse(run('node', [file], { cwd: project, env })), expected, file);
  }
}

// What an installed package without the WebAssembly build looks like:
// neither the module's file nor its base64 copy.
function removeWasmModule(installed) {
  fs.rmSync(path.join(installed, 'wasm', 'argline-bytes.js'));
  fs.rmSync(path.join(installed, 'wasm', 'argline.wasm'));
}

// What `require('argline')` throws in `project`, with `preload` run first.
function loadError(project, preload = []) {
  const result = attempt(process.execPath, [...preload, 'call.cjs'], { cwd: project });
  assert.notEqual(result.status, 0, 'the module loaded');
  return result.stderr;
}

function installedPackages(project) {
  const lock = JSON.parse(fs.readFileSync(path.join(project, 'node_modules', '.package-lock.json'), 'utf8'));
  return Object.keys(lock.packages);
}

function elfSections(file) {
  return run('readelf', ['--section-headers', '--wide', file]);
}

function dynamicSymbols(file, which) {
  return run('nm', ['--dynamic', which, '--format=just-symbols', file]).split('\n').filter(Boolean);
}

// The names in the module's table of status names, as the C++ source spells
// them, and the name it reports for any other status.
function moduleStatusNames() {
  const source = fs.readFileSync(path.join(root, 'addon', 'call_error.cpp'), 'utf8');
  const table = source.match(/kStatusNames\s*=\s*\{([^}]*)\}/)?.[1];
  const fallback = source.match(/kUnknownStatus\s*\?\s*"(\w+)"/)?.[1];
  assert.ok(table && fallback, 'addon/call_error.cpp holds the table of status names and the fallback');
  const names = [...table.matchAll(/"(\w+)"/g)].map(([, name]) => name);
  assert.ok(names.length > 0);
  return [...names, fallback];
}

// The codes of the package's own errors, as its scripts set them: by
// assignment, in a property's descriptor, or through the browser build's
// callError(message, code).
function packageOwnCodes() {
  const scripts = ['index.js', 'load.js', ...fs.readdirSync(path.join(root, 'wasm')).map((file) => `wasm/${file}`)]
    .filter((file) => /\.m?js$/.test(file));
  const codes = new Set();
  for (const file of scripts) {
    const source = fs.readFileSync(path.join(root, file), 'utf8');
    for (const [, code] of source.matchAll(/(?:\.code = |value: |callError\([^\n]*?, )'(ARGLINE_\w+)'/g)) codes.add(code);
  }
  assert.ok(codes.size > 0);
  return [...codes].sort();
}

describe('the packed tarball', () => {
  let tarball;
  let unpackedSize;
  let packedFiles;
  let noCompilerPath;
  let npmProject;
  let npmInstall;

  before(() => {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-packed-'));
    ({ tarball, files: packedFiles, unpackedSize } = packedTarball());
    noCompilerPath = toolsWithoutCompiler();

    npmProject = emptyProject('npm-no-compiler');
    npmInstall = attempt('npm', ['install', tarball], {
      cwd: npmProject,
      env: { ...npmEnv(), PATH: noCompilerPath },
    });
  });

  after(() => fs.rmSync(scratch, { recursive: true, force: true }));

  it('holds the prebuilt binaries, the sources for a source build, the WebAssembly build, the types and the licence, and nothing else', (t) => {
    const { size } = fs.statSync(tarball);
    t.diagnostic(
      `${path.basename(tarball)}: ${size} bytes (${unpackedSize} unpacked), ${packedFiles.length} files:\n${packedFiles.join('\n')}`,
    );
    for (const file of ['LICENSE', 'README.md', 'package.json', 'index.js', 'load.js', 'index.mjs', 'index.d.ts',
      'index.d.mts', 'CMakeLists.txt', 'cmake/install-rules.cmake', 'core/CMakeLists.txt', 'core/src/run_parser.cpp',
      'core/include/argline.hpp', 'addon/CMakeLists.txt', 'addon/exports.map', 'addon/module.cpp', 'wasm/argline.wasm', 'wasm/argline-bytes.js', 'wasm/index.js',
      'wasm/browser.mjs', 'wasm/boundary.mjs']) {
      assert.ok(packedFiles.includes(file), `${file} is packed`);
    }
    const prebuilds = packedFiles.filter((file) => file.startsWith('prebuilds/'));
    for (const name of requiredPrebuilds) assert.ok(prebuilds.includes(`prebuilds/${name}/argline.node`), name);
    assert.deepEqual(prebuilds.filter((file) => !knownPrebuilds.some((name) => file === `prebuilds/${name}/argline.node`)), []);
    // Of scripts/, only the module linker, which a source build runs.
    const strays = packedFiles.filter(
      (file) =>
        /^(test|build|examples|bench|fuzz|scripts|node_modules|\.ci|core\/tests)\//.test(file) &&
        file !== 'scripts/link-modules.mjs',
    );
    assert.deepEqual(strays, []);
  });

  it('leaves no prebuilt binary behind in the checkout', () => {
    assert.ok(!fs.existsSync(path.join(root, 'prebuilds')));
    assert.ok(!fs.existsSync(path.join(root, 'wasm', 'argline.wasm')));
    assert.ok(!fs.existsSync(path.join(root, 'wasm', 'argline-bytes.js')));
  });

  it('declares no install step and no dependency for a user to get', () => {
    const manifest = JSON.parse(execFileSync('tar', ['-xzOf', tarball, 'package/package.json'], { encoding: 'utf8' }));
    for (const script of ['preinstall', 'install', 'postinstall']) assert.equal(manifest.scripts?.[script], undefined, script);
    for (const field of ['dependencies', 'optionalDependencies', 'peerDependencies', 'bundleDependencies']) {
      assert.equal(manifest[field], undefined, field);
    }
    assert.ok(!packedFiles.includes('binding.gyp'), 'npm would run node-gyp for a binding.gyp');
  });

  it('installs with npm as one package, running nothing, with only node and npm on the PATH', (t) => {
    t.diagnostic(`npm install ${path.basename(tarball)}: exit ${npmInstall.status}\n${npmInstall.stdout}${npmInstall.stderr}`);
    assert.equal(npmInstall.status, 0, npmInstall.stderr);
    assert.match(npmInstall.stdout, /^added 1 package\b/m);
    assert.doesNotMatch(npmInstall.stdout + npmInstall.stderr, /script|allowScripts|warn/i);
    assert.deepEqual(installedPackages(npmProject), ['node_modules/argline']);
    assert.ok(!fs.existsSync(path.join(npmProject, 'node_modules', 'argline', 'build')), 'nothing was built');
    assertCallsWork(npmProject, { ...npmEnv(), PATH: noCompilerPath });
  });

  it('installs with pnpm 12.4.2, no flags needed, and builds from source there', (t) => {
    const pnpm = path.join(unpackedPackage('@pnpm/exe.linux-x64@12.4.2'), 'pnpm');
    const project = emptyProject('pnpm');
    // pnpm keeps its store under XDG_DATA_HOME: in the tool cache, not the home folder.
    const env = { ...npmEnv(), XDG_DATA_HOME: path.join(cacheRoot(), 'pnpm-data') };
    const install = attempt(pnpm, ['add', tarball], { cwd: project, env });
    t.diagnostic(`pnpm add ${path.basename(tarball)}: exit ${install.status}\n${install.stdout}${install.stderr}`);
    assert.equal(install.status, 0, install.stdout + install.stderr);
    assert.doesNotMatch(install.stdout + install.stderr, /ignored|build script|ERR_PNPM/i);
    assertCallsWork(project);

    // pnpm links node_modules/argline to its virtual store: the source build
    // works through that link too.
    const installed = fs.realpathSync(path.join(project, 'node_modules', 'argline'));
    fs.rmSync(path.join(installed, 'prebuilds'), { recursive: true });
    removeWasmModule(installed);
    assert.match(loadError(project), /code: 'ARGLINE_NOT_BUILT'/);
    const [command, ...args] = sourceBuildCommand;
    run(command, args, { cwd: project });
    assert.ok(fs.existsSync(path.join(installed, 'build', 'Release', 'argline.node')));
    assertCallsWork(project);
  });

  it('passes the addon suites with the prebuilt binary it installed', (t) => {
    // The suites load `require('..')`, and one of them the binary at
    // build/Release itself: copied into the installed package, with the
    // prebuilt binary in that place, they test what a user runs.
    const installed = path.join(npmProject, 'node_modules', 'argline');
    const copy = path.join(installed, 'test');
    const build = path.join(installed, 'build', 'Release');
    fs.mkdirSync(copy);
    fs.mkdirSync(build, { recursive: true });
    fs.copyFileSync(path.join(installed, shippedBinary), path.join(build, 'argline.node'));
    const suites = fs.readdirSync(path.join(root, 'test')).filter((file) => file.endsWith('.test.js'));
    for (const file of [...suites, 'support']) fs.cpSync(path.join(root, 'test', file), path.join(copy, file), { recursive: true });
    const result = attempt(process.execPath, ['--test', '--test-reporter=tap', ...suites], { cwd: copy });
    fs.rmSync(copy, { recursive: true });
    fs.rmSync(path.join(installed, 'build'), { recursive: true });
    t.diagnostic(result.stdout.match(/^# (tests|pass|fail) \d+$/gm)?.join(', '));
    const failures = result.stdout.split('\n').filter((text) => /^\s*not ok\b/.test(text));
    assert.deepEqual(failures, [], result.stderr);
    assert.equal(result.status, 0, result.stderr);
    assert.match(result.stdout, /^# pass [1-9]/m);
  });

  it('ships a stripped binary for this platform that exports only the module entry points', () => {
    const binary = path.join(npmProject, 'node_modules', 'argline', shippedBinary);
    assert.doesNotMatch(elfSections(binary), /\.symtab/);
    assert.deepEqual(dynamicSymbols(binary, '--defined-only').sort(), [
      'napi_register_module_v1',
      'node_api_module_get_api_version_v1',
    ]);
  });

  it('pins the lowest Node-API version that has every function the binary calls', () => {
    const binary = path.join(npmProject, 'node_modules', 'argline', shippedBinary);
    const used = dynamicSymbols(binary, '--undefined-only').filter((name) => name.startsWith('napi_'));
    assert.ok(used.length > 0);
    const { symbols } = require('node-api-headers');
    const versions = Object.keys(symbols).map((key) => Number(key.slice(1))).sort((a, b) => a - b);
    const lowest = versions.find((version) => {
      const known = new Set([...symbols[`v${version}`].js_native_api_symbols, ...symbols[`v${version}`].node_api_symbols]);
      return used.every((name) => known.has(name));
    });
    assert.ok(lowest !== undefined, `every function is in some Node-API version: ${used.join(', ')}`);

    const cmake = fs.readFileSync(path.join(root, 'addon', 'CMakeLists.txt'), 'utf8');
    assert.deepEqual(cmake.match(/NAPI_VERSION=(\d+)/)?.[1], String(lowest), 'the build pins it');
    const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
    assert.equal(Math.min(...manifest.binary.napi_versions), lowest, 'package.json declares it');
  });

  it('never tries a glibc binary on musl', () => {
    const project = emptyProject('musl');
    run('npm', ['install', tarball], { cwd: project });
    // A musl process: its executable names musl's dynamic loader. The
    // stand-in is the smallest ELF file that names one.
    const muslExecutable = path.join(project, 'musl-executable');
    const interpreter = Buffer.from(`/lib/ld-musl-${process.arch === 'x64' ? 'x86_64' : process.arch}.so.1\0`);
    const elf = Buffer.alloc(120 + interpreter.length);
    elf.writeUInt32BE(0x7f454c46, 0); // \x7fELF
    elf.set([2, 1, 1], 4); // 64-bit, little-endian, version 1
    elf.writeBigUInt64LE(64n, 32); // the program header table follows the header
    elf.writeUInt16LE(56, 54); // one entry of 56 bytes
    elf.writeUInt16LE(1, 56);
    elf.writeUInt32LE(3, 64); // PT_INTERP
    elf.writeBigUInt64LE(120n, 64 + 8);
    elf.writeBigUInt64LE(BigInt(interpreter.length), 64 + 32);
    interpreter.copy(elf, 120);
    fs.writeFileSync(muslExecutable, elf);
    const pretendMusl = path.join(project, 'pretend-musl.cjs');
    fs.writeFileSync(pretendMusl, `process.execPath = ${JSON.stringify(muslExecutable)};\n`);
    // The WebAssembly build serves in its place, never the glibc binary.
    const backend = run('node', ['--require', pretendMusl, '-p', "require('argline').backend"], { cwd: project });
    assert.equal(backend.trim(), 'wasm');
    removeWasmModule(path.join(project, 'node_modules', 'argline'));
    const stderr = loadError(project, ['--require', pretendMusl]);
    assert.match(stderr, /code: 'ARGLINE_NOT_BUILT'/);
    assert.match(stderr, new RegExp(`no native module fits ${platform}-musl`));
    assert.match(stderr, new RegExp(`prebuilds/${platform}-musl/argline\\.node \\(not there\\)`));
    assert.match(stderr, new RegExp(`prebuilds/${platform}/argline\\.node \\(built for glibc: not tried on musl\\)`));
  });

  it('without a fitting binary: the loader names the platform, the files and the command, and the command builds it', () => {
    const project = emptyProject('source-build');
    run('npm', ['install', tarball], { cwd: project });
    const installed = path.join(project, 'node_modules', 'argline');
    // What a platform the package ships nothing for looks like.
    fs.rmSync(path.join(installed, 'prebuilds'), { recursive: true });

    // The WebAssembly build serves there; only without it too does the
    // loader fail.
    assertCallsWork(project);
    assert.equal(run('node', ['-p', "require('argline').backend"], { cwd: project }).trim(), 'wasm');
    removeWasmModule(installed);
    const stderr = loadError(project);
    assert.match(stderr, /code: 'ARGLINE_NOT_BUILT'/);
    assert.match(stderr, new RegExp(`no native module fits ${platform} `));
    assert.match(stderr, /build\/Release\/argline\.node \(not there\)/);
    assert.match(stderr, new RegExp(`prebuilds/${platform}/argline\\.node \\(not there\\)`));
    assert.ok(stderr.includes(`\n  ${sourceBuildCommand.join(' ')}\n`), stderr);

    // The command, run as the message gives it, in the user's project.
    const [command, ...args] = sourceBuildCommand;
    run(command, args, { cwd: project });
    assert.ok(fs.existsSync(path.join(installed, 'build', 'Release', 'argline.node')));
    assertCallsWork(project);

    // With the prebuilt binary back in place, the source build still comes first.
    fs.cpSync(path.join(npmProject, 'node_modules', 'argline', 'prebuilds'), path.join(installed, 'prebuilds'), { recursive: true });
    const loaded = run('node', ['-e', "require('argline'); console.log(Object.keys(require.cache).filter((file) => file.endsWith('.node')).join('\\n'))"], { cwd: project });
    assert.deepEqual(loaded.trim().split('\n'), [fs.realpathSync(path.join(installed, 'build', 'Release', 'argline.node'))]);
  });

  it('has declarations that pass tsc --strict for CommonJS, ES module, bundler and Workers consumers', () => {
    const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');
    const statusNames = moduleStatusNames().map((name) => `'${name}'`).join(' | ');
    const ownCodes = packageOwnCodes().map((name) => `'${name}'`).join(' | ');
    for (const kind of ['commonjs', 'esm', 'bundler', 'workerd']) {
      const consumer = path.join(npmProject, kind);
      fs.cpSync(path.join(root, 'test', 'types', kind), consumer, { recursive: true });
      fs.cpSync(path.join(root, 'test', 'types', 'shared', 'checks.ts'), path.join(consumer, 'checks.ts'));
      fs.writeFileSync(
        path.join(consumer, 'status-names.ts'),
        `export type StatusName = ${statusNames};\nexport type OwnCode = ${ownCodes};\n`,
      );
      // On failure the compiler's diagnostics are in the thrown error's output.
      run(process.execPath, [tsc, '--project', consumer, '--pretty', 'false'], { cwd: consumer });
    }
  });

  it('passes publint and Are the Types Wrong on the tarball', () => {
    const bin = path.join(root, 'node_modules', '.bin');
    run(path.join(bin, 'publint'), ['--strict', tarball], { cwd: scratch });
    run(path.join(bin, 'attw'), ['--format', 'ascii', tarball], { cwd: scratch, env: { ...npmEnv(), NO_COLOR: '1' } });
  });
});
