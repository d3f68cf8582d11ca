'use strict';

// Every thread that loads the module gets its own working function. The
// checks below run in the main thread and again inside Worker threads (this
// file is also the worker's script), and several threads parse at once.

const { isMainThread, Worker, parentPort, workerData } = require('node:worker_threads');
const assert = require('node:assert');
const { thrown } = require('./support/errors.js');

function cfg(overrides = {}) {
  return {
    options: [{ name: 'file' }, { name: 'mode' }],
    prefixes: ['--', '-'],
    separators: ['=', ':'],
    quotes: [["'", "'"]],
    ...overrides,
  };
}

// Self-contained, so they run the same in any thread. Values created here
// (Object.prototype, Error) belong to the thread that runs the check.
const checks = {
  'results are plain objects of this thread with string values'(parser) {
    assert.strictEqual(typeof parser, 'function');
    assert.strictEqual(parser.name, 'parser');
    const result = parser("x 'y z' w v --a=“1” -bc --e:f=g --__proto__=p", cfg());
    assert.strictEqual(Object.getPrototypeOf(result), Object.prototype);
    assert.deepStrictEqual(
      Object.entries(result).sort(),
      [['__text', 'w v'], ['a', '1'], ['c', 'true'], ['e:f', 'g'], ['file', 'x'], ['mode', 'y z']],
    );
    assert.strictEqual(Object.hasOwn(result, '__proto__'), false);
    assert.deepStrictEqual({ ...parser('--k=a\u0000b', cfg()) }, { k: 'a\u0000b' });
  },

  'configuration errors carry code and message'(parser) {
    const cases = [
      [{}, 'InvalidArg', 'Missing field `options`'],
      [cfg({ prefixes: 'x' }), 'InvalidArg', 'Given napi value is not an array on ParserConfig.prefixes'],
      [cfg({ options: [{}] }), 'InvalidArg', 'Missing field `name` on ParserConfig.options'],
    ];
    for (const [config, code, message] of cases) {
      const e = thrown(() => parser('a', config));
      assert.ok(e instanceof Error);
      assert.strictEqual(e.code, code);
      assert.strictEqual(e.message, message);
    }
    const e = thrown(() => parser('a', cfg({ separators: ['=', 5] })));
    assert.strictEqual(e.code, 'StringExpected');
    assert.match(e.message, /`Number 5 `/);
    assert.match(e.message, / on ParserConfig\.separators$/);
  },

  'a first argument that is not a string'(parser) {
    const e = thrown(() => parser());
    assert.ok(e instanceof Error);
    assert.strictEqual(e.code, 'StringExpected');
    assert.match(e.message, /`Undefined`/);
    assert.match(thrown(() => parser(42, cfg())).message, /`Number 42 `/);
    assert.match(thrown(() => parser({ a: [1] }, cfg())).message, /`Object \{"a":\[1\]\}`/);
  },

  'thrown values reach the caller; a non-Error from toJSON becomes GenericFailure'(parser) {
    const sentinel = { sentinel: true };
    const config = cfg();
    Object.defineProperty(config, 'quotes', { get() { throw sentinel; } });
    assert.strictEqual(thrown(() => parser('a', config)), sentinel);

    const error = new Error('from toJSON');
    assert.strictEqual(thrown(() => parser({ toJSON() { throw error; } }, cfg())), error);

    const e = thrown(() => parser({ toJSON() { throw 7; } }, cfg()));
    assert.ok(e instanceof Error);
    assert.strictEqual(e.code, 'GenericFailure');
    assert.strictEqual(e.message, '7');
  },

  'a NUL byte in a key'(parser) {
    const e = thrown(() => parser('--a=1 --abc\u0000=2', cfg()));
    assert.ok(e instanceof Error);
    assert.strictEqual(e.code, 'GenericFailure');
    assert.strictEqual(e.message, 'nul byte found in provided data at position: 3');
  },

  'a getter that calls parser again'(parser) {
    let inner;
    const config = cfg();
    const options = config.options;
    Object.defineProperty(config, 'options', {
      get() {
        inner = parser('i --n=1', cfg({ options: [{ name: 'inner' }] }));
        return options;
      },
    });
    assert.deepStrictEqual({ ...parser('o --n=2', config) }, { file: 'o', n: '2' });
    assert.deepStrictEqual({ ...inner }, { inner: 'i', n: '1' });
  },
};

