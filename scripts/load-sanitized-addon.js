'use strict';

// Preloaded (node --require) into every test process of the sanitizer run
// (scripts/test-sanitize.js), worker threads included. It makes a require of
// the release build of the addon load the sanitizer build in its place, so
// the tests run unchanged against instrumented code.
const Module = require('node:module');
const path = require('node:path');

const root = path.join(__dirname, '..');
const release = path.join(root, 'build', 'Release', 'argline.node');
const sanitized = path.join(root, 'build', 'sanitize', 'Release', 'argline.node');

const resolveFilename = Module._resolveFilename;
Module._resolveFilename = function resolveSanitized(request, parent, ...rest) {
  const base = parent && parent.filename ? path.dirname(parent.filename) : process.cwd();
  const wanted = path.isAbsolute(request) || request.startsWith('.')
    ? path.resolve(base, request)
    : null;
  if (wanted === release) return sanitized;
  const resolved = resolveFilename.call(this, request, parent, ...rest);
  return resolved === release ? sanitized : resolved;
};

// Programs the tests start (npm, a compiler, another node) are not ours to
// check: keep the preloaded sanitizer runtime and this hook out of them.
delete process.env.LD_PRELOAD;
delete process.env.NODE_OPTIONS;
