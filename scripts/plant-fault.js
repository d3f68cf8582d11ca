'use strict';

// Plants one known fault in a copy of the sources (build/plant/FAULT/tree;
// the work tree is never touched), then shows what catches it: the fuzzer
// from an empty corpus, with CI's options and each seed asked for, and
// with --ctest the core's C++ tests. Keeps a fault that once slipped through
// checkable after every change to the checks.
//
//   node scripts/plant-fault.js FAULT [--seeds 1,2,3] [--runs N] [--ctest] [--jobs N]
//   node scripts/plant-fault.js --list
//
// Exits non-zero when some run missed the fault.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { parseArgs } = require('node:util');
const { fuzzerOptions, buildFuzzer, runFuzzer } = require('./fuzz.js');

const root = path.join(__dirname, '..');
// What the fault build needs of the work tree.
const sources = ['CMakeLists.txt', 'cmake', 'core', 'fuzz'];

// Each fault is one replacement, of text that must occur exactly once.
const faults = {
  'utf8-carry': {
    about: 'the UTF-8 pre-check drops the carry of a 4-byte lead at bytes 61-63 of a block',
    file: 'core/src/search/utf8_structure.hpp',
    find: 'four >> 61',
    plant: 'four >> 62',
  },
  'fifth-stop-byte': {
    about: "the SSE2 stop-byte finder never compares a list's fifth byte",
    file: 'core/src/search/byte_blocks.hpp',
    find: '_mm_cmpeq_epi8(block, spread_[4])',
    plant: '_mm_cmpeq_epi8(block, spread_[0])',
  },
  'second-compare-from-six': {
    about: 'the SSE2 stop-byte finder makes its second compare only from six bytes on',
    file: 'core/src/search/byte_blocks.hpp',
    find: 'wide_(list.size() > 4)',
    plant: 'wide_(list.size() > 5)',
  },
};

function run(command, args) {
  console.log(`\n> ${command} ${args.join(' ')}`);
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

// Copies the sources to `tree` and plants `fault` there.
function plantedTree(name, fault, tree) {
  fs.rmSync(tree, { recursive: true, force: true });
  for (const entry of sources) {
    // Kept timestamps let the fault's build recompile only what the fault
    // touches when it runs again.
    fs.cpSync(path.join(root, entry), path.join(tree, entry), {
      recursive: true,
      preserveTimestamps: true,
    });
  }
  const file = path.join(tree, fault.file);
  const text = fs.readFileSync(file, 'utf8');
  const count = text.split(fault.find).length - 1;
  if (count !== 1) {
    throw new Error(
      `${name}: ${fault.file} holds "${fault.find}" ${count} times, not once; ` +
        'update the fault to the code as it now is',
    );
  }
  fs.writeFileSync(file, text.replace(fault.find, fault.plant));
  console.log(`planted ${name} in ${path.relative(root, file)}: "${fault.find}" -> "${fault.plant}"`);
}

// The runs libFuzzer had made when it stopped, and the first line that
// says why, from its log.
function outcome(log) {
  const lines = fs.readFileSync(log, 'utf8').split('\n');
  const runsLine = lines.find((line) => line.startsWith('stat::number_of_executed_units:'));
  const executed = runsLine ? Number(runsLine.match(/(\d+)\s*$/)[1]) : NaN;
  const why = lines.find((line) => /^invariant broken:|^==\d+==ERROR|runtime error:/.test(line));
  return { executed, why: why?.trim() };
}

async function fuzzFromEmpty(fuzzer, dir, seeds, runs) {
  const results = [];
  for (const seed of seeds) {
    const corpus = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-plant-'));
    const artifacts = path.join(dir, `seed-${seed}`);
    fs.rmSync(artifacts, { recursive: true, force: true });
    fs.mkdirSync(artifacts, { recursive: true });
    const log = path.join(artifacts, 'parse_fuzzer.log');
    try {
      const args = [...fuzzerOptions({ runs, seed, artifacts }), corpus];
      const { code } = await runFuzzer(fuzzer, args, log);
      const { executed, why } = outcome(log);
      results.push({ seed, found: code !== 0, executed, why, log });
    } finally {
      fs.rmSync(corpus, { recursive: true, force: true });
    }
  }
  return results;
}

// The names of the failing C++ tests, or none.
function failingTests(buildDir, jobs) {
  run('cmake', ['--build', buildDir, '--parallel', String(jobs)]);
  try {
    execFileSync('ctest', ['--test-dir', buildDir, '--output-on-failure', '--parallel', String(jobs)], {
      cwd: root,
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    return [];
  } catch (error) {
    const output = String(error.stdout ?? '');
    fs.writeFileSync(path.join(buildDir, 'ctest.log'), output);
    const failed = output.slice(output.indexOf('The following tests FAILED:'));
    return failed
      .split('\n')
      .slice(1)
      .map((line) => line.match(/^\s*\d+ - (\S+)/)?.[1])
      .filter(Boolean);
  }
}

async function main() {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: {
      seeds: { type: 'string', default: '1' },
      runs: { type: 'string', default: '1000000' },
      ctest: { type: 'boolean', default: false },
      jobs: { type: 'string', default: String(os.availableParallelism()) },
      list: { type: 'boolean', default: false },
    },
  });
  if (values.list) {
    for (const [name, fault] of Object.entries(faults)) console.log(`${name}: ${fault.about}`);
    return;
  }
  const name = positionals[0];
  const fault = faults[name];
  if (fault === undefined) {
    throw new Error(`name a fault: ${Object.keys(faults).join(', ')} (or --list)`);
  }
  const seeds = values.seeds.split(',').map(Number);
  const runs = Number(values.runs);
  const jobs = Number(values.jobs);
  for (const number of [...seeds, runs, jobs]) {
    if (!Number.isInteger(number) || number <= 0) throw new Error(`not a positive whole number: ${number}`);
  }

  const dir = path.join(root, 'build', 'plant', name);
  const tree = path.join(dir, 'tree');
  plantedTree(name, fault, tree);

  const fuzzer = buildFuzzer(tree, path.join(dir, 'fuzz'), jobs);
  const results = await fuzzFromEmpty(fuzzer, dir, seeds, runs);

  let failed = null;
  if (values.ctest) {
    const testBuild = path.join(dir, 'core-tests');
    run('cmake', ['-S', tree, '-B', testBuild, '-DARGLINE_BUILD_TESTS=ON']);
    failed = failingTests(testBuild, jobs);
  }

  console.log(`\n${name}: ${fault.about}`);
  for (const { seed, found, executed, why, log } of results) {
    console.log(
      found
        ? `  fuzzer, seed ${seed}, empty corpus: found after ${executed} runs: ${why ?? 'see ' + path.relative(root, log)}`
        : `  fuzzer, seed ${seed}, empty corpus: MISSED in ${runs} runs`,
    );
  }
  if (failed !== null) {
    console.log(
      failed.length > 0
        ? `  ctest: caught by ${failed.join(', ')}`
        : '  ctest: MISSED, every test passed',
    );
  }
  if (results.some((result) => !result.found) || failed?.length === 0) process.exitCode = 1;
}

main().catch((error) => {
  console.error(error.message);
  process.exitCode = 1;
});