// A burst of calls whose results differ per thread and per call.
function burst(parser, id, count) {
  let wrong = 0;
  for (let i = 0; i < count; i++) {
    const result = parser(`t${id} --id=${id} --i:${i} 'q ${i}' r s`, cfg({ separators: [':', '='] }));
    const expected = { file: `t${id}`, id: String(id), i: String(i), mode: `q ${i}`, __text: 'r s' };
    try {
      assert.deepStrictEqual({ ...result }, expected);
    } catch {
      wrong++;
    }
  }
  return wrong;
}

function workerMain() {
  const { parser } = require('./support/module.js');
  const { mode, id } = workerData;
  if (mode === 'checks') {
    const report = {};
    for (const [name, check] of Object.entries(checks)) {
      try {
        check(parser);
        report[name] = null;
      } catch (e) {
        report[name] = String((e && e.stack) || e);
      }
    }
    parentPort.postMessage({ report, marker: parser.arglineMarker });
  } else if (mode === 'burst') {
    parentPort.postMessage({ wrong: burst(parser, id, workerData.count) });
  } else if (mode === 'forever') {
    // Keep the thread inside calls, nested ones included, until terminated.
    const config = cfg();
    const options = config.options;
    Object.defineProperty(config, 'options', {
      get() { parser('--nested=1', cfg()); return options; },
    });
    parentPort.postMessage('running');
    for (;;) {
      parser('a --b=c', config);
      try { parser(5, cfg()); } catch {}
    }
  }
}

function runWorker(data) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(__filename, { workerData: data });
    let message;
    worker.once('message', (m) => { message = m; });
    worker.once('error', reject);
    worker.once('exit', (code) => {
      if (code !== 0) reject(new Error(`worker exited with code ${code}`));
      else resolve(message);
    });
  });
}

function mainTests() {
  const test = require('node:test');
  const { parser } = require('./support/module.js');

  test.describe('in the main thread', () => {
    for (const [name, check] of Object.entries(checks)) {
      test(name, () => check(parser));
    }
  });

  test('in a worker thread: a function of its own that passes the same checks', async (t) => {
    parser.arglineMarker = 'main';
    t.after(() => { delete parser.arglineMarker; });
    const { report, marker } = await runWorker({ mode: 'checks' });
    assert.strictEqual(marker, undefined);
    for (const name of Object.keys(checks)) {
      await t.test(name, () => {
        if (report[name] !== null) assert.fail(report[name]);
      });
    }
  });

  test('threads loaded one after another, each after the last has exited', async () => {
    for (let round = 0; round < 3; round++) {
      const { report } = await runWorker({ mode: 'checks' });
      assert.deepStrictEqual(Object.values(report).filter(Boolean), []);
      checks['results are plain objects of this thread with string values'](parser);
    }
  });

  test('several threads and the main thread parse at the same time', async () => {
    const count = 3000;
    const running = [1, 2, 3, 4].map((id) => runWorker({ mode: 'burst', id, count }));
    assert.strictEqual(burst(parser, 0, count), 0);
    const results = await Promise.all(running);
    assert.deepStrictEqual(results, [1, 2, 3, 4].map(() => ({ wrong: 0 })));
  });

  test('terminating a thread in the middle of calls leaves the others working', async () => {
    const worker = new Worker(__filename, { workerData: { mode: 'forever' } });
    const exited = new Promise((resolve, reject) => {
      worker.once('error', reject);
      worker.once('exit', resolve);
    });
    await new Promise((resolve) => worker.once('message', resolve));
    // Let it spend a moment inside the module before stopping it.
    await new Promise((resolve) => setTimeout(resolve, 50));
    await worker.terminate();
    await exited;
    checks['results are plain objects of this thread with string values'](parser);
    const { report } = await runWorker({ mode: 'checks' });
    assert.deepStrictEqual(Object.values(report).filter(Boolean), []);
  });
}

if (isMainThread) mainTests();
else workerMain();
