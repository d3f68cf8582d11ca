'use strict';

// The core as a C++ library: installed with CMake and found by another
// project with find_package, or added to it with add_subdirectory; either way
// the example program calls run_parser with no Node.js involved.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { before, describe, it } = require('node:test');

const root = path.join(__dirname, '..', '..');
const scratch = path.join(root, 'build', 'consumers', 'cpp-library');
const example = path.join(root, 'examples', 'cpp-consumer');
const prefix = path.join(scratch, 'prefix');
const jobs = String(os.availableParallelism());

function run(command, args) {
  return execFileSync(command, args, { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function buildExample(buildDir, configureArgs) {
  run('cmake', ['-S', example, '-B', buildDir, ...configureArgs]);
  run('cmake', ['--build', buildDir, '--parallel', jobs]);
  return path.join(buildDir, 'parse_line');
}

const line = '/deploy web "blue green" extra --env=prod --replicas:3 --force';
const expected = [
  '__text=blue green extra',
  'command=/deploy',
  'env=prod',
  'force=true',
  'replicas=3',
  'service=web',
  '',
].join('\n');

describe('the core as a C++ library', () => {
  before(() => {
    fs.rmSync(scratch, { recursive: true, force: true });
    const coreBuild = path.join(scratch, 'core');
    run('cmake', ['-S', root, '-B', coreBuild, `-DCMAKE_INSTALL_PREFIX=${prefix}`]);
    run('cmake', ['--build', coreBuild, '--parallel', jobs]);
    run('cmake', ['--install', coreBuild]);
  });

  it('installs the library, the public headers and a package config, and nothing of the addon', () => {
    const installed = fs.readdirSync(prefix, { recursive: true }).map((file) => file.split(path.sep).join('/'));
    for (const file of [
      'include/argline.hpp',
      'include/argline/run_parser.hpp',
      'include/argline/compiled_config.hpp',
      'lib/libargline_core.a',
      'lib/cmake/argline/arglineConfig.cmake',
      'lib/cmake/argline/arglineConfigVersion.cmake',
      'lib/cmake/argline/arglineTargets.cmake',
    ]) {
      assert.ok(installed.includes(file), `${file} is installed`);
    }
    assert.deepEqual(installed.filter((file) => /\.node$|node_api|utf8\.hpp/.test(file)), []);
  });

  it('exports a target that points into the install prefix, not the source tree', () => {
    const targets = fs.readFileSync(path.join(prefix, 'lib', 'cmake', 'argline', 'arglineTargets.cmake'), 'utf8');
    assert.match(targets, /add_library\(argline::core STATIC IMPORTED\)/);
    assert.ok(!targets.includes(path.join(root, 'core')), 'no path into the source tree');
  });

  it('serves find_package(argline) to a project that knows only the install prefix', () => {
    const program = buildExample(path.join(scratch, 'find-package'), [`-DCMAKE_PREFIX_PATH=${prefix}`]);
    assert.equal(run(program, [line]), expected);
    // One compiled configuration, two lines.
    assert.equal(run(program, [line, 'restart db -v']), `${expected}\n=true\ncommand=restart\nservice=db\n`);
  });

  it('serves add_subdirectory to a project that builds it from source', () => {
    const program = buildExample(path.join(scratch, 'add-subdirectory'), [`-DARGLINE_SOURCE_DIR=${root}`]);
    assert.equal(run(program, [line]), expected);
  });
});
