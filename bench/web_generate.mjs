// The level generator in the browser: the checker's page (build/web-checker) makes COUNT
// levels at each difficulty, every tap tried in the page's one process, in headless Chromium
// at normal speed and with its CPU slowed through the DevTools protocol (4x, a mid-range
// phone). Prints, per CPU rate and difficulty, the seconds a level took as the page measured
// them (median, mean, most) and the compositions and proofs it took. Nothing here is a pass
// or a fail; the levels are those `tapfall-levelcheck --generate COUNT --seed SEED` writes.
//
//   node bench/web_generate.mjs [--count 10] [--seed 1] [--cpu 1,4] [--difficulties 400,250,167,117]
//                               [--page build/web-checker]
//
// Needs the checker's page (scripts/web) and the browser test's driver (tests/web/run installs it).

import path from 'node:path';

import { launch, servePage, top, waitFor } from '../tests/web/lib.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const count = Number(option('--count', 10));
const seed = Number(option('--seed', 1));
const rates = option('--cpu', '1,4').split(',').map(Number);
const difficulties = option('--difficulties', '400,250,167,117').split(',').map(Number);
const root = path.resolve(top, option('--page', 'build/web-checker'));

// node:test's after() stands in for the cleanup the helpers expect.
const cleanups = [];
const t = { after: (f) => cleanups.push(f) };
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

try {
  const { url } = await servePage(t, { root });
  const browser = await launch(t);
  console.log('cpu  target  made  s/level median  mean   most  compositions  proofs');
  for (const rate of rates) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    await page.goto(url);
    await waitFor('the checker to load', () => page.evaluate(() => window.checkerReady === true), 120);
    for (const ms of difficulties) {
      const seconds = [];
      let compositions = 0, proofs = 0, made = 0;
      for (let n = 1; n <= count; ++n) {
        const level = await page.evaluate(([s, m, i]) => window.generateLevel(s, m, i), [seed, ms, n]);
        seconds.push(level.seconds);
        if (level.made) {
          ++made;
          compositions += level.compositions;
          proofs += level.proofs;
        }
      }
      const mean = seconds.reduce((a, b) => a + b, 0) / seconds.length;
      console.log(`${String(rate).padStart(2)}x  ${String(ms).padStart(6)}  ${String(made).padStart(4)}  ` +
        `${median(seconds).toFixed(2).padStart(14)}  ${mean.toFixed(2).padStart(5)}  ` +
        `${Math.max(...seconds).toFixed(2).padStart(5)}  ${(compositions / Math.max(1, made)).toFixed(2).padStart(12)}  ` +
        `${(proofs / Math.max(1, made)).toFixed(2).padStart(6)}`);
    }
    await context.close();
  }
} finally {
  for (const f of cleanups.reverse()) await f();
}
