'use strict';

// The packed tarball in a Next.js 16 app with no setting of argline's: a
// server component, a route handler and a client component each parse a
// line, built with Turbopack and with --webpack and served by `next start`,
// and under `next dev` with each. The server runs the native module, found
// in node_modules at run time; the browser runs WebAssembly. Next.js and
// React come from npm.
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { npmEnv } = require('../../scripts/tool-cache.js');
const { dumpDom } = require('./chromium.js');
const { installedProject } = require('./packed.js');

const { line, expected, callOn, freePort } = require('./sample-call.js');
const call = callOn('');

const files = {
  'app/layout.js': 'export default function RootLayout({ children }) {\n  return <html><body>{children}</body></html>;\n}\n',
  'app/page.js':
    "import { backend, parser } from 'argline';\n\nexport const dynamic = 'force-dynamic';\n\n" +
    `export default function Page() {\n  return <pre id="report">{JSON.stringify([backend, ${call}])}</pre>;\n}\n`,
  'app/api/parse/route.js':
    "import { backend, parser } from 'argline';\n\nexport const dynamic = 'force-dynamic';\n\n" +
    `export function GET() {\n  return Response.json([backend, ${call}]);\n}\n`,
  'app/client/page.js':
    "'use client';\nimport { useEffect, useState } from 'react';\nimport { backend, init, parser } from 'argline';\n\n" +
    'export default function Client() {\n' +
    "  const [report, setReport] = useState('');\n" +
    '  useEffect(() => {\n' +
    `    init().then(() => setReport(JSON.stringify([backend, ${call}])),\n` +
    '      (error) => setReport(JSON.stringify({ code: error.code, message: error.message })));\n' +
    '  }, []);\n' +
    '  return <pre id="report" data-report={report}>{report}</pre>;\n' +
    '}\n',
};

let project;

const next = () => path.join(project, 'node_modules', '.bin', 'next');
const env = () => ({ ...npmEnv(), NEXT_TELEMETRY_DISABLED: '1' });

// Starts `next <args> -p <port>` and resolves once it answers; stop() ends
// it and what it started.
async function startNext(args) {
  const port = await freePort();
  const child = spawn(next(), [...args, '-p', String(port)], { cwd: project, env: env(), detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  // Resolves once the server has exited, so that the next run's clean
  // .next folder is not written to while it is removed.
  const stop = () => {
    const exited = child.exitCode !== null ? Promise.resolve() : new Promise((resolve) => child.once('exit', resolve));
    try {
      process.kill(-child.pid);
    } catch {
      // Already gone.
    }
    return exited;
  };
  // Dev servers tell the browser's origin apart: localhost is the one
  // they allow without a setting.
  const origin = `http://localhost:${port}`;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`next ${args.join(' ')} stopped:\n${output}`);
    try {
      await fetch(`${origin}/api/parse`);
      return { origin, stop, output: () => output };
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
  }
}

// What each kind of code printed, as served by the running app.
async function reports(origin) {
  const route = await (await fetch(`${origin}/api/parse`)).json();
  const page = await (await fetch(`${origin}/`)).text();
  const server = JSON.parse(decode(page.match(/<pre id="report">([^<]*)<\/pre>/)?.[1] ?? 'null'));
  const dom = await dumpDom(`${origin}/client`);
  const client = JSON.parse(decode(dom.match(/data-report="([^"]*)"/)?.[1] || 'null'));
  return { route, server, client };
}

function decode(html) {
  return html.replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&#x27;/g, "'").replace(/&amp;/g, '&');
}

before(() => {
  project = installedProject('nextjs', {});
  for (const [file, source] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(project, file)), { recursive: true });
    fs.writeFileSync(path.join(project, file), source);
  }
  const installed = spawnSync('npm', ['install', 'next@16.5.2', 'react@19.3.1', 'react-dom@19.3.1'], { cwd: project, env: npmEnv(), encoding: 'utf8' });
  assert.equal(installed.status, 0, installed.stdout + installed.stderr);
});

after(() => fs.rmSync(project, { recursive: true, force: true }));

describe('Next.js 16', () => {
  const runs = [
    { name: 'next build (Turbopack), next start', build: ['build'], serve: ['start'] },
    { name: 'next build --webpack, next start', build: ['build', '--webpack'], serve: ['start'] },
    { name: 'next dev (Turbopack)', serve: ['dev'] },
    { name: 'next dev --webpack', serve: ['dev', '--webpack'] },
  ];

  for (const { name, build, serve } of runs) {
    it(`${name}: server component and route handler run native, the client component WebAssembly`, async (t) => {
      fs.rmSync(path.join(project, '.next'), { recursive: true, force: true });
      if (build !== undefined) {
        const built = spawnSync(next(), build, { cwd: project, env: env(), encoding: 'utf8' });
        t.diagnostic(`next ${build.join(' ')}\n${built.stdout}${built.stderr}`.trim());
        assert.equal(built.status, 0, built.stdout + built.stderr);
        // Nothing of argline's own makes the bundler warn.
        assert.doesNotMatch(built.stdout + built.stderr, /Critical dependency/);
      }
      const app = await startNext(serve);
      try {
        const printed = await reports(app.origin);
        t.diagnostic(`printed: ${JSON.stringify(printed)}`);
        assert.deepEqual(printed, { route: ['native', expected], server: ['native', expected], client: ['wasm', expected] });
      } finally {
        await app.stop();
      }
    });
  }
});
