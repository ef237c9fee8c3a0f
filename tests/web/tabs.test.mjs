// Two tabs of the page share the browser's storage: progress one of them makes is never
// undone by what the other saves later, and the other learns of it without a reload.
// Storage that goes away is opened again; storage that stays unusable is told of once.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import {
  artefacts, keptProgress, launch, openStartPanel, phoneContext, servePage, storedProgress, tapElement,
  waitFor, watchProblems, winLevelOne,
} from './lib.mjs';

const settled = async (page) => !(await page.evaluate(() => Module.persistPending()));

test('a tab opened before another wins a level never takes that level back', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const context = await phoneContext(browser);
  const a = await context.newPage(), b = await context.newPage();
  const problems = [...[a, b].map(watchProblems)];
  await openStartPanel(a, url);
  await openStartPanel(b, url);

  // A wins level 1.
  await a.bringToFront();
  await winLevelOne(a);
  await waitFor('A\'s win to be kept', async () => /^LevelId=2$/m.test((await keptProgress(a)) || ''), 60);
  // B, still open, hears of it.
  await waitFor('B to learn of it', async () =>
    /^LevelId=2$/m.test((await storedProgress(b, 'tab-b-learnt.bin')) || ''), 30);

  // B changes the sound switch, which saves what B holds.
  const soundBefore = /^IsOpenSound=(\w+)$/m.exec(await storedProgress(b, 'tab-b-before-sound.bin'))[1];
  await b.bringToFront();
  await tapElement(b, 'StartPanel/StartButton');
  await tapElement(b, 'GamePanel/SettingButton');
  await tapElement(b, 'GamePanel/Setting/Sound');
  const kept = await waitFor('B\'s sound choice to be kept', async () => {
    const progress = await keptProgress(b);
    return progress && !progress.includes(`IsOpenSound=${soundBefore}`) && (await settled(b)) ? progress : null;
  }, 60);
  assert.match(kept, /^LevelId=2$/m, 'the sound switch in the other tab took level 2 back');

  // A reloads: level 2 is still open, with B's sound choice.
  await a.bringToFront();
  await a.reload();
  await a.waitForFunction(() => window.tapfallTimings && window.tapfallTimings.firstFrame, null, { timeout: 120000 });
  assert.equal(await storedProgress(a, 'tab-a-reloaded.bin'), kept);
  assert.deepEqual(problems.flat(), []);
});

test('storage cleared while the page is open is opened again and the save kept', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  const problems = watchProblems(page);
  await openStartPanel(page, url);
  // As when the player clears the site's data with the tab open: the page's database goes.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'indexeddb' });

  await winLevelOne(page);
  const kept = await waitFor('the win to be kept again', async () => {
    const progress = await keptProgress(page);
    return progress && (await settled(page)) ? progress : null;
  }, 60);
  assert.match(kept, /^LevelId=2$/m);
  assert.equal(await page.evaluate(() => document.getElementById('notice').textContent), '',
               'the player was told of a failure that was mended');
  assert.deepEqual(problems, []);
});

test('storage that refuses every save is reported once, and the game plays on', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  const failures = [];
  page.on('console', (m) => { if (/could not be kept/.test(m.text())) failures.push(m.text()); });
  await openStartPanel(page, url);
  await page.evaluate(() => {
    const tell = window.tapfallNotice;
    window.noticesShown = 0;
    window.tapfallNotice = (text) => { ++window.noticesShown; tell(text); };
  });
  // Storage switched off under the page, as some browsers do in a private window: the open
  // database closes, and opening one fails.
  await page.evaluate(() => {
    for (const db of Object.values(IDBFS.dbs)) db.close();
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => ({
      open() { throw new DOMException('storage is switched off', 'UnknownError'); },
    }) });
  });

  // Two saves: the sound switch, off and on again.
  await tapElement(page, 'StartPanel/StartButton');
  await tapElement(page, 'GamePanel/SettingButton');
  for (const n of [1, 2]) {
    await tapElement(page, 'GamePanel/Setting/Sound');
    await waitFor(`save ${n} to fail`, async () => failures.length >= n && (await settled(page)), 30);
  }
  assert.equal(await page.evaluate(() => window.noticesShown), 1, 'the player was not told exactly once');
  assert.match(await page.evaluate(() => document.getElementById('notice').textContent), /cannot be saved/);
  const frames = await page.evaluate(() => Module._tapfall_frame_count());
  await waitFor('the game to go on drawing', async () => (await page.evaluate(() => Module._tapfall_frame_count())) > frames + 10, 10);
  await page.screenshot({ path: path.join(artefacts, 'notice-cannot-save.png') });
});
