'use strict';

// The playground in a real browser: examples/playground/ served on
// 127.0.0.1 and loaded in Debian's headless chromium, which must show the
// tokens and the result of a known line, the error and its code for a bad
// configuration, and follow what a user types.
const assert = require('node:assert/strict');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { createServer } = require('../../examples/playground/serve.js');
const { parser } = require('../../wasm/index.js');
const { dumpDom } = require('./chromium.js');

let server;
let origin;

before(async () => {
  server = createServer({
    '/typing-check.html': [path.join(__dirname, 'playground-typing.html'), 'text/html; charset=utf-8'],
    '/entry-checks.html': [path.join(__dirname, 'browser-entry-checks.html'), 'text/html; charset=utf-8'],
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(() => server.close());

const decode = (html) =>
  html
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'")
    .replace(/&nbsp;/g, '\u00a0')
    .replace(/&amp;/g, '&');

function shown(dom) {
  const element = (id) => {
    const match = dom.match(new RegExp(`<(\\w+) id="${id}"([^>]*)>([\\s\\S]*?)</\\1>`));
    assert.ok(match, `no #${id} in the page:\n${dom}`);
    return { attributes: match[2], text: decode(match[3]) };
  };
  const tokens = [...element('tokens').text.matchAll(/<span>([\s\S]*?)<\/span>/g)].map((m) => decode(m[1]));
  const result = element('result').text;
  const error = element('error');
  return {
    ready: /<body[^>]*data-ready="true"/.test(dom),
    tokens,
    result: result === '' ? null : JSON.parse(result),
    error: /hidden/.test(error.attributes) ? null : error.text,
  };
}

const reportOf = (dom) => JSON.parse(decode(dom.match(/<pre id="report">([\s\S]*?)<\/pre>/)[1]));

const query = (fields) => `${origin}/?${new URLSearchParams(fields)}`;

describe('the playground in headless chromium', () => {
  it('shows the tokens and the result of a known line', async () => {
    const line = '/deploy web "blue green" --env=prod --replicas:3 --force -v ünï';
    const page = shown(await dumpDom(query({ line })));
    assert.equal(page.ready, true);
    assert.deepEqual(page.tokens, ['/deploy', 'web', 'blue green', '--env=prod', '--replicas:3', '--force', '-v', 'ünï']);
    assert.deepEqual(page.result, {
      command: '/deploy',
      service: 'web',
      __text: 'blue green ünï',
      env: 'prod',
      replicas: '3',
      force: 'true',
      '': 'true',
    });
    assert.equal(page.error, null);
  });

  it('shows the error and its code for a bad configuration', async () => {
    const page = shown(await dumpDom(query({ line: 'a', separators: '["=", 5]' })));
    assert.equal(page.ready, true);
    assert.equal(page.error, 'StringExpected: Failed to convert value `Number 5 ` into a string on ParserConfig.separators');
    assert.equal(page.result, null);
    const notJson = shown(await dumpDom(query({ line: 'a', quotes: '[[' })));
    assert.match(notJson.error, /^quotes: not JSON/);
  });

  it('follows what the user types', async () => {
    const dom = await dumpDom(`${origin}/typing-check.html`);
    const report = reportOf(dom);
    const config = {
      options: [{ name: 'command' }, { name: 'service' }],
      prefixes: ['--', '-'],
      separators: ['=', ':'],
      quotes: [['"', '"'], ["'", "'"]],
    };
    const expected = (line, cfg) => ({ result: parser(line, cfg) });
    const steps = [
      expected('x --k=v "a b"', config),
      expected('x --k=v "a b"', { ...config, options: [{ name: 'first' }] }),
      null,
      expected('x --k=v "a b"', { ...config, options: [{ name: 'first' }] }),
      expected('x --k=v "a b"', { ...config, options: [{ name: 'first' }], quotes: [['«', '»']] }),
      expected('x «a b»', { ...config, options: [{ name: 'first' }], quotes: [['«', '»']] }),
    ];
    assert.equal(report.length, steps.length);
    report.forEach((step, i) => {
      if (steps[i] === null) {
        assert.equal(step.error, 'InvalidArg: Missing field `name` on ParserConfig.options');
        return;
      }
      assert.equal(step.error, null, `step ${i}`);
      assert.deepEqual(JSON.parse(step.result), steps[i].result, `step ${i}`);
    });
    assert.deepEqual(report[5].tokens, ['x', 'a b']);
  });

  it('the browser entry behaves as the addon does, without Node.js APIs', async () => {
    const report = reportOf(await dumpDom(`${origin}/entry-checks.html`));
    const config = { options: [{ name: 'command' }], prefixes: ['--', '-'], separators: ['='], quotes: [['"', '"']] };
    const own = (code, message) => ({ name: 'Error', code, message });
    assert.deepEqual(report, {
      backend: 'wasm',
      beforeInit: own('ARGLINE_NOT_INITIALIZED', 'argline: call and await init() before parser()'),
      result: { entries: Object.entries(parser('/x "a b" --k=v -v \uFEFFü --k=w', config)) },
      sameError: true,
      thrownNumber: own('GenericFailure', '7'),
      errorLike: own('GenericFailure', 'Error'),
      nulKey: own('GenericFailure', 'nul byte found in provided data at position: 2'),
      nullConfig: { name: 'TypeError', message: 'Cannot convert undefined or null to object' },
      badSeparator: own('StringExpected', 'Failed to convert value `Number 5 ` into a string on ParserConfig.separators'),
      tokens: ['a', 'b c', '--d'],
      longText: 1 << 20,
    });
  });
});
