// An earlier build of argline to time beside this one: the tree of one
// commit, taken with `git archive` into build/baseline-<commit>/ and built
// there, native and WebAssembly, with this checkout's node_modules. Built
// once; only `npm run bench -- --baseline` asks for it.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));

export function buildBaseline(commit) {
  const folder = path.join(root, 'build', `baseline-${commit}`);
  const native = path.join(folder, 'build', 'Release', 'argline.node');
  const wasm = path.join(folder, 'build', 'wasm', 'argline.wasm');
  if (fs.existsSync(native) && fs.existsSync(wasm)) return folder;
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const archive = `${folder}.tar`;
  execFileSync('git', ['-C', root, 'archive', '--format=tar', '-o', archive, commit]);
  execFileSync('tar', ['-xf', archive, '-C', folder]);
  fs.rmSync(archive);
  fs.symlinkSync(path.join(root, 'node_modules'), path.join(folder, 'node_modules'), 'dir');
  const build = (script) =>
    execFileSync(process.execPath, [script], { cwd: folder, stdio: ['ignore', 2, 2] });
  build('scripts/build-addon.js');
  build('wasm/build.js');
  return folder;
}
