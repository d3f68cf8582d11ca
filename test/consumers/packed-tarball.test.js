'use strict';

// The package as a user gets it: `npm pack`, then installs of the tarball
// into empty projects. Checks what the tarball holds, the binary it ships,
// installs without a compiler, the way back to a source build, the types and
// the package metadata.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');

const root = path.join(__dirname, '..', '..');
// Outside the checkout, so that nothing in an install can resolve to the
// checkout's own node_modules, as nothing could on a user's machine.
let scratch;
// Kept between runs inside the build folder, so a second run downloads less.
const npmCache = path.join(root, 'build', 'consumers', 'npm-cache');
const platform = `${process.platform}-${process.arch}`;
const shippedBinary = `prebuilds/${platform}/argline.node`;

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

// The environment of this process without what npm adds for its own
// scripts, so a nested npm is configured like one a user starts.
function cleanEnv(extra = {}) {
  const env = Object.fromEntries(
    Object.entries(process.env).filter(([key]) => !/^npm_/i.test(key) && key !== 'INIT_CWD'),
  );
  return { ...env, npm_config_cache: npmCache, npm_config_audit: 'false', npm_config_fund: 'false', ...extra };
}

// Runs a command and returns its output; a failure carries both outputs.
function run(command, args, options = {}) {
  try {
    return execFileSync(command, args, {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
      env: cleanEnv(),
      ...options,
    });
  } catch (error) {
    error.message += `\n--- stdout:\n${error.stdout ?? ''}\n--- stderr:\n${error.stderr ?? ''}`;
    throw error;
  }
}

function findOnPath(name) {
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const file = path.join(dir, name);
    if (dir && fs.existsSync(file)) return fs.realpathSync(file);
  }
  throw new Error(`${name} is not on the PATH`);
}

// A folder holding only node, npm and sh (npm runs package scripts with sh):
// no cmake, no compiler, no make.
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
  return dir;
}

// Prints the parse of `line` as JSON, through require() or import.
function writeCallers(project) {
  const call = `parser(${JSON.stringify(line)}, ${JSON.stringify(config)})`;
  fs.writeFileSync(
    path.join(project, 'call.cjs'),
    `const { parser } = require('argline');\nconsole.log(JSON.stringify(${call}));\n`,
  );
  fs.writeFileSync(
    path.join(project, 'call.mjs'),
    `import { parser } from 'argline';\nconsole.log(JSON.stringify(${call}));\n`,
  );
}

function callFrom(project, file, env) {
  return JSON.parse(run('node', [file], { cwd: project, env }));
}

function elfSections(file) {
  return run('readelf', ['--section-headers', '--wide', file]);
}

function dynamicSymbols(file, which) {
  return run('nm', ['--dynamic', which, '--format=just-symbols', file]).split('\n').filter(Boolean);
}

