// Links an ES module and the modules it imports into one piece of plain
// JavaScript, for hosts that cannot load the modules themselves: the native
// addon's script (run by napi_run_script, which knows no modules) and the
// CommonJS form of the WebAssembly build (for test runners whose module
// system has no require() of ES modules).
//
// It takes the small form of module this project writes, and refuses any
// other with an error that names the file and line:
//   import { a, b as c } from './relative.mjs';      (named imports only)
//   export function name / export class Name / export const name = ...
// Each module's body runs in a strict function of its own, in import order,
// and gives back its exports; nothing is renamed. The linked text is parsed
// before it is returned, and each module's exports are checked against
// those the host itself finds, so an export form this linker does not know
// fails the build instead of vanishing.
//
//   node scripts/link-modules.mjs --format=cjs <entry.mjs> <out.cjs>
//
// Example:
//   const { expression } = await link('addon/parser_entry.mjs');
//   // '(function () { "use strict"; ... return { __proto__: null, makeParser }; })()'
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';

const IMPORT = /^import \{([^}]*)\} from '(\.{1,2}\/[^']+\.mjs)';$/gm;
const EXPORT = /^export (function|class|const) ([A-Za-z_$][\w$]*)/;
// Anything else that would import or export: refused.
const OTHER_IMPORT = /^\s*import\b|\bimport\s*\(|\bimport\.meta\b/;
const OTHER_EXPORT = /^\s*export\b/;

class LinkError extends Error {}

function refuse(file, line, what) {
  throw new LinkError(`${file}:${line}: ${what}`);
}

// The names an import line binds: [imported, local] pairs.
function importedNames(list, file, line) {
  const pairs = [];
  for (const item of list.split(',').map((part) => part.trim()).filter(Boolean)) {
    const match = /^([A-Za-z_$][\w$]*)(?:\s+as\s+([A-Za-z_$][\w$]*))?$/.exec(item);
    if (match === null) refuse(file, line, `an import this linker does not take: ${item}`);
    pairs.push([match[1], match[2] ?? match[1]]);
  }
  return pairs;
}

// One module's source split into its imports, its exports and its body.
function parseModule(file) {
  const source = fs.readFileSync(file, 'utf8');
  const imports = [];
  // Each import becomes as many empty lines, so that line numbers hold.
  const rest = source.replace(IMPORT, (statement, names, from, offset) => {
    const line = source.slice(0, offset).split('\n').length;
    imports.push({ names: importedNames(names, file, line), from: path.resolve(path.dirname(file), from) });
    return '\n'.repeat(statement.split('\n').length - 1);
  });
  const exports = [];
  const body = [];
  rest.split('\n').forEach((text, index) => {
    const line = index + 1;
    if (OTHER_IMPORT.test(text) && !/^\s*(\/\/|\*)/.test(text) && !text.startsWith('import ')) {
      refuse(file, line, 'a dynamic import or import.meta');
    }
    const exported = EXPORT.exec(text);
    if (exported !== null) {
      exports.push(exported[2]);
      body.push(text.slice('export '.length));
      return;
    }
    if (text.startsWith('import ')) refuse(file, line, 'an import this linker does not take (one line, named imports only)');
    if (OTHER_EXPORT.test(text)) refuse(file, line, `an export this linker does not take: ${text.trim()}`);
    body.push(text);
  });
  return { file, imports, exports, body: body.join('\n') };
}

// The modules `entry` needs, each after those it imports.
function modulesInOrder(entry) {
  const ordered = [];
  const state = new Map(); // file -> 'visiting' | 'done'
  const visit = (file, from) => {
    if (state.get(file) === 'done') return;
    if (state.get(file) === 'visiting') throw new LinkError(`${file}: imported in a cycle (from ${from})`);
    if (!fs.existsSync(file)) throw new LinkError(`${from}: imports ${file}, which is not there`);
    state.set(file, 'visiting');
    const module = parseModule(file);
    for (const { from: imported } of module.imports) visit(imported, file);
    state.set(file, 'done');
    ordered.push(module);
  };
  visit(path.resolve(entry), 'the command line');
  return ordered;
}

// Each module's exports as the host finds them, against those found here.
async function checkExports(modules) {
  for (const module of modules) {
    const namespace = await import(pathToFileURL(module.file).href);
    const found = Object.keys(namespace).sort();
    const linked = [...module.exports].sort();
    if (found.join() !== linked.join()) {
      throw new LinkError(
        `${module.file}: exports ${found.join(', ')}, but the linker found ${linked.join(', ')}; ` +
          'write each export as `export function`, `export class` or `export const`',
      );
    }
  }
}

// Links `entry`: `statements` declares one constant per module and ends by
// evaluating to nothing; `exportsOf` names the entry's exports object.
export async function link(entry) {
  const modules = modulesInOrder(entry);
  await checkExports(modules);
  const variable = new Map(modules.map((module, i) => [module.file, `module${i}`]));
  const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
  const parts = modules.map((module) => {
    const bindings = module.imports
      .map(({ names, from }) => {
        const exported = modules.find((other) => other.file === from).exports;
        for (const [name] of names) {
          if (!exported.includes(name)) throw new LinkError(`${module.file}: ${path.relative(root, from)} has no export ${name}`);
        }
        const list = names.map(([name, local]) => (name === local ? name : `${name}: ${local}`)).join(', ');
        return `const { ${list} } = ${variable.get(from)};\n`;
      })
      .join('');
    const exportsObject = `{ __proto__: null${module.exports.map((name) => `, ${name}`).join('')} }`;
    return (
      `// ${path.relative(root, module.file)}\n` +
      `const ${variable.get(module.file)} = (function () {\n'use strict';\n${bindings}${module.body}\n` +
      `return ${exportsObject};\n})();\n`
    );
  });
  const statements = parts.join('');
  const expression = `(function () {\n'use strict';\n${statements}return ${variable.get(modules.at(-1).file)};\n})()`;
  // Parsed, not run: a syntax error of the linked text fails here.
  new vm.Script(expression, { filename: `${entry} (linked)` });
  return { expression, files: modules.map((module) => module.file) };
}

// The CommonJS form: the entry's exports as module.exports.
export async function linkCommonJs(entry) {
  const { expression, files } = await link(entry);
  return { text: `'use strict';\n// Made from ${path.basename(entry)} by scripts/link-modules.mjs; do not edit.\nmodule.exports = ${expression};\n`, files };
}

async function main(args) {
  const format = args.find((arg) => arg.startsWith('--format='))?.slice('--format='.length);
  const [entry, out] = args.filter((arg) => !arg.startsWith('--'));
  if (format !== 'cjs' || entry === undefined || out === undefined) {
    throw new LinkError('usage: node scripts/link-modules.mjs --format=cjs <entry.mjs> <out.cjs>');
  }
  const { text } = await linkCommonJs(entry);
  fs.mkdirSync(path.dirname(path.resolve(out)), { recursive: true });
  fs.writeFileSync(out, text);
}

if (process.argv[1] !== undefined && path.resolve(process.argv[1]) === new URL(import.meta.url).pathname) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(error instanceof LinkError ? `link-modules: ${error.message}` : error);
    process.exitCode = 1;
  });
}
