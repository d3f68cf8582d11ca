// Every parser the benchmark compares: argline, and what a user would
// install instead. The JavaScript peers take no configuration of prefixes,
// separators or quotes; each gets the text and parses it its own way
// (`--` and `-` options, `=` values, shell-style quotes).
import { createRequire } from 'node:module';
import { parseArgsStringToArgv } from 'string-argv';
import yargsParser from 'yargs-parser';
import minimist from 'minimist';
import mri from 'mri';

const { parser } = createRequire(import.meta.url)('..');

export const contenders = [
  { name: 'argline', parse: (text, config) => parser(text, config) },
  { name: 'yargs-parser', parse: (text) => yargsParser(text) },
  { name: 'minimist + string-argv', parse: (text) => minimist(parseArgsStringToArgv(text)) },
  { name: 'mri + string-argv', parse: (text) => mri(parseArgsStringToArgv(text)) },
];
