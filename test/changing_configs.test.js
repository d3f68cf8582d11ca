'use strict';

// A call's configuration is read whole on every call, and a configuration
// seen before may be found again by what was read; nothing of an earlier call
// may leak into a later one. Each case runs the same calls on a configuration
// that changes between them, and checks every result against a fresh call
// with a configuration of its own.

const test = require('node:test');
const assert = require('node:assert');
const { Worker } = require('node:worker_threads');
const { once } = require('node:events');
const { cfg, emptyCfg } = require('./support/config.js');
const { parser } = require('./support/module.js');

// A deep copy built from nothing the caller holds: no string or array is
// shared with the original, though every text is equal.
function copyOf(config) {
  return JSON.parse(JSON.stringify(config));
}

// The result of `config` as a fresh configuration of its own gives it. A
// configuration not seen before is compared as it is read with the one used
// last, which may be `config` itself: a call with a configuration of
// another shape comes first, so that the copy is read and packed whole and
// shares no fault of that comparison.
const otherShape = { options: [], prefixes: ['#'], separators: [], quotes: [] };
function expected(text, config) {
  parser('', otherShape);
  return { ...parser(text, copyOf(config)) };
}

test('one configuration object, changed between calls', async (t) => {
  const text = "a --k=v -f 'x y' --p:q z";

  await t.test('by mutation, to texts of the same lengths', () => {
    const config = cfg();
    const before = { ...parser(text, config) };
    config.prefixes[0] = '++';
    config.separators[1] = '=';
    config.quotes[0][1] = '"';
    config.options[1].name = 'odes';
    const after = { ...parser(text, config) };
    assert.deepStrictEqual(after, expected(text, config));
    assert.notDeepStrictEqual(after, before);
    config.prefixes[0] = '--';
    config.separators[1] = ':';
    config.quotes[0][1] = "'";
    config.options[1].name = 'mode';
    assert.deepStrictEqual({ ...parser(text, config) }, before);
  });

  await t.test('by one mutation at a time, each list on its own', () => {
    const quoted = `a --k=v -f --p:q 'x y' "p q" z`;
    const changes = [
      ['a prefix', (config) => (config.prefixes[1] = '+')],
      ['a separator', (config) => (config.separators[1] = '~')],
      ['an option name', (config) => (config.options[1].name = 'edom')],
      ['the first text of a quotes entry', (config) => (config.quotes[1][0] = "'")],
      ['the last text of a quotes entry', (config) => (config.quotes[1][1] = "'")],
      ['a quotes entry, grown in place', (config) => config.quotes[0].push('"')],
      ['a quotes entry, cut in place', (config) => config.quotes[1].pop()],
      ['a quotes entry replaced by an equal one', (config) => (config.quotes[0] = ["'", "'"])],
    ];
    for (const [name, change] of changes) {
      const config = cfg({ quotes: [["'", "'"], ['"', '"']] });
      const before = { ...parser(quoted, config) };
      change(config);
      const after = { ...parser(quoted, config) };
      assert.deepStrictEqual(after, expected(quoted, config), name);
      if (!/equal/.test(name)) assert.notDeepStrictEqual(after, before, name);
    }
  });

  await t.test('by getters that give another list on every read', () => {
    let reads = 0;
    const config = {
      options: [{ name: 'file' }],
      get prefixes() {
        return reads++ % 2 === 0 ? ['--'] : ['-'];
      },
      separators: ['=', ':'],
      quotes: [],
    };
    const seen = [];
    for (let i = 0; i < 4; i++) seen.push({ ...parser(text, config) });
    assert.deepStrictEqual(seen[0], expected(text, { ...config, prefixes: ['--'] }));
    assert.deepStrictEqual(seen[1], expected(text, { ...config, prefixes: ['-'] }));
    assert.deepStrictEqual(seen[2], seen[0]);
    assert.deepStrictEqual(seen[3], seen[1]);
  });

  await t.test('by growing and shrinking its lists', () => {
    const config = cfg();
    const results = [];
    for (const quotes of [[], [["'", "'"]], [["'", "'"], ['"', '"']], [["'"]], []]) {
      config.quotes = quotes;
      results.push([{ ...parser(text, config) }, expected(text, config)]);
    }
    for (const [got, want] of results) assert.deepStrictEqual(got, want);
  });
});

