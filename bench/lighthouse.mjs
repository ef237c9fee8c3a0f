// Lighthouse's four scores for the browser version on the mobile profile (its default:
// a mid-range phone's screen, simulated slow 4G and a 4x slower CPU), against the page
// served on 127.0.0.1 as tools/tapfall/web/serve.mjs sends it, in Debian's Chromium. Each
// run prints the scores, the metrics and every audit that does not pass; nothing here is a
// pass or a fail of its own. The reports are kept under build/lighthouse/reports/.
//
//   node bench/lighthouse.mjs [--runs 2] [--page build/web]
//
// Lighthouse is installed from npm into build/lighthouse/ (not the repository) when it is
// missing, pinned to 12.2.3: the next major version needs a newer Node than Debian's.

import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import fs from 'node:fs';
import path from 'node:path';

import { serve } from '../tools/tapfall/web/serve.mjs';

const kVersion = '12.2.3';
const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const runs = Number(option('--runs', 2));
const root = path.resolve(top, option('--page', 'build/web'));
if (!fs.existsSync(path.join(root, 'index.html'))) {
  console.error(`lighthouse.mjs: ${root} holds no page; build it with scripts/web`);
  process.exit(1);
}

const home = path.join(top, 'build/lighthouse');
const cli = path.join(home, 'node_modules/lighthouse/cli/index.js');
const installed = () => {
  try {
    return JSON.parse(fs.readFileSync(path.join(home, 'node_modules/lighthouse/package.json'), 'utf8')).version;
  } catch {
    return null;
  }
};
if (installed() !== kVersion) {
  fs.mkdirSync(home, { recursive: true });
  if (!fs.existsSync(path.join(home, 'package.json'))) fs.writeFileSync(path.join(home, 'package.json'), '{"private": true}\n');
  console.log(`installing lighthouse@${kVersion} into build/lighthouse/`);
  execFileSync('npm', ['install', '--prefix', home, '--no-audit', '--no-fund', '--silent', `lighthouse@${kVersion}`],
               { stdio: 'inherit' });
}
const chrome = process.env.CHROME_PATH || '/usr/bin/chromium';
const reports = path.join(home, 'reports');
fs.mkdirSync(reports, { recursive: true });

const { server, port } = await serve(root);
const url = `http://127.0.0.1:${port}/`;
const kMetrics = [
  ['first-contentful-paint', 'FCP'], ['largest-contentful-paint', 'LCP'], ['total-blocking-time', 'TBT'],
  ['cumulative-layout-shift', 'CLS'], ['speed-index', 'SI'],
];
try {
  for (let run = 1; run <= runs; ++run) {
    const out = path.join(reports, `${path.basename(root)}-${run}.json`);
    // Not a blocking call: the page is served from this very process.
    await promisify(execFile)(process.execPath, [
      cli, url, '--quiet', '--output=json', `--output-path=${out}`,
      '--only-categories=performance,accessibility,best-practices,seo',
      // A fresh profile per run, WebGL through the software renderer as in the browser tests.
      '--chrome-flags=--headless=new --no-sandbox --enable-unsafe-swiftshader --use-angle=swiftshader ' +
        '--disable-background-networking --disable-component-update --no-first-run',
    ], { env: { ...process.env, CHROME_PATH: chrome }, maxBuffer: 64 << 20 });
    const report = JSON.parse(fs.readFileSync(out, 'utf8'));
    const scores = Object.values(report.categories).map((c) => `${c.id} ${Math.round(c.score * 100)}`);
    const metrics = kMetrics.map(([id, name]) => `${name} ${report.audits[id]?.displayValue ?? '-'}`);
    console.log(`run ${run}: ${scores.join(', ')}`);
    console.log(`  ${metrics.join(', ')}`);
    const refs = Object.values(report.categories).flatMap((c) => c.auditRefs.filter((r) => r.weight > 0).map((r) => r.id));
    for (const id of new Set(refs)) {
      const audit = report.audits[id];
      if (audit.scoreDisplayMode === 'error') console.log(`  could not run: ${id} (${audit.errorMessage})`);
      else if (audit.score !== null && audit.score < 0.9 && !['metricSavings'].includes(id))
        console.log(`  not passed: ${id} ${audit.score} ${audit.displayValue ?? ''}`.trimEnd());
    }
  }
} finally {
  server.closeAllConnections();
  server.close();
}
