// Installable and offline: the manifest as Chromium reads it, the game started and played
// with the network gone after one visit, and a new deployment taken at the next reload
// while a tab of the old one keeps running.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  artefacts, frameTime, launch, openStartPanel, pageDir, phoneContext, servePage, startPanelShows,
  storedProgress, top, waitFor, watchProblems, winLevelOne,
} from './lib.mjs';

// Once the page's service worker has kept this build and controls the page.
async function keptForOffline(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 });
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

test('the manifest reads without errors and names the installed app', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const page = await (await phoneContext(browser)).newPage();
  await openStartPanel(page, url);
  const cdp = await page.context().newCDPSession(page);
  const read = await cdp.send('Page.getAppManifest');
  fs.writeFileSync(path.join(artefacts, 'manifest-as-read.json'), JSON.stringify(read, null, 2) + '\n');
  assert.deepEqual(read.errors, []);
  // As the browser took it in.
  const manifest = read.manifest;
  assert.equal(manifest.name, 'Tapfall');
  assert.match(manifest.display, /fullscreen/i);
  assert.match(manifest.orientation, /^portrait$/i);
  assert.ok(manifest.icons.some((i) => i.sizes === '512x512'), 'no large icon');
  assert.ok(manifest.themeColor, 'no theme colour');
  // Nothing keeps the browser from offering to install it, once it is kept for offline,
  // but the test's own private browsing window.
  await keptForOffline(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
});

test('after one visit the game starts and plays level 1 with the network gone', async (t) => {
  const { server, url } = await servePage(t);
  const browser = await launch(t);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  const problems = watchProblems(page);
  await openStartPanel(page, url);
  await keptForOffline(page);

  // Offline for the browser, and the server gone as well.
  await context.setOffline(true);
  server.closeAllConnections();
  server.close();
  await page.reload();
  await page.waitForFunction(() => window.tapfallTimings && window.tapfallTimings.firstFrame, null, { timeout: 120000 });
  await waitFor('the start panel', () => startPanelShows(page), 60);
  await winLevelOne(page);
  const won = await waitFor('level 1 to be won and saved', async () => {
    const progress = await storedProgress(page, 'offline-win.bin');
    return progress && !(await page.evaluate(() => Module.persistPending())) ? progress : null;
  }, 60);
  assert.match(won, /^LevelId=2$/m);
  assert.deepEqual(problems.filter((p) => !/ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(p)), []);
});

test('a new deployment is taken at the next reload while an old tab keeps running', async (t) => {
  // A served copy of the build, so this test can deploy another over it.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tapfall-deploy-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const site = path.join(root, 'site');
  fs.cpSync(pageDir, site, { recursive: true });
  const { url } = await servePage(t, { root: site });
  const browser = await launch(t);
  const context = await phoneContext(browser);
  const old = await context.newPage();
  await openStartPanel(old, url);
  await keptForOffline(old);
  const first = await old.evaluate(() => window.tapfallVersion);

  // The same build with one changed file: every hashed name that depends on it changes.
  execFileSync('python3', [path.join(top, 'tools/tapfall/web/publish.py'), 'page',
                           path.join(top, 'build/web-cmake/page-raw'), site,
                           '--icon', path.join(top, 'content/art/ui/icon.svg'), '--note', 'second deployment']);
  const page = await context.newPage();
  await openStartPanel(page, url);
  const second = await page.evaluate(() => window.tapfallVersion);
  assert.notEqual(second, first, 'the second deployment has the same version');

  // The old tab runs on from what it loaded, then a reload takes the new build.
  const before = await frameTime(old);
  await waitFor('the old tab to draw on', async () => (await frameTime(old)) > before + 0.5, 30);
  await old.reload();
  await openStartPanel(old, url);
  assert.equal(await old.evaluate(() => window.tapfallVersion), second);
  // The new worker keeps only the new build.
  await waitFor('the old build\'s cache to go', async () => {
    const names = await cacheNames(old);
    return names.length === 1 && names[0].endsWith(':' + second);
  }, 60);
});
