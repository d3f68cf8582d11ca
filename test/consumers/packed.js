'use strict';

// The package as `npm pack` makes it, packed once for every consumer test
// that needs it. The test files run in parallel, and packing builds into the
// checkout (prebuilds/, wasm/argline.wasm) and removes that again, so two
// packs at once would take each other's files: the first caller packs under
// a lock, the others wait for its tarball. The tarball is kept in
// build/packed/ under a digest of what goes into it, so that a later run
// with the same sources packs nothing.
//
// Example:
//   const { tarball, files, unpackedSize } = packedTarball();
const crypto = require('node:crypto');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { npmEnv } = require('../../scripts/tool-cache.js');

const root = path.join(__dirname, '..', '..');
const store = path.join(root, 'build', 'packed');

// The files `npm pack` takes from the checkout as it is, before the pack
// builds anything: their names and contents decide what the pack holds.
function sourcesDigest() {
  const [dryRun] = JSON.parse(
    execFileSync('npm', ['pack', '--dry-run', '--json', '--ignore-scripts'], { cwd: root, encoding: 'utf8', env: npmEnv() }),
  );
  const hash = crypto.createHash('sha256');
  for (const { path: file } of dryRun.files.sort((a, b) => (a.path < b.path ? -1 : 1))) {
    hash.update(`${file}\0`).update(fs.readFileSync(path.join(root, file))).update('\0');
  }
  return hash.digest('hex').slice(0, 16);
}

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code === 'EPERM';
  }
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

// Returns { tarball, files, unpackedSize }: the tarball's path, the paths it
// holds, and their size unpacked.
function packedTarball() {
  const folder = path.join(store, sourcesDigest());
  const lock = `${folder}.lock`;
  fs.mkdirSync(store, { recursive: true });
  while (!fs.existsSync(folder)) {
    try {
      fs.mkdirSync(lock);
    } catch (error) {
      if (error.code !== 'EEXIST') throw error;
      // Another test file packs. A lock whose owner has died is taken over.
      let owner = 0;
      try {
        owner = Number(fs.readFileSync(path.join(lock, 'pid'), 'utf8'));
      } catch {
        // Just taken, or just given back.
      }
      if (owner > 0 && !processAlive(owner)) fs.rmSync(lock, { recursive: true, force: true });
      sleep(250);
      continue;
    }
    try {
      fs.writeFileSync(path.join(lock, 'pid'), String(process.pid));
      if (!fs.existsSync(folder)) {
        pack(folder);
        // Tarballs of sources as they were before are of no more use.
        for (const entry of fs.readdirSync(store)) {
          if (/^[0-9a-f]{16}$/.test(entry) && entry !== path.basename(folder)) {
            fs.rmSync(path.join(store, entry), { recursive: true, force: true });
          }
        }
      }
    } finally {
      fs.rmSync(lock, { recursive: true, force: true });
    }
  }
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

module.exports = { packedTarball, installedProject };
