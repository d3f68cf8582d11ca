'use strict';

// Environments on several threads call the module at the same time and
// share nothing: eight workers and the main thread each make 100,000 mixed
// calls, and every outcome is checked. Also: a getter that calls parser again
// while the outer call is reading its configuration, several levels deep.

const { isMainThread, parentPort, Worker, workerData } = require('node:worker_threads');
const { parser } = require('./support/module.js');
const { runMixedCalls } = require('./support/call_cases.js');

const workers = 8;
const callsPerThread = 100_000;

if (!isMainThread) {
  parentPort.postMessage(runMixedCalls(parser, workerData.calls));
} else {
  const test = require('node:test');
  const assert = require('node:assert/strict');

  function startWorker() {
    return new Promise((resolve, reject) => {
      const worker = new Worker(__filename, { workerData: { calls: callsPerThread } });
      let report = null;
      worker.on('message', (message) => {
        report = message;
      });
      worker.on('error', reject);
      worker.on('exit', (code) => resolve({ code, report }));
    });
  }

  test('workers and the main thread make mixed calls at the same time', async () => {
    const running = Array.from({ length: workers }, startWorker);
    // The main thread's own calls overlap with the workers' calls.
    const main = runMixedCalls(parser, callsPerThread);
    const finished = await Promise.all(running);

    assert.deepEqual(main, { calls: callsPerThread, wrong: 0, failures: [] });
    for (const { code, report } of finished) {
      assert.equal(code, 0);
      assert.deepEqual(report, { calls: callsPerThread, wrong: 0, failures: [] });
    }
  });

  // Each level's options getter parses the level below and names its one
  // positional slot after the nested result, so every level's result shows
  // in the outermost one.
  function nestedConfig(depth, seen) {
    return {
      get options() {
        if (depth === 0) return [{ name: 'leaf' }];
        const inner = parser(`--depth=${depth} value${depth}`, nestedConfig(depth - 1, seen));
        seen.push(inner);
        return [{ name: `slot${inner.depth}` }];
      },
      get prefixes() {
        return ['--'];
      },
      separators: ['='],
      quotes: [],
    };
  }

  test('a getter may call parser recursively, levels deep', () => {
    const depth = 12;
    const seen = [];
    const result = parser('outer --depth=0', nestedConfig(depth, seen));

    // The innermost call finishes first.
    assert.equal(seen.length, depth);
    assert.deepEqual(seen[0], { depth: '1', leaf: 'value1' });
    for (let level = 2; level <= depth; level++) {
      assert.deepEqual(seen[level - 1], {
        depth: String(level),
        [`slot${level - 1}`]: `value${level}`,
      });
    }
    assert.deepEqual(result, { depth: '0', [`slot${depth}`]: 'outer' });
  });

  // Recursion without end: at some depth the host runs out of stack and
  // throws its RangeError, which must travel out through every level.
  const unbounded = {
    'an options getter': function recurse(counter) {
      const config = {
        get options() {
          counter.depth++;
          recurse(counter);
          return [];
        },
        prefixes: [],
        separators: [],
        quotes: [],
      };
      return parser('x', config);
    },
    'a toJSON of the text': function recurse(counter) {
      const text = {
        toJSON() {
          counter.depth++;
          return recurse(counter);
        },
      };
      return parser(text, { options: [], prefixes: [], separators: [], quotes: [] });
    },
  };

  for (const [name, recurse] of Object.entries(unbounded)) {
    test(`calls nested through ${name} until the stack runs out`, () => {
      const counter = { depth: 0 };
      assert.throws(() => recurse(counter), RangeError);
      assert.ok(counter.depth > 10, `ran out after ${counter.depth} levels`);
      // The module stays usable afterwards.
      assert.deepEqual(parser('a', { options: [], prefixes: [], separators: [], quotes: [] }), {
        __text: 'a',
      });
    });
  }

  test('a toJSON that calls parser runs inside the description of a bad value', () => {
    const text = {
      toJSON() {
        return parser('--inner=1', { options: [], prefixes: ['--'], separators: ['='], quotes: [] });
      },
    };
    assert.throws(() => parser(text, { options: [], prefixes: [], separators: [], quotes: [] }), {
      code: 'StringExpected',
      message: 'Failed to convert value `Object {"inner":"1"}` into a string',
    });
  });
}
