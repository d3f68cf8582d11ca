'use strict';

// The packed tarball installed by Yarn 4 with Plug'n'Play, which puts no
// node_modules folder anywhere: a CommonJS app runs the native module with
// no setting; an ES module app needs Yarn's own ES module loader
// (pnpEnableEsmLoader), which is Yarn's limit for every package and what the
// README says. Yarn comes from the tool cache (its npm package's bundle).
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { npmEnv, unpackedPackage } = require('../../scripts/tool-cache.js');
const { packedTarball } = require('./packed.js');

const { expected, callOn } = require('./sample-call.js');
const call = callOn('argline.');

const files = {
  'app.cjs': `const argline = require('argline');\nconsole.log(JSON.stringify([argline.backend, ${call}]));\n`,
  'app.mjs': `import argline from 'argline';\nconsole.log(JSON.stringify([argline.backend, ${call}]));\n`,
};

let project;

function yarn(args) {
  const yarnJs = path.join(unpackedPackage('@yarnpkg/cli-dist@4.18.1'), 'bin', 'yarn.js');
  const result = spawnSync(process.execPath, [yarnJs, ...args], {
    cwd: project,
    encoding: 'utf8',
    // Yarn turns on immutable installs where CI is set; this project is made
    // fresh for the test, so its lockfile is written on purpose.
    env: {
      ...npmEnv(),
      YARN_ENABLE_TELEMETRY: '0',
      YARN_ENABLE_GLOBAL_CACHE: '0',
      YARN_ENABLE_IMMUTABLE_INSTALLS: 'false',
    },
  });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, output: result.stdout + result.stderr };
}

// Installs with these .yarnrc.yml settings on top of Plug'n'Play's.
function install(settings) {
  fs.writeFileSync(path.join(project, '.yarnrc.yml'), ['nodeLinker: pnp', ...settings].join('\n') + '\n');
  const installed = yarn(['install']);
  assert.equal(installed.status, 0, installed.output);
}

before(() => {
  project = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-yarn-pnp-'));
  const { tarball } = packedTarball();
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'yarn-pnp', private: true, dependencies: { argline: `file:${tarball}` } }));
  for (const [file, source] of Object.entries(files)) fs.writeFileSync(path.join(project, file), source);
});

after(() => fs.rmSync(project, { recursive: true, force: true }));

describe("Yarn 4.18, Plug'n'Play", () => {
  it('a CommonJS app runs the native module with no setting', (t) => {
    install([]);
    assert.ok(!fs.existsSync(path.join(project, 'node_modules')));
    const ran = yarn(['node', 'app.cjs']);
    t.diagnostic(`printed: ${ran.stdout.trim()}`);
    assert.equal(ran.status, 0, ran.output);
    assert.deepEqual(JSON.parse(ran.stdout), ['native', expected]);
  });

  it('an ES module app: ERR_MODULE_NOT_FOUND without pnpEnableEsmLoader, the native module with it', (t) => {
    install([]);
    const refused = yarn(['node', 'app.mjs']);
    assert.notEqual(refused.status, 0);
    assert.match(refused.output, /ERR_MODULE_NOT_FOUND/);
    install(['pnpEnableEsmLoader: true']);
    const ran = yarn(['node', 'app.mjs']);
    t.diagnostic(`printed: ${ran.stdout.trim()}`);
    assert.equal(ran.status, 0, ran.output);
    assert.deepEqual(JSON.parse(ran.stdout), ['native', expected]);
  });
});
