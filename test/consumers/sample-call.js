'use strict';

// The call each consumer project makes and prints, and what it must give,
// whatever bundler, framework or runtime runs it; and a free port on
// loopback for the projects that serve.
const net = require('node:net');

const config = { options: [{ name: 'command' }], prefixes: ['--'], separators: ['='], quotes: [['"', '"']] };
const line = '/deploy "blue green" --env=prod';
const expected = { command: '/deploy', __text: 'blue green', env: 'prod' };
// The call as source text, on `receiver` (such as "argline." or "").
const callOn = (receiver) => `${receiver}parser(${JSON.stringify(line)}, ${JSON.stringify(config)})`;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

module.exports = { config, line, expected, callOn, freePort };
