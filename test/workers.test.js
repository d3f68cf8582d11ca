'use strict';

// Every thread that loads the module gets its own working function: a
// worker's function is not the main thread's, passes every case of the
// shared call mix in that thread, and keeps working while other threads
// come and go, or are terminated in the middle of calls. (Threads calling
// at the same time: test/threads.test.js.)

const { isMainThread, Worker, parentPort, workerData } = require('node:worker_threads');
const { cfg } = require('./support/config.js');
const { cases, runMixedCalls } = require('./support/call_cases.js');
const { parser } = require('./support/module.js');

// What a thread reports about its own function: its name, and one call of
// every case, each outcome checked in that thread (results must be plain
// objects of its own realm, errors its own Errors).
function checkThisThread() {
  return { name: parser.name, mix: runMixedCalls(parser, cases.length) };
}

const sound = { name: 'parser', mix: { calls: cases.length, wrong: 0, failures: [] } };

function workerMain() {
  if (workerData.mode === 'checks') {
    parentPort.postMessage({ report: checkThisThread(), marker: parser.arglineMarker });
  } else if (workerData.mode === 'forever') {
    // Keep the thread inside calls, nested ones included, until terminated.
    const config = cfg();
    const options = config.options;
    Object.defineProperty(config, 'options', {
      get() {
        parser('--nested=1', cfg());
        return options;
      },
    });
    parentPort.postMessage('running');
    for (;;) {
      parser('a --b=c', config);
      try {
        parser(5, cfg());
      } catch {}
    }
  }
}

function runWorker(data) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(__filename, { workerData: data });
    let message;
    worker.once('message', (m) => {
      message = m;
    });
    worker.once('error', reject);
    worker.once('exit', (code) => {
      if (code !== 0) reject(new Error(`worker exited with code ${code}`));
      else resolve(message);
    });
  });
}

function mainTests() {
  const test = require('node:test');
  const assert = require('node:assert');

  test('in a worker thread: a function of its own that passes every case', async (t) => {
    parser.arglineMarker = 'main';
    t.after(() => {
      delete parser.arglineMarker;
    });
    const { report, marker } = await runWorker({ mode: 'checks' });
    assert.strictEqual(marker, undefined);
    assert.deepStrictEqual(report, sound);
  });

  test('threads loaded one after another, each after the last has exited', async () => {
    for (let round = 0; round < 3; round++) {
      const { report } = await runWorker({ mode: 'checks' });
      assert.deepStrictEqual(report, sound);
      assert.deepStrictEqual(checkThisThread(), sound);
    }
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
    assert.deepStrictEqual(checkThisThread(), sound);
    const { report } = await runWorker({ mode: 'checks' });
    assert.deepStrictEqual(report, sound);
  });
}

if (isMainThread) mainTests();
else workerMain();