describe('the packed tarball', () => {
  let tarball;
  let packedFiles;
  let noCompilerPath;
  let prebuiltProject;
  let prebuiltInstallOutput;

  before(() => {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-packed-'));
    const [packed] = JSON.parse(run('npm', ['pack', '--json', '--pack-destination', scratch], { cwd: root }));
    tarball = path.join(scratch, packed.filename);
    packedFiles = packed.files.map((file) => file.path);
    noCompilerPath = toolsWithoutCompiler();

    prebuiltProject = emptyProject('no-compiler');
    prebuiltInstallOutput = run('npm', ['install', '--foreground-scripts', tarball], {
      cwd: prebuiltProject,
      env: cleanEnv({ PATH: noCompilerPath }),
    });
    writeCallers(prebuiltProject);
  });

  after(() => fs.rmSync(scratch, { recursive: true, force: true }));

  it('holds the prebuilt binary, the sources for a source build and the types, and nothing else', () => {
    for (const file of [shippedBinary, 'index.js', 'index.mjs', 'index.d.ts', 'index.d.mts', 'scripts/install.js',
      'CMakeLists.txt', 'cmake/install-rules.cmake', 'addon/exports.map', 'core/src/run_parser.cpp',
      'wasm/argline.wasm', 'wasm/index.js', 'wasm/browser.mjs', 'wasm/boundary.mjs']) {
      assert.ok(packedFiles.includes(file), `${file} is packed`);
    }
    const strays = packedFiles.filter((file) => /^(test|build|examples|node_modules|\.ci)\/|^scripts\/(?!install\.js)/.test(file));
    assert.deepEqual(strays, []);
  });

  it('leaves no prebuilt binary behind in the checkout', () => {
    assert.ok(!fs.existsSync(path.join(root, 'prebuilds')));
    assert.ok(!fs.existsSync(path.join(root, 'wasm', 'argline.wasm')));
  });

  it('installs with only node and npm on the PATH, using the prebuilt binary', () => {
    assert.match(prebuiltInstallOutput, /argline: using the prebuilt binary/);
    const installed = path.join(prebuiltProject, 'node_modules', 'argline');
    assert.ok(fs.existsSync(path.join(installed, shippedBinary)));
    assert.ok(!fs.existsSync(path.join(installed, 'build')), 'nothing was built');

    const env = cleanEnv({ PATH: noCompilerPath });
    assert.deepEqual(callFrom(prebuiltProject, 'call.cjs', env), expected);
    assert.deepEqual(callFrom(prebuiltProject, 'call.mjs', env), expected);
  });

  it('ships a stripped binary that exports only the module entry points', () => {
    const binary = path.join(prebuiltProject, 'node_modules', 'argline', shippedBinary);
    assert.doesNotMatch(elfSections(binary), /\.symtab/);
    assert.deepEqual(dynamicSymbols(binary, '--defined-only').sort(), [
      'napi_register_module_v1',
      'node_api_module_get_api_version_v1',
    ]);
  });

  it('pins the lowest Node-API version that has every function the binary calls', () => {
    const binary = path.join(prebuiltProject, 'node_modules', 'argline', shippedBinary);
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

  it('needs neither install scripts nor the optional build tools where the prebuilt binary fits', () => {
    const project = emptyProject('bare');
    const env = cleanEnv({ PATH: noCompilerPath });
    run('npm', ['install', '--ignore-scripts', '--omit=optional', tarball], { cwd: project, env });
    assert.deepEqual(fs.readdirSync(path.join(project, 'node_modules')).filter((name) => !name.startsWith('.')), ['argline']);
    writeCallers(project);
    assert.deepEqual(callFrom(project, 'call.cjs', env), expected);
    assert.deepEqual(callFrom(project, 'call.mjs', env), expected);

    // Where a source build is then needed, the install step says what is missing.
    fs.rmSync(path.join(project, 'node_modules', 'argline', 'prebuilds'), { recursive: true });
    assert.throws(
      () => run('npm', ['rebuild', 'argline', '--foreground-scripts'], { cwd: project, env }),
      /cmake-js is not installed.*without --omit=optional/s,
    );
  });

  it('without a matching prebuilt binary: the loader says what to do, and doing it builds from source', () => {
    const project = emptyProject('no-prebuilt');
    run('npm', ['install', '--ignore-scripts', tarball], { cwd: project });
    const installed = path.join(project, 'node_modules', 'argline');
    // What a platform the package ships nothing for looks like.
    fs.rmSync(path.join(installed, 'prebuilds'), { recursive: true });
    writeCallers(project);

    // The WebAssembly build serves there; only without it too does the
    // loader fail.
    assert.deepEqual(callFrom(project, 'call.cjs'), expected);
    assert.equal(run('node', ['-p', "require('argline').backend"], { cwd: project }).trim(), 'wasm');
    fs.rmSync(path.join(installed, 'wasm', 'argline.wasm'));
    assert.throws(() => run('node', ['call.cjs'], { cwd: project }), (error) => {
      assert.match(error.stderr, /code: 'ARGLINE_NOT_BUILT'/);
      assert.match(error.stderr, /no usable native module for/);
      assert.match(error.stderr, /npm rebuild argline/);
      return true;
    });

    const output = run('npm', ['rebuild', 'argline', '--foreground-scripts'], { cwd: project });
    assert.match(output, /argline: building from source: no prebuilt binary for/);
    assert.ok(fs.existsSync(path.join(installed, 'build', 'Release', 'argline.node')));
    assert.deepEqual(callFrom(project, 'call.cjs'), expected);
    assert.deepEqual(callFrom(project, 'call.mjs'), expected);
  });

  it('builds from source on request even where a prebuilt binary fits', () => {
    const project = emptyProject('from-source');
    const output = run('npm', ['install', '--foreground-scripts', tarball], {
      cwd: project,
      env: cleanEnv({ ARGLINE_BUILD_FROM_SOURCE: '1' }),
    });
    assert.match(output, /argline: building from source: asked for/);
    assert.ok(fs.existsSync(path.join(project, 'node_modules', 'argline', 'build', 'Release', 'argline.node')));
    writeCallers(project);
    assert.deepEqual(callFrom(project, 'call.cjs'), expected);
  });

  it('has declarations that pass tsc --strict for CommonJS and ES module consumers', () => {
    const tsc = path.join(root, 'node_modules', 'typescript', 'bin', 'tsc');
    for (const kind of ['commonjs', 'esm']) {
      const consumer = path.join(prebuiltProject, kind);
      fs.cpSync(path.join(root, 'test', 'types', kind), consumer, { recursive: true });
      // On failure the compiler's diagnostics are in the thrown error's output.
      run(process.execPath, [tsc, '--project', consumer, '--pretty', 'false'], { cwd: consumer });
    }
  });

  it('passes publint and Are the Types Wrong on the tarball', () => {
    const bin = path.join(root, 'node_modules', '.bin');
    run(path.join(bin, 'publint'), ['--strict', tarball], { cwd: scratch });
    run(path.join(bin, 'attw'), ['--format', 'ascii', tarball], { cwd: scratch, env: cleanEnv({ NO_COLOR: '1' }) });
  });
});
