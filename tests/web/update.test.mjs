// A new deployment whose update is cut short: one of its program files stalls, either for
// the page (before its first frame) or for the service worker's copy (after it), and the
// player leaves meanwhile. Opened again offline, the page starts the build it kept whole,
// the old one: never a page of one build over the program files of another.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launch, openStartPanel, pageDir, phoneContext, servePage, top, waitFor } from './lib.mjs';

// The publisher and the compiler's files a second deployment is made with (another build's,
// to see this test fail on it).
const publisher = process.env.TAPFALL_TEST_PUBLISH || path.join(top, 'tools/tapfall/web/publish.py');
const raw = process.env.TAPFALL_TEST_RAW || path.join(top, 'build/web-cmake/page-raw');

const program = (site) => JSON.parse(/var tapfallProgram = (\{.*\});/.exec(fs.readFileSync(path.join(site, 'index.html'), 'utf8'))[1]);

const cases = [];
for (const file of ['js', 'wasm', 'data']) {
  cases.push({ file, when: 'before the first frame' }, { file, when: 'after the first frame' });
}

for (const c of cases) {
  test(`the new ${c.file} file stalls ${c.when} and the player leaves: the old build starts offline`, async (t) => {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tapfall-update-'));
    t.after(() => fs.rmSync(root, { recursive: true, force: true }));
    const site = path.join(root, 'site');
    fs.cpSync(pageDir, site, { recursive: true });
    let stalled = null, asked = 0;
    const held = [];
    t.after(() => held.forEach((r) => r.destroy()));
    const { server, url } = await servePage(t, {
      root: site,
      intercept: (name, request, response) => {
        if (name !== stalled) return false;
        ++asked;
        if (c.when === 'after the first frame' && asked === 1) {
          // The page's own copy arrives, and no cache of the browser's keeps it: the
          // worker's copy must be asked for again.
          const body = fs.readFileSync(path.join(site, name));
          response.writeHead(200, { 'Content-Type': name.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream',
                                    'Content-Length': body.length, 'Cache-Control': 'no-store' });
          response.end(body);
          return true;
        }
        response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': 1 << 20 });
        response.write(Buffer.alloc(512));
        held.push(response);
        return true;
      },
    });
    const browser = await launch(t);
    const context = await phoneContext(browser);
    const first = await context.newPage();
    await openStartPanel(first, url);
    await first.evaluate(() => navigator.serviceWorker.ready);
    await first.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 });
    const old = await first.evaluate(() => window.tapfallVersion);
    await first.close();

    execFileSync('/usr/bin/python3', [publisher, 'page', raw, site, '--icon', path.join(top, 'content/art/ui/icon.svg'),
                                      '--note', 'second deployment']);
    const next = program(site);
    assert.notEqual(next.version, old, 'the second deployment has the same version');
    stalled = next[c.file].url;
    const page = await context.newPage();
    await page.addInitScript(() => { window.tapfallStallMs = 600000; });
    await page.goto(url);
    if (c.when === 'after the first frame') {
      await page.waitForFunction(() => window.tapfallTimings && window.tapfallTimings.firstFrame, null, { timeout: 120000 });
      assert.equal(await page.evaluate(() => window.tapfallVersion), next.version);
      await waitFor('the worker\'s copy to stall', () => asked >= 2, 60);
    } else {
      await waitFor('the page\'s download to stall', () => asked >= 1, 60);
    }
    // The player leaves; later the page is opened with no network.
    await page.close();
    await context.setOffline(true);
    server.closeAllConnections();
    server.close();
    const again = await context.newPage();
    await openStartPanel(again, url);
    assert.equal(await again.evaluate(() => window.tapfallVersion), old, 'another build than the old one started');
    assert.equal(await again.evaluate(() => window.tapfallFailure || null), null);
  });
}
