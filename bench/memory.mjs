// Peak memory of one parse of the 4 MiB line, measured in a fresh process so
// that nothing else the benchmark allocated counts.
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const probe = `
  const { workloads } = await import(${JSON.stringify(new URL('./workloads.mjs', import.meta.url).href)});
  const { parser } = (await import('node:module')).createRequire(${JSON.stringify(import.meta.url)})('..');
  const { text, config } = workloads.find((w) => w.name === '4 MiB line');
  parser('warm up', config);
  globalThis.gc();
  const baseline = process.memoryUsage().rss;
  const result = parser(text, config);
  const peak = process.resourceUsage().maxRSS * 1024;
  console.log(JSON.stringify({ peakGrowth: peak - baseline, textBytes: Buffer.byteLength(text), keys: Object.keys(result).length }));
`;

export function measurePeakMemory() {
  const out = execFileSync(process.execPath, ['--expose-gc', '--input-type=module', '-e', probe], {
    cwd: fileURLToPath(new URL('.', import.meta.url)),
  });
  return JSON.parse(out);
}
