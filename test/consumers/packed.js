'use strict';

// The package as `npm pack` makes it, packed once for every consumer test
// that needs it. The test files run in parallel, and packing builds into the
// checkout (prebuilds/, wasm/argline.wasm, wasm/argline-bytes.js) and removes
// that again, so a file that looked at the checkout during another's pack
// would see other files, and two packs at once would take each other's. So
// every look and every pack happens under one lock (`flock`, which the
// system gives back when its holder dies): the first caller packs, the
// others find its tarball. The tarball is kept in build/packed/ under a
// digest of the sources that go into it, so that a later run with the same
// sources packs nothing.
//
// Example:
//   const { tarball, files, unpackedSize } = packedTarball();
const crypto = require('node:crypto');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { npmEnv } = require('../../scripts/tool-cache.js');

const root = path.join(__dirname, '..', '..');
const store = path.join(root, 'build', 'packed');
const lock = path.join(store, 'lock');

// The files `npm pack` takes from the checkout as they are, without those
// git ignores, which a build makes from the others (the prepack script's
// prebuilds/ and wasm/argline-bytes.*, a build's linked modules): their names
// and contents decide what the pack holds.
function sourcesDigest() {
  const [dryRun] = JSON.parse(
    execFileSync('npm', ['pack', '--dry-run', '--json', '--ignore-scripts'], { cwd: root, encoding: 'utf8', env: npmEnv() }),
  );
  const listed = dryRun.files.map((file) => file.path);
  // Exit status 1: none of them is ignored.
  const check = spawnSync('git', ['check-ignore', '--stdin'], { cwd: root, input: listed.join('\n'), encoding: 'utf8' });
  if (check.status !== 0 && check.status !== 1) throw new Error(`git check-ignore failed: ${check.stderr}${check.error ?? ''}`);
  const built = new Set(check.stdout.split('\n'));
  const sources = listed.filter((file) => !built.has(file));
  const hash = crypto.createHash('sha256');
  for (const file of sources.sort()) {
    hash.update(`${file}\0`).update(fs.readFileSync(path.join(root, file))).update('\0');
  }
  return hash.digest('hex').slice(0, 16);
}

function pack(folder) {
  const partial = `${folder}.partial-${process.pid}`;
  fs.rmSync(partial, { recursive: true, force: true });
  fs.mkdirSync(partial, { recursive: true });
  // Build output on stderr; the JSON report on stdout.
  const [packed] = JSON.parse(
    execFileSync('npm', ['pack', '--json', '--pack-destination', partial], {
      cwd: root,
      encoding: 'utf8',
      env: npmEnv(),
      stdio: ['ignore', 'pipe', 'inherit'],
      maxBuffer: 64 << 20,
    }),
  );
  const report = { filename: packed.filename, files: packed.files.map((file) => file.path), unpackedSize: packed.unpackedSize };
  fs.writeFileSync(path.join(partial, 'report.json'), JSON.stringify(report));
  fs.renameSync(partial, folder);
}

// Run under the lock: the folder of the tarball of the sources as they are,
// packed now unless it already was.
function packUnderLock() {
  const folder = path.join(store, sourcesDigest());
  if (!fs.existsSync(folder)) {
    console.error(`argline: packing into ${path.relative(root, folder)}`);
    pack(folder);
    // Tarballs of sources as they were before are of no more use, nor what
    // a pack that died left.
    for (const entry of fs.readdirSync(store)) {
      if (/^[0-9a-f]{16}(\.partial-\d+)?$/.test(entry) && entry !== path.basename(folder)) {
        fs.rmSync(path.join(store, entry), { recursive: true, force: true });
      }
    }
  }
  return folder;
}

// Returns { tarball, files, unpackedSize }: the tarball's path, the paths it
// holds, and their size unpacked.
function packedTarball() {
  fs.mkdirSync(store, { recursive: true });
  // This file again, as a process of its own that holds the lock while it
  // runs; it prints the folder.
  const folder = execFileSync('flock', [lock, process.execPath, __filename], {
    cwd: root,
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'inherit'],
  }).trim();
  const report = JSON.parse(fs.readFileSync(path.join(folder, 'report.json'), 'utf8'));
  return { tarball: path.join(folder, report.filename), files: report.files, unpackedSize: report.unpackedSize };
}

// A new project in a temporary folder with the packed tarball installed, as
// a user installs it, and `files` ({ name: source }) written beside it.
// Returns the folder.
function installedProject(name, files) {
  const { tarball } = packedTarball();
  const project = fs.mkdtempSync(path.join(os.tmpdir(), `argline-${name}-`));
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name, private: true }));
  execFileSync('npm', ['install', tarball], { cwd: project, env: npmEnv(), stdio: 'pipe' });
  for (const [file, source] of Object.entries(files)) fs.writeFileSync(path.join(project, file), source);
  return project;
}

if (require.main === module) {
  process.stdout.write(`${packUnderLock()}\n`);
} else {
  module.exports = { packedTarball, installedProject };
}
