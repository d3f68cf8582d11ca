'use strict';

// The packed tarball bundled, with no setting of argline's, by the bundlers
// that cannot ship a .node file: Rollup with node-resolve and commonjs, for
// Node.js and for browsers, Vite's SSR build with `ssr.noExternal: true`,
// and Parcel's and Vite's default builds for browsers; and by webpack for
// browsers, where no binary serves. They must build without an error and
// run WebAssembly, as the binary is not in the bundle; Vite's default SSR
// build, which leaves argline in node_modules, runs the native module. Each
// page calls a bare init(). Vitest, which runs on Vite, runs the package as
// Node.js does. The bundlers come from npm, into one project shared by
// every case; webpack is the checkout's own.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { npmEnv } = require('../../scripts/tool-cache.js');
const { dumpReportedDom } = require('./chromium.js');
const { installedProject } = require('./packed.js');
const { staticServer } = require('./static-server.js');

const bundlers = ['rollup@4.71.1', '@rollup/plugin-node-resolve@16.1.0', '@rollup/plugin-commonjs@29.1.2', 'vite@8.4.4', 'parcel@2.16.4', 'vitest@5.1.2'];

const { config, expected, callOn } = require('./sample-call.js');
const call = callOn('argline.');

const files = {
  'app.cjs': `const argline = require('argline');\nconsole.log(JSON.stringify([argline.backend, ${call}]));\n`,
  'app.mjs': `import argline, { init } from 'argline';\nawait init();\nconsole.log(JSON.stringify([argline.backend, ${call}]));\n`,
  // A bare init(): the page knows no URL of the module.
  'page.js':
    "import argline, { init } from 'argline';\n" +
    `init().then(() => [argline.backend, ${call}], (error) => ({ code: error.code, message: error.message }))\n` +
    '  .then((report) => { document.body.dataset.report = JSON.stringify(report); });\n',
  'index.html': '<!doctype html>\n<meta charset="utf-8">\n<body><script type="module" src="./page.js"></script></body>\n',
  'rollup.config.mjs':
    "import { nodeResolve } from '@rollup/plugin-node-resolve';\nimport commonjs from '@rollup/plugin-commonjs';\n\n" +
    'const { INPUT: input, OUT: dir, FORMAT: format, BROWSER } = process.env;\n' +
    "export default { input, output: { dir, format, entryFileNames: format === 'es' ? '[name].mjs' : '[name].cjs' },\n" +
    "  plugins: [nodeResolve({ browser: BROWSER === '1' }), commonjs()] };\n",
  // Vitest, which runs on Vite: the backend the run expects, and
  // WebAssembly for argline/wasm.
  'parse.test.mjs':
    "import { expect, test } from 'vitest';\nimport argline from 'argline';\nimport wasm from 'argline/wasm';\n\n" +
    "test('parses', () => {\n" +
    "  expect([argline.backend, wasm.backend]).toEqual([process.env.EXPECTED_BACKEND, 'wasm']);\n" +
    `  expect(${call}).toEqual(${JSON.stringify(expected)});\n` +
    `  expect(${call.replace('argline.', 'wasm.')}).toEqual(${JSON.stringify(expected)});\n` +
    '});\n',
  'vite.web.config.mjs': "export default { logLevel: 'warn', build: { outDir: process.env.OUT } };\n",
  // webpack's defaults for browsers, and a classic script.
  'webpack.web.config.cjs':
    "const path = require('node:path');\n" +
    "module.exports = { mode: 'production', entry: './page.js', output: { path: path.join(__dirname, process.env.OUT), filename: 'page.js' } };\n",
  'vite.config.mjs':
    'export default {\n' +
    "  logLevel: 'warn',\n" +
    "  ssr: { noExternal: process.env.NO_EXTERNAL === '1' ? true : undefined },\n" +
    "  build: { ssr: 'app.mjs', outDir: process.env.OUT, rollupOptions: { output: { entryFileNames: 'app.mjs' } } },\n" +
    '};\n',
};

let project;

function attempt(command, args, { cwd = project, env = {} } = {}) {
  const result = spawnSync(command, args, { cwd, encoding: 'utf8', env: { ...npmEnv(), ...env } });
  if (result.error) throw result.error;
  return { status: result.status, output: result.stdout + result.stderr, stdout: result.stdout };
}

function run(command, args, options) {
  const result = attempt(command, args, options);
  assert.equal(result.status, 0, `${command} ${args.join(' ')}:\n${result.output}`);
  return result;
}

const bin = (name) => path.join(project, 'node_modules', '.bin', name);

// Runs `main` from a copy of the output folder, with no node_modules
// anywhere above it; returns what it printed, parsed.
function runShipped(out, main) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-shipped-'));
  try {
    fs.cpSync(path.join(project, out), folder, { recursive: true });
    return JSON.parse(run(process.execPath, [main], { cwd: folder }).stdout);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

before(() => {
  project = installedProject('bundlers-without-addons', files);
  // @lezer/lr 1.4.14 broke the JSON reader Parcel 2.16 reads package.json
  // with ("Undefined dialect json specified"); the release before it works.
  const manifest = JSON.parse(fs.readFileSync(path.join(project, 'package.json'), 'utf8'));
  manifest.overrides = { '@lezer/lr': '1.4.13' };
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify(manifest, null, 2));
  run('npm', ['install', '--save-dev', ...bundlers]);
});

