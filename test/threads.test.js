'use strict';

// Environments on several threads call the module at the same time and
// share nothing: eight workers and the main thread each make mixed calls
// through every kind of success and failure, and lines of their own whose
// results differ per thread and per call, with every outcome checked. Also:
// calls nested until the stack runs out. ARGLINE_SLOW_HOST=1 (an emulated
// or translated host) makes fewer calls.

const { isMainThread, parentPort, Worker, workerData } = require('node:worker_threads');
const { cfg, emptyCfg } = require('./support/config.js');
const { runMixedCalls } = require('./support/call_cases.js');
const { parser } = require('./support/module.js');

const workers = 8;
const slowHost = process.env.ARGLINE_SLOW_HOST === '1';
const callsPerThread = slowHost ? 5_000 : 100_000;

// Calls whose text carries the thread's id and the call's number, so that
// a result built from another thread's or another call's data shows.
function ownLines(id, first, calls) {
  let wrong = 0;
  const config = cfg({ separators: [':', '='] });
  for (let i = first; i < first + calls; i++) {
    const expected = { file: `t${id}`, id: String(id), i: String(i), mode: `q ${i}`, __text: 'r s' };
    try {
      const result = parser(`t${id} --id=${id} --i:${i} 'q ${i}' r s`, config);
      const keys = Object.keys(result);
      if (
        keys.length !== Object.keys(expected).length ||
        keys.some((key) => result[key] !== expected[key])
      ) {
        wrong++;
      }
    } catch {
      wrong++;
    }
  }
  return wrong;
}

// The thread's calls, in slices that alternate the shared mix with its own
// lines, so that both kinds overlap with the other threads' calls.
function callsOfThread(id) {
  const slices = 10;
  const mixed = { calls: 0, wrong: 0, failures: [] };
  let ownLinesWrong = 0;
  for (let slice = 0; slice < slices; slice++) {
    const outcome = runMixedCalls(parser, callsPerThread / slices);
    mixed.calls += outcome.calls;
    mixed.wrong += outcome.wrong;
    mixed.failures.push(...outcome.failures.slice(0, 5 - mixed.failures.length));
    const ownCalls = callsPerThread / slices / 10;
    ownLinesWrong += ownLines(id, slice * ownCalls, ownCalls);
  }
  return { mixed, ownLinesWrong };
}

if (!isMainThread) {
  parentPort.postMessage(callsOfThread(workerData.id));
} else {
  const test = require('node:test');
  const assert = require('node:assert/strict');

  const sound = { mixed: { calls: callsPerThread, wrong: 0, failures: [] }, ownLinesWrong: 0 };

  function startWorker(id) {
    return new Promise((resolve, reject) => {
      const worker = new Worker(__filename, { workerData: { id } });
      let report = null;
      worker.on('message', (message) => {
        report = message;
      });
      worker.on('error', reject);
      worker.on('exit', (code) => resolve({ code, report }));
    });
  }

  test('workers and the main thread make calls at the same time', async () => {
    const running = Array.from({ length: workers }, (_, i) => startWorker(i + 1));
    // The main thread's own calls overlap with the workers' calls.
    const main = callsOfThread(0);
    const finished = await Promise.all(running);

    assert.deepEqual(main, sound);
    for (const { code, report } of finished) {
      assert.equal(code, 0);
      assert.deepEqual(report, sound);
    }
  });

  // Recursion without end: at some depth the host runs out of stack and
  // throws its RangeError, which must travel out through every level.
  const unbounded = {
    'an options getter': function recurse(counter) {
      const config = emptyCfg();
      Object.defineProperty(config, 'options', {
        get() {
          counter.depth++;
          recurse(counter);
          return [];
        },
      });
      return parser('x', config);
    },
    'a toJSON of the text': function recurse(counter) {
      const text = {
        toJSON() {
          counter.depth++;
          return recurse(counter);
        },
      };
      return parser(text, emptyCfg());
    },
  };

  for (const [name, recurse] of Object.entries(unbounded)) {
    test(`calls nested through ${name} until the stack runs out`, () => {
      const counter = { depth: 0 };
      assert.throws(() => recurse(counter), RangeError);
      assert.ok(counter.depth > 10, `ran out after ${counter.depth} levels`);
      // The module stays usable afterwards.
      assert.deepEqual(parser('a', emptyCfg()), { __text: 'a' });
    });
  }
}
