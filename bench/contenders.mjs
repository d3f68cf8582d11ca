// Every parser the benchmark compares: argline, and what a user would
// install instead. @sapphire/lexure, a chat-command lexer, takes quote pairs,
// prefixes and separators like argline and gets each workload's own; the
// other peers take no such configuration: each gets the text and parses it
// its own way (`--` and `-` options, `=` values, shell-style quotes).
// Another build of argline (say a WebAssembly one) joins as one more entry.
import { createRequire } from 'node:module';
import { Lexer, Parser, PrefixedStrategy } from '@sapphire/lexure';
import { buildFloor } from './floor/build.mjs';
import { parseArgsStringToArgv } from 'string-argv';
import yargsParser from 'yargs-parser';
import minimist from 'minimist';
import mri from 'mri';

const { parser } = createRequire(import.meta.url)('..');
// The same parser run by the core compiled to WebAssembly: what a platform
// with no native binary gets (`npm run build:wasm` builds it).
const { parser: wasmParser } = createRequire(import.meta.url)('../wasm/index.js');

// lexure's users build a lexer and a parser once and reuse them; so does
// the benchmark, once per configuration.
const lexures = new WeakMap();
function lexureFor(config) {
  let built = lexures.get(config);
  if (built === undefined) {
    built = {
      lexer: new Lexer({ quotes: config.quotes.filter((pair) => pair.length === 2) }),
      parser: new Parser(new PrefixedStrategy(config.prefixes, config.separators)),
    };
    lexures.set(config, built);
  }
  return built;
}

function lexure(text, config) {
  const { lexer, parser: lexureParser } = lexureFor(config);
  return lexureParser.run(lexer.run(text));
}

// The floor (bench/floor/floor.c): the Node-API calls of a call and nothing
// else, building the result the workload gave argline. What no module
// behind this interface can undercut; timed with `--floor`.
export function floorContender() {
  const floor = createRequire(import.meta.url)(buildFloor());
  let prepared;
  return {
    name: 'floor (Node-API calls only)',
    prepare(workload) {
      if (prepared !== workload) floor.prepare(parser(workload.text, workload.config));
      prepared = workload;
    },
    parse: (text, config) => floor.parser(text, config),
  };
}

// The first entry is the one every ratio is taken against. `shellStyle`
// marks the peers that parse the text their own way; the performance
// targets name the fastest of them. `inProcess` builds of argline itself run
// in this process on the longest line too.
export const contenders = [
  { name: 'argline', parse: (text, config) => parser(text, config) },
  { name: 'argline (WebAssembly)', inProcess: true, parse: (text, config) => wasmParser(text, config) },
  { name: '@sapphire/lexure', parse: lexure },
  { name: 'yargs-parser', shellStyle: true, parse: (text) => yargsParser(text) },
  {
    name: 'minimist + string-argv',
    shellStyle: true,
    parse: (text) => minimist(parseArgsStringToArgv(text)),
  },
  {
    name: 'mri + string-argv',
    shellStyle: true,
    parse: (text) => mri(parseArgsStringToArgv(text)),
  },
];
