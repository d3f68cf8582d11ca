'use strict';

// The README's examples, run, so that they cannot go stale:
// - each code block whose info string names a file (```js quick-start.cjs)
//   is written to that file in a project that has this checkout installed
//   as `argline`, and run with Node.js; what it prints must be exactly the
//   block ```text quick-start that follows it (shared by the files of one
//   name, such as the CommonJS and the ES module form);
// - each row of the token table is parsed under the configuration given
//   just above it, and must give the result the row shows, keys in order.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');

const root = path.join(__dirname, '..', '..');
const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');

// Every fenced block: its info string's words and its text.
const blocks = [...readme.matchAll(/^```([^\n]*)\n([\s\S]*?)^```$/gm)].map(([, info, text]) => ({ words: info.trim().split(/\s+/), text }));

const examples = blocks.filter(({ words }) => /^[\w-]+\.(cjs|mjs)$/.test(words[1] ?? ''));
const outputs = new Map(blocks.filter(({ words }) => words[0] === 'text' && words[1] !== undefined).map(({ words, text }) => [words[1], text]));

let project;

before(() => {
  project = fs.mkdtempSync(path.join(os.tmpdir(), 'argline-readme-'));
  fs.mkdirSync(path.join(project, 'node_modules'));
  fs.symlinkSync(root, path.join(project, 'node_modules', 'argline'), 'dir');
});

after(() => fs.rmSync(project, { recursive: true, force: true }));

describe('the README', () => {
  it('has examples to run, each with its printed output', () => {
    assert.ok(examples.length > 0, 'no ```js <name>.cjs or <name>.mjs block');
    for (const { words } of examples) {
      const name = words[1].replace(/\.(cjs|mjs)$/, '');
      assert.ok(outputs.has(name), `${words[1]} has no \`\`\`text ${name} block`);
    }
  });

  for (const { words, text } of examples) {
    const file = words[1];
    it(`${file} prints what the README shows`, () => {
      fs.writeFileSync(path.join(project, file), text);
      const printed = execFileSync(process.execPath, [file], { cwd: project, encoding: 'utf8' });
      assert.equal(printed, outputs.get(file.replace(/\.(cjs|mjs)$/, '')));
    });
  }

  it('token table: each row is what the parser gives under the configuration above it', () => {
    const { parser } = require(root);
    const start = readme.indexOf('### What a token becomes');
    const section = readme.slice(start, readme.indexOf('\n### ', start + 1));
    const configBlock = section.match(/^```js\n([\s\S]*?)^```$/m)?.[1];
    assert.ok(configBlock, 'the section gives its configuration in a ```js block');
    const config = new Function(`${configBlock}\nreturn config;`)();
    const rows = section.split('\n').filter((row) => row.startsWith('| `'));
    assert.ok(rows.length > 0);
    for (const row of rows) {
      const [, text, result] = row.match(/^\| `(.*?)` \| `(.*?)`/) ?? [];
      assert.ok(text !== undefined, `a row the test cannot read: ${row}`);
      const expected = new Function(`return (${result});`)();
      assert.deepEqual(Object.entries(parser(text, config)), Object.entries(expected), row);
    }
  });
});
