'use strict';

// Parses a chat-style deploy command the way a bot would, and prints what
// came out. Run with `npm run example`, or pass your own line:
//   node examples/parse-command.js '/deploy api --env=staging'
const { parser } = require('..');

const config = {
  // Positional tokens, in order; anything beyond them lands in "__text".
  options: [{ name: 'command' }, { name: 'service' }],
  prefixes: ['--', '-'],
  separators: ['=', ':'],
  quotes: [
    ['"', '"'],
    ["'", "'"],
  ],
};

const line =
  process.argv[2] ??
  '/deploy web-frontend "blue green" --env=production --replicas:3 --force ' +
    '--note=\u201Chotfix-12\u201D --tag=blue --tag=canary';

console.log('line:  ', line);
console.log('result:', parser(line, config));
