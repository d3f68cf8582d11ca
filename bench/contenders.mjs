// Every parser the benchmark compares: argline, and what a user would
// install instead. @sapphire/lexure, a chat-command lexer, takes quote pairs,
// prefixes and separators like argline and gets each workload's own; the
// other peers take no such configuration: each gets the text and parses it
// its own way (`--` and `-` options, `=` values, shell-style quotes).
// Another build of argline (say a WebAssembly one) joins as one more entry.
import { createRequire } from 'node:module';
import { Lexer, Parser, PrefixedStrategy } from '@sapphire/lexure';
import { buildFloor } from './floor/build.mjs';
import { buildBaseline } from './baseline.mjs';
import { inputsOf } from './workloads.mjs';
import { PlainObject } from '../boundary/fill_result.mjs';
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

// The floor of the one-crossing design, in three rows: the result object
// built in plain JavaScript from a plan made beforehand (the keys, and the
// values as slices of one string); the native call with the arguments
// `parse` takes for a configuration it keeps compiled (the text, an empty
// packed configuration, three words in the Int32Array the native side
// holds), returning one short string; and both in one call. Each input of
// a workload has its plan, made of what argline returns for it.
//
// `turn` is the input's place in its workload, which the native floor
// reads from the third word to pick its reply.
function planOf(text, config, turn) {
  const result = parser(text, config);
  const keys = Object.keys(result);
  let string = '';
  const starts = [];
  const ends = [];
  for (const key of keys) {
    starts.push(string.length);
    string += result[key];
    ends.push(string.length);
  }
  return { keys, string, starts, ends, turn };
}

// The floor makes its objects with argline's own maker, so that it stays
// the least a result costs.
function fromPlan(plan, string) {
  const result = new PlainObject();
  const { keys, starts, ends } = plan;
  for (let i = 0; i < keys.length; i++) result[keys[i]] = string.slice(starts[i], ends[i]);
  return result;
}

export function crossingFloors() {
  const floor = createRequire(import.meta.url)(buildFloor());
  let plans = [];
  let prepared;
  const prepare = (workload) => {
    if (prepared === workload) return;
    plans = inputsOf(workload).map(({ text, config }, turn) => planOf(text, config, turn));
    floor.setReplies(plans.map((plan) => plan.string));
    prepared = workload;
  };
  // As argline's calls with a configuration its parse keeps: three words
  // (how keys are used, that the configuration is kept, which one) in the
  // words the native side holds, and no packed configuration.
  const words = new Int32Array(64);
  floor.useWords(words);
  const cross = (text, plan) => {
    words[0] = 0;
    words[1] = -2;
    words[2] = plan.turn;
    return floor.cross(text, '');
  };
  return [
    {
      name: 'floor: result from a plan (JS)',
      floor: 'plan',
      inProcess: true,
      prepare,
      parse: (text, config, turn) => {
        const plan = plans[turn];
        return fromPlan(plan, plan.string);
      },
    },
    {
      name: "floor: native call, parse's arguments",
      floor: 'native',
      inProcess: true,
      prepare,
      parse: (text, config, turn) => ({ length: cross(text, plans[turn]).length }),
    },
    {
      name: 'floor: one crossing (both)',
      floor: 'crossing',
      inProcess: true,
      prepare,
      parse: (text, config, turn) => {
        const plan = plans[turn];
        return fromPlan(plan, cross(text, plan));
      },
    },
  ];
}

// argline and its WebAssembly build as of `commit`, built in a folder of
// their own under build/ (bench/baseline.mjs).
export function baselineContenders(commit) {
  const folder = buildBaseline(commit);
  const require = createRequire(import.meta.url);
  const { parser: native } = require(folder);
  const { parser: wasm } = require(`${folder}/wasm/index.js`);
  return [
    {
      name: `argline @${commit}`,
      baseline: 'native',
      inProcess: true,
      parse: (text, config) => native(text, config),
    },
    {
      name: `argline (WebAssembly) @${commit}`,
      baseline: 'wasm',
      inProcess: true,
      parse: (text, config) => wasm(text, config),
    },
  ];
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
