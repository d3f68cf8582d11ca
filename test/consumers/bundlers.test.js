'use strict';

// The packed tarball bundled as users bundle it, and each bundle run: for
// Node.js (serverless functions, server frameworks) with esbuild, webpack
// and `bun build --compile`, each run from a folder that holds nothing but
// the bundler's output; for browsers with esbuild and `bun build`, each
// loaded in headless Chromium from a server that answers unknown paths with
// its index page, as single-page apps are served. The commands are the
// README's. The bundlers are the project's own devDependencies; Bun comes
// from the tool cache.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { npmEnv, unpackedPackage } = require('../../scripts/tool-cache.js');
const { dumpReportedDom } = require('./chromium.js');
const { installedProject } = require('./packed.js');

const root = path.join(__dirname, '..', '..');
const bin = path.join(root, 'node_modules', '.bin');
const bun = () => path.join(unpackedPackage('@oven/bun-linux-x64@1.5.0'), 'bin', 'bun');

const config = {
  options: [{ name: 'command' }, { name: 'service' }],
  prefixes: ['--', '-'],
  separators: ['=', ':'],
  quotes: [['"', '"']],
};
const line = '/deploy web "blue green" --env=prod --force';
const expected = { command: '/deploy', service: 'web', __text: 'blue green', env: 'prod', force: 'true' };

// The user's code: print the backend and the parse, through require, import
// and the default import.
const call = (name) => `${name}.parser(${JSON.stringify(line)}, ${JSON.stringify(config)})`;
const apps = {
  'app.cjs': `const argline = require('argline');\nconsole.log(JSON.stringify([argline.backend, ${call('argline')}]));\n`,
  'app.mjs':
    "import argline, { init } from 'argline';\nawait init();\n" +
    `console.log(JSON.stringify([argline.backend, ${call('argline')}]));\n`,
  // For a page: the default URL first (which a bundle cannot follow), then
  // the URL of the file the bundler copied; init must recover from the
  // first.
  'page.js':
    "import argline from 'argline';\nimport wasmUrl from 'argline/wasm/argline.wasm';\n\n" +
    'const report = {};\n' +
    'const failure = (error) => ({ code: error.code, message: error.message });\n' +
    'argline.init().then(() => ({ loaded: true }), failure)\n' +
    '  .then((first) => { report.first = first; return argline.init(wasmUrl); })\n' +
    `  .then(() => { report.result = [argline.backend, ${call('argline')}]; }, (error) => { report.result = failure(error); })\n` +
    '  .then(() => { document.body.dataset.report = JSON.stringify(report); });\n',
  'webpack.config.cjs':
    "const path = require('node:path');\n" +
    'module.exports = {\n' +
    "  target: 'node',\n  mode: 'production',\n  entry: './app.cjs',\n" +
    "  output: { path: path.join(__dirname, process.env.OUT), filename: 'app.js' },\n" +
    // The README's rule; the test's webpack finds node-loader in the checkout.
    "  module: { rules: process.env.NO_RULE ? [] : [{ test: /\\.node$/, loader: 'node-loader' }] },\n" +
    `  resolveLoader: { modules: ['node_modules', ${JSON.stringify(path.join(root, 'node_modules'))}] },\n` +
    '};\n',
};

const esmBanner = "--banner:js=import { createRequire } from 'node:module'; const require = createRequire(import.meta.url);";

let project;

// Runs a command in the project; returns its status and output, never throws.
function attempt(command, args, options = {}) {
  const result = spawnSync(command, args, { cwd: project, encoding: 'utf8', env: npmEnv(), ...options });
  if (result.error) throw result.error;
  return { status: result.status, output: result.stdout + result.stderr, stdout: result.stdout };
}

function run(command, args, options) {
  const result = attempt(command, args, options);
  assert.equal(result.status, 0, `${command} ${args.join(' ')}:\n${result.output}`);
  return result.stdout;
}

// Copies the bundler's output folder to a new folder of its own, with no
// node_modules anywhere above it, and returns that folder.
function shipped(out) {
  const target = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-shipped-'));
  fs.cpSync(path.join(project, out), target, { recursive: true });
  return target;
}

