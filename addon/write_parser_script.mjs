// Writes the addon's script as a C++ header, at build time: the linked
// modules of parser_entry.mjs, inside the module's one sloppy function, so
// that the exported `parser` has the own properties a native function has
// (`arguments` and `caller`), and result properties are set as a native
// set makes them (a read-only inherited name skipped without a word). The addon runs the script at
// load (parser_script.cpp) and calls its value with the native pieces.
//
//   node addon/write_parser_script.mjs <out.hpp>
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { link } from '../scripts/link-modules.mjs';

const entry = new URL('./parser_entry.mjs', import.meta.url).pathname;
const out = process.argv[2];
const { expression } = await link(entry);

const script = `(function (parse, isArray, isError, useWords) {
var entry;
var made = ${expression}.makeParser(parse, isArray, isError, function () { return entry; }, function (object, key, value) {
  object[key] = value;
}, useWords);
var run = made[0];
// A missing argument is undefined, as the native function reads it; an
// arguments object reads a missing index through Object.prototype.
entry = function parser() {
  var count = arguments.length;
  return run(count > 0 ? arguments[0] : undefined, count > 1 ? arguments[1] : undefined);
};
return [entry, made[1]];
})`;
new vm.Script(script, { filename: 'parser script' });

const delimiter = ')argline_script"';
if (script.includes(delimiter)) throw new Error('the addon script holds the end of its C++ string literal');
const header =
  '// Made by addon/write_parser_script.mjs; do not edit.\n#pragma once\n#include <string_view>\n' +
  'namespace argline::addon {\ninline constexpr std::string_view kParserScriptSource = R"argline_script(' +
  `${script})argline_script";\n}  // namespace argline::addon\n`;
fs.mkdirSync(path.dirname(out), { recursive: true });
// Rewritten only when it changes, so that an unchanged script rebuilds nothing.
if (!fs.existsSync(out) || fs.readFileSync(out, 'utf8') !== header) fs.writeFileSync(out, header);
