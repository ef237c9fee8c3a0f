// How long the browser version takes to show its start panel on a phone's network, and what
// it downloads: headless Chromium at 390 x 844 points, its network and CPU slowed through
// the DevTools protocol (4x CPU; 10 Mbit/s with 40 ms, and 1.6 Mbit/s with 150 ms), a fresh
// browser profile each run (nothing cached), the page served as tools/tapfall/web/serve.mjs
// sends it. Medians of RUNS runs are printed. Nothing here is a pass or a fail.
//
//   node bench/web_start.mjs [--runs 3] [--page build/web] [--cpu 4]
//
// Needs a page (scripts/web) and the browser test's driver (tests/web/run installs it).

import fs from 'node:fs';
import path from 'node:path';

import { artefacts, launch, phoneContext, servePage, startPanelShows, top } from '../tests/web/lib.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const runs = Number(option('--runs', 3));
const root = path.resolve(top, option('--page', 'build/web'));
const cpu = Number(option('--cpu', 4));
const profiles = [
  { name: '10 Mbit/s, 40 ms', bitsPerSecond: 10e6, latencyMs: 40 },
  { name: '1.6 Mbit/s, 150 ms', bitsPerSecond: 1.6e6, latencyMs: 150 },
];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// node:test's after() stands in for the cleanup the helpers expect.
const cleanups = [];
const t = { after: (f) => cleanups.push(f) };

async function once(browser, url, sent, profile) {
  const context = await phoneContext(browser);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false,
    latency: profile.latencyMs,
    downloadThroughput: profile.bitsPerSecond / 8,
    uploadThroughput: profile.bitsPerSecond / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  sent.length = 0;
  await page.goto(url, { waitUntil: 'commit' });
  const deadline = Date.now() + 180000;
  while (!(await startPanelShows(page).catch(() => false))) {
    if (Date.now() > deadline) throw new Error(`no start panel within 180 s (${profile.name})`);
    await new Promise((r) => setTimeout(r, 100));
  }
  const startPanelMs = await page.evaluate(() => performance.now());
  const beforeStart = sent.reduce((s, f) => s + f.bytes, 0);
  // The rest of the game: whatever the page and its service worker fetch afterwards.
  await page.evaluate(() => 'serviceWorker' in navigator && navigator.serviceWorker.getRegistration()
    .then((r) => r && navigator.serviceWorker.ready)).catch(() => {});
  await new Promise((r) => setTimeout(r, 3000));
  const whole = sent.reduce((s, f) => s + f.bytes, 0);
  await context.close();
  return { startPanelMs, beforeStart, whole, files: sent.map((f) => `${f.name}${f.encoding ? ' (' + f.encoding + ')' : ''} ${f.bytes}`) };
}

try {
  const { sent, url } = await servePage(t, { root });
  const browser = await launch(t);
  const results = {};
  for (const profile of profiles) {
    const seen = [];
    for (let i = 0; i < runs; ++i) seen.push(await once(browser, url, sent, profile));
    results[profile.name] = {
      startPanelMs: median(seen.map((s) => s.startPanelMs)),
      runsMs: seen.map((s) => Math.round(s.startPanelMs)),
      bytesBeforeStartPanel: median(seen.map((s) => s.beforeStart)),
      bytesWholeGame: median(seen.map((s) => s.whole)),
      files: seen[0].files,
    };
    const r = results[profile.name];
    console.log(`${profile.name}, ${cpu}x CPU: start panel ${(r.startPanelMs / 1000).toFixed(2)} s ` +
                `(runs ${r.runsMs.join(', ')} ms); sent before it ${(r.bytesBeforeStartPanel / 1e6).toFixed(3)} MB, ` +
                `whole game ${(r.bytesWholeGame / 1e6).toFixed(3)} MB`);
  }
  console.log('files sent (first run):\n  ' + results[profiles[0].name].files.join('\n  '));
  fs.mkdirSync(artefacts, { recursive: true });
  fs.writeFileSync(path.join(artefacts, 'start-times.json'), JSON.stringify({ page: root, cpu, results }, null, 2) + '\n');
} finally {
  for (const f of cleanups.reverse()) await f();
}