after(() => fs.rmSync(project, { recursive: true, force: true }));

describe('bundled for Node.js', () => {
  const builds = [
    { name: 'Rollup, node-resolve and commonjs, CommonJS output', command: 'rollup', args: ['-c'], env: { INPUT: 'app.cjs', FORMAT: 'cjs' }, main: 'app.cjs', backend: 'wasm' },
    { name: 'Rollup, node-resolve and commonjs, ES module output', command: 'rollup', args: ['-c'], env: { INPUT: 'app.mjs', FORMAT: 'es' }, main: 'app.mjs', backend: 'wasm' },
    { name: 'Vite SSR, ssr.noExternal: true', command: 'vite', args: ['build'], env: { NO_EXTERNAL: '1' }, main: 'app.mjs', backend: 'wasm' },
  ];

  for (const [index, { name, command, args, env, main, backend }] of builds.entries()) {
    it(`${name}: builds and runs ${backend} from the output folder alone`, (t) => {
      const out = `node-${index}`;
      const built = run(bin(command), args, { env: { ...env, OUT: out } });
      t.diagnostic(`${command} ${args.join(' ')} (${JSON.stringify(env)})\n${built.output.trim()}`);
      const printed = runShipped(out, main);
      t.diagnostic(`printed: ${JSON.stringify(printed)}`);
      assert.deepEqual(printed, [backend, expected]);
    });
  }

  it('Vite SSR, default: argline stays in node_modules, and the native module runs', (t) => {
    run(bin('vite'), ['build'], { env: { OUT: 'node-vite-external' } });
    const printed = JSON.parse(run(process.execPath, [path.join('node-vite-external', 'app.mjs')]).stdout);
    t.diagnostic(`printed: ${JSON.stringify(printed)}`);
    assert.deepEqual(printed, ['native', expected]);
  });
});

describe('Vitest 5, no setting', () => {
  for (const [name, env, backend] of [['default', {}, 'native'], ['ARGLINE_FORCE_WASM=1', { ARGLINE_FORCE_WASM: '1' }, 'wasm']]) {
    it(`${name}: argline runs ${backend}, argline/wasm WebAssembly`, (t) => {
      const ran = run(bin('vitest'), ['run', 'parse.test.mjs'], { env: { ...env, EXPECTED_BACKEND: backend, NO_COLOR: '1' } });
      t.diagnostic(ran.output.trim());
      assert.match(ran.output, /Tests\s+1 passed/);
    });
  }
});

describe('bundled for browsers', () => {
  let server;

  before(async () => {
    server = await staticServer();
  });

  after(() => server.close());

  const builds = [
    { name: 'Parcel 2, default', command: 'parcel', args: (out) => ['build', 'index.html', '--dist-dir', out, '--no-cache'] },
    // Rollup copies no .wasm file: the bytes come from their own chunk.
    {
      name: 'Rollup, node-resolve with browser: true, ES module output',
      command: 'rollup',
      args: () => ['-c'],
      env: { INPUT: 'page.js', FORMAT: 'es', BROWSER: '1' },
      page: '<script type="module" src="./page.mjs"></script>',
    },
    { name: 'Vite, default', command: 'vite', args: () => ['build', '--config', 'vite.web.config.mjs'] },
    // The checkout's webpack, which the bundlers' tests for Node.js run too.
    {
      name: 'webpack 5, default target',
      command: 'webpack',
      fromCheckout: true,
      args: () => ['--config', 'webpack.web.config.cjs'],
      page: '<script src="./page.js"></script>',
    },
  ];

  for (const [index, { name, command, fromCheckout, args, env = {}, page }] of builds.entries()) {
    it(`${name}: a bare init() loads the module, and the page parses`, async (t) => {
      const out = `web-${index}`;
      const binary = fromCheckout ? path.join(__dirname, '..', '..', 'node_modules', '.bin', command) : bin(command);
      const built = run(binary, args(out), { env: { ...env, OUT: out } });
      t.diagnostic(`${command} ${args(out).join(' ')} (${JSON.stringify(env)})\n${built.output.trim()}`);
      if (page !== undefined) fs.writeFileSync(path.join(project, out, 'index.html'), `<!doctype html>\n<meta charset="utf-8">\n<body>${page}</body>\n`);
      server.serve(path.join(project, out));
      const dom = await dumpReportedDom(`${server.origin}/index.html`);
      const attribute = dom.match(/data-report="([^"]*)"/)?.[1];
      assert.ok(attribute, `the page reported nothing:\n${dom}`);
      const report = JSON.parse(attribute.replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&'));
      t.diagnostic(`printed: ${JSON.stringify(report)}`);
      assert.deepEqual(report, ['wasm', expected]);
    });
  }
});