before(() => {
  project = installedProject('bundled', apps);
});

after(() => fs.rmSync(project, { recursive: true, force: true }));

describe('bundled for Node.js', () => {
  const esbuild = (args) => [path.join(bin, 'esbuild'), args];
  const bundles = [
    {
      name: 'esbuild --platform=node, CommonJS, --loader:.node=copy',
      build: (out) => esbuild(['app.cjs', '--bundle', '--platform=node', `--outdir=${out}`, '--loader:.node=copy']),
      main: 'app.js',
    },
    {
      name: 'esbuild --platform=node, CommonJS, --loader:.node=file',
      build: (out) => esbuild(['app.cjs', '--bundle', '--platform=node', `--outdir=${out}`, '--loader:.node=file']),
      main: 'app.js',
    },
    {
      name: 'esbuild --platform=node --format=esm with the createRequire banner, --loader:.node=copy',
      build: (out) =>
        esbuild(['app.mjs', '--bundle', '--platform=node', '--format=esm', `--outfile=${out}/app.mjs`, '--loader:.node=copy', esmBanner]),
      main: 'app.mjs',
    },
    {
      name: 'esbuild --platform=node --format=esm with the createRequire banner, --loader:.node=file',
      build: (out) =>
        esbuild(['app.mjs', '--bundle', '--platform=node', '--format=esm', `--outfile=${out}/app.mjs`, '--loader:.node=file', esmBanner]),
      main: 'app.mjs',
    },
    {
      name: "webpack 5, target 'node', node-loader",
      build: (out) => [path.join(bin, 'webpack'), ['--config', 'webpack.config.cjs'], { OUT: out }],
      main: 'app.js',
    },
  ];

  for (const { name, build, main } of bundles) {
    it(`${name}: runs the native module from the output folder alone, and WebAssembly without the binaries`, (t) => {
      const out = `out-${bundles.findIndex((bundle) => bundle.name === name)}`;
      const [command, args, env = {}] = build(out);
      const built = attempt(command, args, { env: { ...npmEnv(), ...env } });
      t.diagnostic(`${path.basename(command)} ${args.join(' ')}\n${built.output.trim()}`);
      assert.equal(built.status, 0, built.output);
      assert.doesNotMatch(built.output, /warning/i);
      const folder = shipped(out);
      try {
        assert.deepEqual(JSON.parse(run(process.execPath, [main], { cwd: folder })), ['native', expected]);
        // Deployed without its binaries, the bundle still runs: the
        // WebAssembly build travels inside it.
        for (const file of fs.readdirSync(folder)) if (file.endsWith('.node')) fs.rmSync(path.join(folder, file));
        assert.deepEqual(JSON.parse(run(process.execPath, [main], { cwd: folder })), ['wasm', expected]);
      } finally {
        fs.rmSync(folder, { recursive: true, force: true });
      }
    });
  }

  it('deployed with neither the binary nor the WebAssembly bytes, the bundle says it lacks them', () => {
    // The bytes kept out of the bundle, and the copied binaries not deployed.
    const [command, args] = esbuild([
      'app.cjs', '--bundle', '--platform=node', '--outdir=out-neither', '--loader:.node=copy', '--external:./argline-bytes.js',
    ]);
    run(command, args);
    const folder = shipped('out-neither');
    try {
      for (const file of fs.readdirSync(folder)) if (file.endsWith('.node')) fs.rmSync(path.join(folder, file));
      const { status, output } = attempt(process.execPath, ['app.js'], { cwd: folder });
      assert.notEqual(status, 0, output);
      assert.match(output, /code: 'ARGLINE_NOT_BUNDLED'/);
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  it('without a loader for .node files, each bundler stops and names the binary', () => {
    const builds = [
      esbuild(['app.cjs', '--bundle', '--platform=node', '--outdir=out-no-loader']),
      esbuild(['app.mjs', '--bundle', '--platform=node', '--format=esm', '--outdir=out-no-loader-esm', esmBanner]),
      [path.join(bin, 'webpack'), ['--config', 'webpack.config.cjs'], { OUT: 'out-no-rule', NO_RULE: '1' }],
    ];
    for (const [command, args, env = {}] of builds) {
      const built = attempt(command, args, { env: { ...npmEnv(), ...env } });
      assert.notEqual(built.status, 0, `${command} ${args.join(' ')} built:\n${built.output}`);
      assert.match(built.output, /prebuilds[\\/]linux-x64[\\/]argline\.node/);
    }
  });

  it('bun build --compile: one executable that runs the native module anywhere', () => {
    run(bun(), ['build', 'app.mjs', '--compile', '--outfile', 'out-bun/app']);
    const folder = shipped('out-bun');
    try {
      // Not even the package is where it was built.
      fs.renameSync(path.join(project, 'node_modules'), path.join(project, 'node_modules.away'));
      assert.deepEqual(JSON.parse(run(path.join(folder, 'app'), [], { cwd: folder })), ['native', expected]);
    } finally {
      fs.renameSync(path.join(project, 'node_modules.away'), path.join(project, 'node_modules'));
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});

describe('bundled for browsers', () => {
  let server;
  let origin;
  let served = null;

  before(async () => {
    // Every unknown path gets the index page, with status 200.
    const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
    server = http.createServer((request, response) => {
      const wanted = path.join(served, path.normalize(new URL(request.url, 'http://localhost').pathname));
      const file = wanted.startsWith(served) && fs.statSync(wanted, { throwIfNoEntry: false })?.isFile() ? wanted : path.join(served, 'index.html');
      response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
      response.end(fs.readFileSync(file));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    origin = `http://127.0.0.1:${server.address().port}`;
  });

  after(() => server.close());

  const bundles = [
    {
      name: 'esbuild, default (iife) format, --loader:.wasm=file',
      build: (out) => [path.join(bin, 'esbuild'), ['page.js', '--bundle', `--outdir=${out}`, '--loader:.wasm=file']],
      script: '<script src="page.js"></script>',
      // A classic script has no import.meta.url to find the file from.
      first: { code: 'ARGLINE_WASM_NOT_LOADED', message: /cannot tell where argline\.wasm is.*pass its URL to init\(\)/ },
    },
    {
      name: 'esbuild --format=esm, --loader:.wasm=file',
      build: (out) => [path.join(bin, 'esbuild'), ['page.js', '--bundle', '--format=esm', `--outdir=${out}`, '--loader:.wasm=file']],
      script: '<script type="module" src="page.js"></script>',
      // The default URL is beside the bundle, where nothing was copied:
      // the server's index page comes back, and the error says so.
      first: { code: 'ARGLINE_WASM_NOT_LOADED', message: /from http:\/\/127\.0\.0\.1:\d+\/argline\.wasm: got \d+ bytes of text\/html.*starting "<!doctype html>.*not a WebAssembly module/ },
    },
    {
      name: 'bun build, no flag',
      build: (out) => [bun(), ['build', 'page.js', `--outdir=${out}`]],
      script: '<script type="module" src="page.js"></script>',
      first: { code: 'ARGLINE_WASM_NOT_LOADED', message: /argline\.wasm: got \d+ bytes of text\/html/ },
    },
  ];

  for (const { name, build, script, first } of bundles) {
    it(`${name}: the page loads the module the bundler copied, after init failed once`, async (t) => {
      const out = `web-${bundles.findIndex((bundle) => bundle.name === name)}`;
      const [command, args] = build(out);
      const built = attempt(command, args);
      t.diagnostic(`${path.basename(command)} ${args.join(' ')}\n${built.output.trim()}`);
      assert.equal(built.status, 0, built.output);
      fs.writeFileSync(path.join(project, out, 'index.html'), `<!doctype html>\n<meta charset="utf-8">\n<body>${script}</body>\n`);
      served = path.join(project, out);
      const dom = await dumpReportedDom(`${origin}/index.html`);
      const attribute = dom.match(/data-report="([^"]*)"/)?.[1];
      assert.ok(attribute, `the page reported nothing:\n${dom}`);
      const report = JSON.parse(attribute.replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&'));
      t.diagnostic(JSON.stringify(report));
      assert.equal(report.first.code, first.code);
      assert.match(report.first.message, first.message);
      assert.deepEqual(report.result, ['wasm', expected]);
    });
  }
});
