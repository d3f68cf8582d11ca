'use strict';

// The packed tarball installed into an empty project and used where the
// README says it works without a bundler: Deno 2 with only the permissions
// the README names, Jest in its node and jsdom environments with no setting,
// and code written for both server and browser (the README's
// browser snippet) under Node.js. Deno comes from the tool cache, Jest from
// the project's devDependencies.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { cacheRoot, npmEnv, unpackedPackage } = require('../../scripts/tool-cache.js');
const { installedProject } = require('./packed.js');

const root = path.join(__dirname, '..', '..');

const { config, expected, callOn } = require('./sample-call.js');
const call = callOn('');

const files = {
  // The README's snippet for code that runs on the server and in a browser.
  'shared.mjs':
    "import { init, parser, backend } from 'argline';\nawait init();\n" +
    `console.log(JSON.stringify([backend, ${call}]));\n`,
  'wasm.mjs':
    "import wasm, { init, parser, tokenize } from 'argline/wasm';\nawait init();\n" +
    `console.log(JSON.stringify([wasm.backend, ${call}, tokenize('a "b c"', ${JSON.stringify(config)})]));\n`,
  // The same test under each environment: the backend the run expects for
  // `argline`, and WebAssembly for `argline/wasm`.
  ...Object.fromEntries(
    [['node', 'node'], ['jsdom', require.resolve('jest-environment-jsdom')]].map(([name, environment]) => [
      `${name}.test.js`,
      `/** @jest-environment ${environment} */\n` +
        "const argline = require('argline');\nconst wasm = require('argline/wasm');\n\n" +
        `test('parses under ${name}', () => {\n` +
        `  expect(typeof document).toBe(${JSON.stringify(name === 'jsdom' ? 'object' : 'undefined')});\n` +
        "  expect([argline.backend, wasm.backend]).toEqual([process.env.EXPECTED_BACKEND, 'wasm']);\n" +
        `  expect(argline.${call}).toEqual(${JSON.stringify(expected)});\n` +
        `  expect(wasm.${call}).toEqual(${JSON.stringify(expected)});\n` +
        `  expect(wasm.tokenize('a "b c"', ${JSON.stringify(config)})).toEqual(['a', 'b c']);\n` +
        '});\n',
    ]),
  ),
};

let project;

function attempt(command, args, env = {}) {
  const result = spawnSync(command, args, { cwd: project, encoding: 'utf8', env: { ...npmEnv(), ...env } });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

function run(command, args, env) {
  const result = attempt(command, args, env);
  assert.equal(result.status, 0, `${command} ${args.join(' ')}:\n${result.stdout}${result.stderr}`);
  return result;
}

before(() => {
  project = installedProject('installed', files);
});

after(() => fs.rmSync(project, { recursive: true, force: true }));

describe('Node.js', () => {
  it('runs code shared with a browser: init resolves at once, and every entry has a default export', () => {
    assert.deepEqual(JSON.parse(run(process.execPath, ['shared.mjs']).stdout), ['native', expected]);
    assert.deepEqual(JSON.parse(run(process.execPath, ['wasm.mjs']).stdout), ['wasm', expected, ['a', 'b c']]);
  });
});

describe('Deno 2.9.6', () => {
  const deno = (args, env = {}) =>
    attempt(path.join(unpackedPackage('@deno/linux-x64-glibc@2.9.6'), 'deno'), ['run', '--no-lock', ...args], {
      DENO_DIR: path.join(cacheRoot(), 'deno'),
      DENO_NO_UPDATE_CHECK: '1',
      NO_COLOR: '1',
      ...env,
    });

  it('loads the native module with --allow-read --allow-ffi alone, asking for nothing else', () => {
    // ARGLINE_FORCE_WASM is not read without --allow-env: still native.
    const result = deno(['--allow-read', '--allow-ffi', 'shared.mjs'], { ARGLINE_FORCE_WASM: '1' });
    assert.equal(result.status, 0, result.stderr);
    assert.equal(result.stderr, '');
    assert.deepEqual(JSON.parse(result.stdout), ['native', expected]);
    // With --allow-env it is read.
    const forced = deno(['--allow-read', '--allow-ffi', '--allow-env=ARGLINE_FORCE_WASM', 'shared.mjs'], { ARGLINE_FORCE_WASM: '1' });
    assert.equal(forced.status, 0, forced.stderr);
    assert.equal(JSON.parse(forced.stdout)[0], 'wasm');
  });

  it('without --allow-ffi, says which flag to add instead of quietly running WebAssembly', () => {
    for (const flags of [['--allow-read'], []]) {
      const result = deno([...flags, 'shared.mjs']);
      assert.notEqual(result.status, 0, result.stdout);
      assert.match(result.stderr, /argline: Deno loads the native module only with --allow-ffi/, `flags: ${flags}`);
      // Deno's own refusal is the cause, and it is of nothing but the binary.
      assert.match(result.stderr, /Caused by: NotCapable: Requires ffi access to "[^"]*argline\.node"/, `flags: ${flags}`);
      assert.doesNotMatch(result.stderr, /Requires (env|sys|read) access/, `flags: ${flags}`);
    }
  });

  it('runs argline/wasm with no permission at all', () => {
    const result = deno(['wasm.mjs']);
    assert.equal(result.status, 0, result.stderr);
    assert.deepEqual(JSON.parse(result.stdout), ['wasm', expected, ['a', 'b c']]);
  });
});

describe('Jest 30, in the node and jsdom environments', () => {
  const jest = (jestConfig, env) => {
    fs.writeFileSync(path.join(project, 'jest.config.json'), JSON.stringify(jestConfig));
    return attempt(
      process.execPath,
      [path.join(root, 'node_modules', 'jest', 'bin', 'jest.js'), '--config', 'jest.config.json', '--rootDir', project, '--ci', '--no-cache'],
      env,
    );
  };
  const prebuilt = () => path.join(project, 'node_modules', 'argline', 'prebuilds', 'linux-x64');

  // Jest's module system has no require() of ES modules, and its jsdom
  // environment resolves the browser condition and has no TextEncoder.
  const runs = [
    { name: 'no setting', jestConfig: {}, backend: 'native' },
    { name: 'the Node.js export conditions', jestConfig: { testEnvironmentOptions: { customExportConditions: ['node', 'node-addons'] } }, backend: 'native' },
    { name: 'ARGLINE_FORCE_WASM=1', jestConfig: {}, env: { ARGLINE_FORCE_WASM: '1' }, backend: 'wasm' },
    { name: 'no binary that fits', jestConfig: {}, withoutBinary: true, backend: 'wasm' },
  ];

  for (const { name, jestConfig, env = {}, withoutBinary = false, backend } of runs) {
    it(`${name}: argline runs ${backend}, argline/wasm WebAssembly`, (t) => {
      if (withoutBinary) fs.renameSync(prebuilt(), `${prebuilt()}.away`);
      try {
        const result = jest(jestConfig, { ...env, EXPECTED_BACKEND: backend });
        t.diagnostic(result.stderr.trim());
        assert.equal(result.status, 0, result.stdout + result.stderr);
        assert.match(result.stderr, /Tests: +2 passed, 2 total/);
      } finally {
        if (withoutBinary) fs.renameSync(`${prebuilt()}.away`, prebuilt());
      }
    });
  }
});
