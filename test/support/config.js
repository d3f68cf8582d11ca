'use strict';

// The configurations the suites build on.
//
// `cfg()`: two positional slots, long and short prefixes, two separators and
// the apostrophe as quote, the shape of a typical command line; fields
// given override the defaults.
// Example: parser("x --a=1 'y z' w", cfg()) gives
//   { file: 'x', a: '1', mode: 'y z', __text: 'w' }
function cfg(overrides = {}) {
  return {
    options: [{ name: 'file' }, { name: 'mode' }],
    prefixes: ['--', '-'],
    separators: ['=', ':'],
    quotes: [["'", "'"]],
    ...overrides,
  };
}

// Four empty lists, and the fields given: every token is surplus text.
// Example: parser('--a=1 b', emptyCfg()) gives { __text: '--a=1 b' }
function emptyCfg(overrides = {}) {
  return { options: [], prefixes: [], separators: [], quotes: [], ...overrides };
}

module.exports = { cfg, emptyCfg };
