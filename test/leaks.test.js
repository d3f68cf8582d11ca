'use strict';

// Calls leak nothing, whatever way they end.
//
// Two checks, each sized so that a leak stands far above the noise:
// - A value that JavaScript code throws while the module describes a bad
//   argument is held by the module only for the rest of that call. Calls
//   that throw fresh objects keep weak references to them; once collected,
//   a module that forgot a reference (or whose deletion did nothing) keeps
//   every one of them alive, a sound one none. This counts objects, not
//   bytes, so no machine's noise can move it.
// - Mixed calls through every kind of success and failure, in rounds, with
//   the growth of each round measured per call: a leak of a few bytes per
//   call shows in every round, while warm-up effects and noise are steps in
//   some rounds only, so what fails is growth in all rounds but one. Native
//   memory is read where the C allocator's heap can be told apart from
//   V8's (Linux: the program break heap, where the main thread's
//   allocations go); the live JavaScript heap and the resident size
//   everywhere, the latter with a looser bound.
//
// Under the sanitizer build (scripts/test-sanitize.js) the allocator keeps
// freed memory in quarantine, so LeakSanitizer checks native leaks there
// instead of the memory measures. ARGLINE_SLOW_HOST=1 (an emulated or
// translated host) makes far fewer calls: too few for a bound per call to
// stand above the noise, so there only the outcomes and the released
// values are checked.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { parser } = require('./support/module.js');
const { runMixedCalls } = require('./support/call_cases.js');
const { collectGarbage } = require('./support/gc.js');
const { emptyCfg: empty } = require('./support/config.js');
const { messages } = require('./support/messages.js');

const underSanitizer = process.env.ARGLINE_SANITIZED === '1';
const slowHost = process.env.ARGLINE_SLOW_HOST === '1';

const callsPerRound = slowHost ? 2_000 : 200_000;
const rounds = 6;
const maxWarmUpRounds = slowHost ? 1 : 8;
// Bytes per call that all rounds but one may grow by. A sound build grows
// by nothing in most rounds (newer Node.js versions show steps of a few
// bytes per call in one or two early rounds); keeping one in every 32 freed
// blocks costs about 13 bytes per call of this mix in native memory, a
// reference kept per failing call about 1.6 to 3.
const allowed = { native: 1, heapUsed: 1, resident: 16 };
// With the few calls made on a slow host, noise outweighs any bound per
// call.
const boundPerCall = !slowHost;

// Fresh values thrown per kind of call; a leak keeps all of them.
const thrownPerKind = slowHost ? 200 : 2_000;

// Resident bytes of the program break heap, where glibc's main arena keeps
// the main thread's allocations; V8 maps its JavaScript heap elsewhere.
// Null where there is no such heap to read.
function nativeHeapBytes() {
  if (process.platform !== 'linux') return null;
  let smaps;
  try {
    smaps = fs.readFileSync('/proc/self/smaps', 'utf8');
  } catch {
    return null;
  }
  const at = smaps.indexOf('[heap]\n');
  if (at < 0) return null;
  const rss = /^Rss:\s+(\d+) kB$/m.exec(smaps.slice(at));
  return rss ? Number(rss[1]) * 1024 : null;
}

function settledMemory() {
  collectGarbage();
  const { rss, heapUsed } = process.memoryUsage();
  return { rss, heapUsed, native: nativeHeapBytes() };
}

// The growth that every round but one reached: the second smallest.
function sustained(growths) {
  return [...growths].sort((a, b) => a - b)[1];
}

const perCall = (bytes) => `${bytes.toFixed(2)} B/call`;

// Calls whose failure carries a value thrown by JavaScript code during the
// call, each with fresh values. `call()` makes one call and returns whether
// its outcome was the expected one, and the value the module held for a
// while (which nothing else refers to once the call has returned).
const throwingToJSON = (value) => ({
  toJSON() {
    throw value;
  },
});

function thrownBy(call) {
  try {
    call();
  } catch (thrown) {
    return thrown;
  }
  return undefined;
}