test('configurations that pack alike but differ', async (t) => {
  // Results written out, not computed: a configuration found again where it
  // should not be would give a fresh call the same wrong answer.
  await t.test('the same texts in other lists', () => {
    const text = 'a-b -c x-y-z --d-e';
    const rows = [
      [emptyCfg({ options: [{ name: '-' }] }), { '-': 'a-b', __text: '-c x-y-z --d-e' }],
      [emptyCfg({ prefixes: ['-'] }), { __text: 'a-b x-y-z', '': 'true', 'd-e': 'true' }],
      [emptyCfg({ separators: ['-'] }), { __text: 'a-b -c x-y-z --d-e' }],
      [emptyCfg({ quotes: [['-']] }), { __text: 'a-b -c x-y-z --d-e' }],
      [emptyCfg({ quotes: [['-', '-']] }), { __text: 'a b  c x y z  d e' }],
      [emptyCfg({ prefixes: ['-'], separators: ['-'] }), { __text: 'a-b x-y-z', '': 'c -d-e' }],
    ];
    for (let round = 0; round < 3; round++) {
      for (const [config, result] of rows) {
        assert.deepStrictEqual(Object.entries(parser(text, config)), Object.entries(result), JSON.stringify(config));
      }
    }
  });

  await t.test('the same texts cut into other entries', () => {
    const text = '<<a>> <b> c';
    const rows = [
      [[['<<', '>>']], 'a <b> c'],
      [[['<', '<>>']], '<a>> <b> c'],
      [[['<', '>'], ['<', '>']], '<a > b c'],
      [[['<', '>', '<', '>']], '<<a>> <b> c'],
    ];
    for (let round = 0; round < 3; round++) {
      for (const [quotes, joined] of rows) {
        assert.deepStrictEqual({ ...parser(text, emptyCfg({ quotes })) }, { __text: joined }, JSON.stringify(quotes));
      }
    }
  });

  await t.test('a lone surrogate and U+FFFD, which become the same UTF-8', () => {
    const text = 'one two';
    for (const name of ['a\uD800', 'a\uFFFD', 'a\uD800']) {
      const result = parser(text, emptyCfg({ options: [{ name }] }));
      assert.deepStrictEqual(Object.keys(result), ['a\uFFFD', '__text']);
      assert.strictEqual(result['a\uFFFD'], 'one');
    }
  });

  await t.test('more configurations than any cache keeps, in turn', () => {
    const configs = Array.from({ length: 40 }, (_, i) =>
      cfg({ options: [{ name: `slot${i}` }], prefixes: [`${'+'.repeat(1 + (i % 3))}`, '--'] }),
    );
    const text = 'x ++a=1 +++b:2 --c';
    for (let round = 0; round < 3; round++) {
      for (const config of configs) assert.deepStrictEqual({ ...parser(text, config) }, expected(text, config));
    }
  });

  await t.test('configurations in turn, each changed in place between rounds', () => {
    // More of them than are remembered, so that some are found again by
    // object, some after they were let go, and some by their texts.
    const made = () => Array.from({ length: 20 }, (_, i) =>
      cfg({
        options: [{ name: `slot${i}` }, { name: 'mode' }],
        prefixes: ['--', i % 2 === 0 ? '+' : '/'],
        separators: ['=', ':'],
        quotes: [['"', '"'], ["'", "'"]],
      }),
    );
    const text = `x ++a=1 --b:2 "q r" 'y z' w`;
    const changes = [
      // A text of the same length, in each list.
      (config) => (config.prefixes[0] = '++'),
      (config) => (config.separators[1] = '='),
      (config) => (config.options[0].name = `${config.options[0].name.slice(0, -1)}#`),
      (config) => (config.quotes[1][0] = '"'),
      // A nested array replaced in place, by an equal one and by a Proxy.
      (config) => (config.quotes[0] = ['"', '"']),
      (config) => (config.quotes[0] = new Proxy(['"', '"'], {})),
      (config) => (config.prefixes = new Proxy(['--', '+'], {})),
    ];
    for (const change of changes) {
      const configs = made();
      for (const config of configs) parser(text, config);
      for (const [i, config] of configs.entries()) {
        if (i % 3 === 0) change(config);
        let got;
        try {
          got = { ...parser(text, config) };
        } catch (error) {
          got = `${error.code}: ${error.message}`;
        }
        let want;
        try {
          want = i % 3 === 0 && /Proxy/.test(change) ? 'InvalidArg' : expected(text, config);
        } catch (error) {
          want = `${error.code}: ${error.message}`;
        }
        if (want === 'InvalidArg') assert.match(got, /^InvalidArg: Given napi value is not an array on ParserConfig/, `${change}`);
        else assert.deepStrictEqual(got, want, `${change} on configuration ${i}`);
      }
    }
  });

  await t.test('a configuration too large to keep, twice', () => {
    const config = cfg({ separators: [...Array.from({ length: 3000 }, (_, i) => `~${i}~`.repeat(8)), '='] });
    const text = '--a=1 --b~7~~7~~7~~7~~7~~7~~7~~7~2 c';
    const first = { ...parser(text, config) };
    assert.deepStrictEqual(first, expected(text, config));
    assert.strictEqual(first.b, '2');
    assert.deepStrictEqual({ ...parser(text, config) }, first);
  });
});

