'use strict';

// Builds the core's libFuzzer target with clang, ASan and UBSan (build/fuzz)
// and runs it for a fixed number of runs from the committed seed corpus, so
// that every run of CI does the same amount of work whatever the machine's
// speed. Any crash, sanitizer report or broken invariant fails the run and
// leaves the input that caused it in build/fuzz/.
//
//   node scripts/fuzz.js [runs]     (default 1,000,000)
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..');
const buildDir = path.join(root, 'build', 'fuzz');
const seeds = path.join(root, 'fuzz', 'corpus');
const log = path.join(buildDir, 'parse_fuzzer.log');

function run(command, args) {
  console.log(`\n> ${command} ${args.join(' ')}`);
  execFileSync(command, args, { cwd: root, stdio: 'inherit' });
}

function requireClang() {
  try {
    execFileSync('clang++', ['--version'], { stdio: 'ignore' });
  } catch {
    throw new Error(
      'clang is needed for the fuzzer: run scripts/install-packages.sh ' +
        '(Debian packages clang and libclang-rt-14-dev)',
    );
  }
}

// The fuzzer's options for `runs` runs from `seed`, leaving the input of any
// failure in the folder `artifacts`; the same for CI and for
// scripts/plant-fault.js, so that run counts compare.
function fuzzerOptions({ runs, seed, artifacts }) {
  return [
    `-runs=${runs}`,
    `-seed=${seed}`,
    '-max_len=512',
    '-print_final_stats=1',
    `-artifact_prefix=${artifacts}${path.sep}`,
  ];
}

// Builds the fuzzer from the sources in `sourceDir` into `fuzzBuild` and
// returns its path.
function buildFuzzer(sourceDir, fuzzBuild, jobs = os.availableParallelism()) {
  requireClang();
  run('cmake', [
    '-S', sourceDir, '-B', fuzzBuild,
    '-DCMAKE_CXX_COMPILER=clang++',
    '-DARGLINE_BUILD_FUZZERS=ON',
  ]);
  run('cmake', ['--build', fuzzBuild, '--parallel', String(jobs)]);
  return path.join(fuzzBuild, 'fuzz', 'parse_fuzzer');
}

// Runs `fuzzer` with `args`, its output going to the file `log`; resolves
// to how it exited.
function runFuzzer(fuzzer, args, log) {
  console.log(`\n> ${path.relative(root, fuzzer)} ${args.join(' ')}`);
  return new Promise((resolve) => {
    const out = fs.createWriteStream(log);
    const child = spawn(fuzzer, args, { cwd: root, stdio: ['ignore', 'pipe', 'pipe'] });
    child.stdout.pipe(out, { end: false });
    child.stderr.pipe(out, { end: false });
    const started = Date.now();
    const progress = setInterval(() => {
      const seconds = Math.round((Date.now() - started) / 1000);
      console.log(`fuzz: ${seconds} s, ${lastStatus(log) ?? 'starting'}`);
    }, progressEveryMs);
    child.on('close', (code, signal) => {
      clearInterval(progress);
      out.end(() => resolve({ code, signal }));
    });
  });
}

// A run of a million inputs takes many minutes: say where it is at least
// once a minute, from libFuzzer's latest status line ("#123456 pulse cov:
// ... exec/s: ..."), read from the end of its log.
const progressEveryMs = 30_000;

function lastStatus(log) {
  let text;
  try {
    const fd = fs.openSync(log, 'r');
    try {
      const { size } = fs.fstatSync(fd);
      const length = Math.min(size, 8192);
      const bytes = Buffer.alloc(length);
      fs.readSync(fd, bytes, 0, length, size - length);
      text = bytes.toString('utf8');
    } finally {
      fs.closeSync(fd);
    }
  } catch {
    return null;
  }
  const status = text.split('\n').filter((line) => /^#\d+\s/.test(line)).pop();
  return status?.trim() ?? null;
}

async function main() {
  const runs = Number(process.argv[2] ?? 1_000_000);
  if (!Number.isInteger(runs) || runs <= 0) throw new Error(`not a run count: ${process.argv[2]}`);
  const fuzzer = buildFuzzer(root, buildDir);

  const workCorpus = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-fuzz-'));
  try {
    // New inputs go to the first folder, so the committed seeds stay as they are.
    const args = [...fuzzerOptions({ runs, seed: 1, artifacts: buildDir }), workCorpus, seeds];
    const { code, signal } = await runFuzzer(fuzzer, args, log);
    const lines = fs.readFileSync(log, 'utf8').split('\n');
    if (code === 0) {
      // The seed corpus loaded, the final status line and the statistics.
      const summary = lines.filter((line) => /\bINITED\b|\bDONE\b|^stat::|^Done /.test(line));
      console.log(summary.join('\n'));
      console.log(`fuzz: ${runs} runs, no finding`);
    } else {
      console.log(lines.slice(-80).join('\n'));
      console.log(`fuzz: FAILED with ${signal ?? `exit code ${code}`}; full log in ${path.relative(root, log)}`);
      process.exitCode = 1;
    }
  } finally {
    fs.rmSync(workCorpus, { recursive: true, force: true });
  }
}

module.exports = { fuzzerOptions, buildFuzzer, runFuzzer };

if (require.main === module) {
  main().catch((error) => {
    console.error(error.message);
    process.exitCode = 1;
  });
}