const referenceKinds = {
  'an Error thrown by the text toJSON reaches the caller'() {
    const value = new Error('fresh');
    const thrown = thrownBy(() => parser(throwingToJSON(value), empty()));
    return { expected: thrown === value, held: value };
  },
  'an object thrown by the text toJSON becomes GenericFailure'() {
    const value = { toString: () => 'thrown object' };
    const thrown = thrownBy(() => parser(throwingToJSON(value), empty()));
    return {
      expected: thrown?.code === 'GenericFailure' && thrown.message === 'thrown object',
      held: value,
    };
  },
  'an object whose string form throws, thrown by the text toJSON'() {
    const value = {
      toString() {
        throw 'from toString';
      },
    };
    const thrown = thrownBy(() => parser(throwingToJSON(value), empty()));
    return { expected: thrown === 'from toString', held: value };
  },
  'the host error of a circular text reaches the caller'() {
    const circular = {};
    circular.self = circular;
    const thrown = thrownBy(() => parser(circular, empty()));
    return { expected: thrown instanceof TypeError, held: thrown };
  },
  'an Error thrown by the toJSON of a prefix'() {
    const value = new Error('fresh');
    const thrown = thrownBy(() => parser('a', empty({ prefixes: ['-', throwingToJSON(value)] })));
    return { expected: thrown === value, held: value };
  },
  'an object thrown by the toJSON of an option name'() {
    const value = { toString: () => 'bad' };
    const thrown = thrownBy(() => parser('a', empty({ options: [{ name: throwingToJSON(value) }] })));
    return {
      expected: thrown?.code === 'GenericFailure' && thrown.message === 'bad' + messages.optionSuffix,
      held: value,
    };
  },
};

test('a value thrown while describing a bad argument is released after the call', async (t) => {
  for (const [name, call] of Object.entries(referenceKinds)) {
    await t.test(name, async () => {
      const weak = [];
      let wrong = 0;
      for (let i = 0; i < thrownPerKind; i++) {
        const { expected, held } = call();
        if (!expected) wrong++;
        weak.push(new WeakRef(held));
      }
      assert.equal(wrong, 0, 'calls with an unexpected outcome');
      // A weak reference holds its target until the current job ends.
      await new Promise((resolve) => setImmediate(resolve));
      collectGarbage();
      const alive = weak.filter((ref) => ref.deref() !== undefined).length;
      t.diagnostic(`${alive} of ${thrownPerKind} thrown values still alive`);
      // A leak keeps every one; a collector that scans the stack
      // conservatively may keep a handful.
      assert.ok(alive < thrownPerKind / 10, `${alive} of ${thrownPerKind} thrown values kept alive`);
    });
  }
});

test('mixed calls, round after round, leave memory flat and every outcome exact', (t) => {
  // Warm-up rounds bring compiled code, caches, the allocator's arenas and
  // V8's young generation to their working size: at least two, and more
  // until a round leaves memory where it was (newer Node.js versions take
  // longer). A leak never levels off, so it runs the warm-up to its end and
  // still shows in the rounds measured after it.
  let previous = settledMemory();
  for (let round = 0; round < maxWarmUpRounds; round++) {
    assert.deepEqual(runMixedCalls(parser, callsPerRound).failures, []);
    const now = settledMemory();
    const level =
      now.native !== null ? now.native - previous.native : now.heapUsed - previous.heapUsed;
    previous = now;
    if (round >= 1 && level / callsPerRound < allowed.native) break;
  }

  const growth = { native: [], heapUsed: [], resident: [] };
  for (let round = 0; round < rounds; round++) {
    const outcome = runMixedCalls(parser, callsPerRound);
    assert.deepEqual(outcome.failures, [], `round ${round}`);
    assert.equal(outcome.wrong, 0, `round ${round}`);
    const now = settledMemory();
    if (now.native !== null) growth.native.push((now.native - previous.native) / callsPerRound);
    growth.heapUsed.push((now.heapUsed - previous.heapUsed) / callsPerRound);
    growth.resident.push((now.rss - previous.rss) / callsPerRound);
    previous = now;
  }

  const names = { native: 'native heap', heapUsed: 'live JavaScript heap', resident: 'resident memory' };
  t.diagnostic(
    `${rounds} rounds of ${callsPerRound} calls; growth per round: ` +
      Object.entries(growth)
        .map(([measure, growths]) => `${names[measure]} ${growths.length ? growths.map(perCall).join(', ') : 'not readable here'}`)
        .join('; '),
  );
  if (!boundPerCall) return;
  // Under the sanitizer, native memory sits in the allocator's quarantine.
  const measures = underSanitizer ? ['heapUsed'] : ['native', 'heapUsed', 'resident'];
  for (const measure of measures) {
    if (growth[measure].length === 0) continue;
    assert.ok(
      sustained(growth[measure]) < allowed[measure],
      `${names[measure]} grew by at least ${perCall(sustained(growth[measure]))} in all rounds but one ` +
        `(allowed: ${allowed[measure]} B/call)`,
    );
  }
});