test('a configuration the parse let go, while the reader still holds it, is sent whole again', () => {
  const small = cfg();
  const line = 'deploy --service=api -x';
  const before = expected(line, small);
  assert.deepStrictEqual({ ...parser(line, small) }, before);
  // Large enough that a few fill the budget for compiled configurations,
  // few enough that the reader still holds `small`.
  for (let k = 0; k < 10; k++) {
    const prefixes = Array.from({ length: 5000 }, (_, i) => `--${k}-${i}-long-prefix-`);
    const large = { ...cfg(), prefixes: [...prefixes, '--'] };
    assert.deepStrictEqual({ ...parser('--a=b', large) }, { a: 'b' });
  }
  assert.deepStrictEqual({ ...parser(line, small) }, before);
  assert.deepStrictEqual({ ...parser(line, small) }, before);
});

test('calls inside calls, each with a configuration of its own', async (t) => {
  await t.test('a getter that parses with another configuration mid-read', () => {
    const inner = emptyCfg({ prefixes: ['++'], separators: [':'] });
    let innerResult;
    const outer = cfg({
      get separators() {
        innerResult = { ...parser('++x:1 rest', inner) };
        return ['=', ':'];
      },
    });
    const text = "a --k=v 'q r' --m:n";
    const result = { ...parser(text, outer) };
    assert.deepStrictEqual(innerResult, { x: '1', __text: 'rest' });
    assert.deepStrictEqual(result, expected(text, cfg()));
    // The calls after it see their own configurations too.
    assert.deepStrictEqual({ ...parser(text, cfg()) }, expected(text, cfg()));
    assert.deepStrictEqual({ ...parser('++x:1 rest', inner) }, innerResult);
  });

  await t.test('a setter that parses many keys while the result is filled', (t) => {
    // Both results have many keys, so that anything the inner call left
    // behind would show in the rest of the outer result.
    const text = Array.from({ length: 50 }, (_, i) => `--k${i}=${i}`).join(' ');
    const innerText = Array.from({ length: 30 }, (_, i) => `--z${i}=${i}`).join(' ');
    const inners = [];
    Object.defineProperty(Object.prototype, 'k3', {
      set(value) {
        inners.push({ ...parser(`${innerText} --z=${value} y w`, cfg({ options: [{ name: 'only' }] })) });
      },
      configurable: true,
    });
    t.after(() => delete Object.prototype.k3);
    const result = parser(text, cfg());
    delete Object.prototype.k3;
    const want = expected(text, cfg());
    delete want.k3;
    assert.deepStrictEqual({ ...result }, want);
    assert.deepStrictEqual(inners, [
      { ...Object.fromEntries(Array.from({ length: 30 }, (_, i) => [`z${i}`, String(i)])), z: '3', only: 'y', __text: 'w' },
    ]);
  });
});

test('threads each keep to their own configurations', async () => {
  const script = `
    const { parentPort, workerData } = require('node:worker_threads');
    const { parser } = require(${JSON.stringify(require('./support/module.js').file)});
    const results = [];
    for (let round = 0; round < 200; round++) {
      const config = { options: [{ name: 'w' + workerData }], prefixes: ['-'.repeat(1 + (round % 2))],
        separators: ['='], quotes: [] };
      results.push(JSON.stringify(parser('p --a=' + round + ' -b=' + workerData, config)));
    }
    parentPort.postMessage(results);
  `;
  const workers = [0, 1, 2].map((id) => new Worker(script, { eval: true, workerData: id }));
  const reports = await Promise.all(workers.map((worker) => once(worker, 'message')));
  reports.forEach(([results], id) => {
    results.forEach((json, round) => {
      const config = emptyCfg({ options: [{ name: `w${id}` }], prefixes: ['-'.repeat(1 + (round % 2))], separators: ['='] });
      assert.deepStrictEqual(JSON.parse(json), expected(`p --a=${round} -b=${id}`, config), `thread ${id}, round ${round}`);
    });
  });
});
