// Builds the floor module (floor.c) into build/floor/floor.node with the
// system's C compiler and the Node-API headers of node-api-headers, and
// gives its path.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));

export function buildFloor() {
  const source = path.join(root, 'bench', 'floor', 'floor.c');
  const target = path.join(root, 'build', 'floor', 'floor.node');
  if (fs.existsSync(target) && fs.statSync(target).mtimeMs > fs.statSync(source).mtimeMs) {
    return target;
  }
  fs.mkdirSync(path.dirname(target), { recursive: true });
  const header = fileURLToPath(import.meta.resolve('node-api-headers/include/node_api.h'));
  execFileSync(
    'cc',
    ['-O2', '-shared', '-fPIC', '-std=c11', `-I${path.dirname(header)}`, source, '-o', target],
    { stdio: 'inherit' },
  );
  return target;
}
