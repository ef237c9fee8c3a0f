// How long the level checker takes in the browser: its own page (build/web-checker, made by
// scripts/web) in headless Chromium, every shipped level proved in the page's one process,
// at each CPU slow-down asked for (the DevTools protocol's CPU throttling; 1 is none). Each
// level's seconds as the page's own clock measured them, its plays and narrowest window,
// and the sum. Nothing here is a pass or a fail.
//
//   node bench/web_levelcheck.mjs [--cpu 1,4] [--levels 1-28] [--page build/web-checker]
//
// Needs the page (scripts/web) and the browser test's driver (tests/web/run installs it).

import path from 'node:path';

import { launch, servePage, top, waitFor } from '../tests/web/lib.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const rates = option('--cpu', '1,4').split(',').map(Number);
const [first, last] = option('--levels', '1-28').split('-').map(Number);
const root = path.resolve(top, option('--page', 'build/web-checker'));

const cleanups = [];
const t = { after: (f) => cleanups.push(f) };
try {
  const { url } = await servePage(t, { root });
  const browser = await launch(t);
  for (const rate of rates) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.goto(url);
    await waitFor('the checker to load', () => page.evaluate(() => window.checkerReady === true), 300);
    console.log(`CPU slowed ${rate}x:`);
    let total = 0, plays = 0;
    for (let n = first; n <= (last || first); ++n) {
      const started = Date.now();
      const v = await page.evaluate((level) => window.checkLevel(level), n);
      const wall = (Date.now() - started) / 1000;
      total += wall;
      plays += v.plays || 0;
      console.log(`  level ${String(n).padStart(2)}: ${v.proven ? 'proven' : 'FAILS '} ` +
                  `${(v.narrowestWindowMs || 0).toFixed(0).padStart(4)} ms window, ` +
                  `${String(v.plays).padStart(5)} plays, ${wall.toFixed(2)} s`);
    }
    console.log(`  all: ${total.toFixed(1)} s for ${plays} plays (${(1000 * total / plays).toFixed(3)} ms a play)`);
    await context.close();
  }
} finally {
  for (const f of cleanups.reverse()) await f();
}
