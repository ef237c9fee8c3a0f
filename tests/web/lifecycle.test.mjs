// What a phone does to a page beside the game: takes its WebGL context away and gives it
// back, goes back in the browser's history (Android's back gesture), turns on its side.
// The game draws again, Back does what the game's back key (Escape) does and leaves the
// page only from the start panel, and on its side the page asks to be held upright.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import {
  artefacts, elementCentre, frameTime, launch, openStartPanel, phoneContext, servePage, startPanelShows,
  tapElement, viewport, waitFor, watchProblems,
} from './lib.mjs';

const frames = (page) => page.evaluate(() => Module._tapfall_frame_count());
// Whether no frame ran for a while.
async function still(page) {
  const before = await frames(page);
  await new Promise((r) => setTimeout(r, 600));
  return (await frames(page)) === before;
}

test('a lost WebGL context is waited out and the same screen drawn when it comes back', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const page = await (await phoneContext(browser)).newPage();
  const problems = watchProblems(page);
  await openStartPanel(page, url);
  await page.evaluate(() => {
    window.loseContext = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await new Promise((r) => setTimeout(r, 300));
  assert.ok(await still(page), 'the game ran on without its context');
  await page.evaluate(() => window.loseContext.restoreContext());
  const lost = await frames(page);
  await waitFor('frames again', async () => (await frames(page)) > lost + 10, 20);
  await waitFor('the start panel drawn again', () => startPanelShows(page), 20);
  await page.screenshot({ path: path.join(artefacts, 'after-context-restore.png') });
  // Drawn as a whole: the game goes on to a level from there.
  await tapElement(page, 'StartPanel/StartButton');
  await waitFor('the level', () => elementCentre(page, 'GamePanel/SettingButton'), 30);
  assert.equal(await page.evaluate(() => window.tapfallFailure || null), null);
  assert.deepEqual(problems, []);
});

// From the start panel to what shows with the panel open; `shows` is an element that is
// there once it is.
const panels = [
  { name: 'the level list', open: (page) => tapElement(page, 'StartPanel/LevelsButton'), shows: 'SelectLevelPanel/CloseButton' },
  { name: 'a level', open: (page) => tapElement(page, 'StartPanel/StartButton'), shows: 'GamePanel/SettingButton' },
  {
    name: 'the settings in a level',
    open: async (page) => {
      await tapElement(page, 'StartPanel/StartButton');
      await tapElement(page, 'GamePanel/SettingButton');
    },
    shows: 'GamePanel/Setting/Sound',
  },
  {
    name: 'the game-over panel',
    open: async (page) => {
      // Level 1's piece, tapped two seconds after "Play", lands beside its place.
      await tapElement(page, 'StartPanel/StartButton');
      const played = await frameTime(page);
      await waitFor('the losing moment', async () => (await frameTime(page)) >= played + 2.05, 30);
      await page.touchscreen.tap(viewport.width / 2, viewport.height / 2);
    },
    shows: 'GameOverPanel/RestartButton',
  },
];

// The buttons the player can see, by name, once they stop changing.
async function screenState(page) {
  let last = null;
  for (;;) {
    await new Promise((r) => setTimeout(r, 700));
    const now = (await page.evaluate(() => Module.ccall('tapfall_query', 'string', ['string', 'string'], ['buttons', ''])))
      .trim().split('\n').map((line) => line.split(' ')[0]).sort().join(' ');
    if (now === last) return now;
    last = now;
  }
}

async function backToStart(page) {
  for (let i = 0; i < 4 && !(await startPanelShows(page)); ++i) {
    await page.keyboard.press('Escape');
    await new Promise((r) => setTimeout(r, 1500));
  }
  await waitFor('the start panel', () => startPanelShows(page), 30);
}

async function openGame(t) {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const page = await (await phoneContext(browser)).newPage();
  const problems = watchProblems(page);
  await page.goto('about:blank');
  await openStartPanel(page, url);
  return { page, problems, url };
}

for (const p of panels) {
  test(`the browser's Back with ${p.name} open does what Escape does, and stays on the page`, async (t) => {
    const { page, problems, url } = await openGame(t);
    const after = {};
    for (const how of ['Escape', 'Back']) {
      await p.open(page);
      await waitFor(`${p.name} (${how})`, () => elementCentre(page, p.shows), 60);
      if (how === 'Escape') await page.keyboard.press('Escape');
      else await page.evaluate(() => history.back());
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(page.url(), url, `${how} with ${p.name} open left the page`);
      after[how] = await screenState(page);
      await backToStart(page);
    }
    assert.equal(after.Back, after.Escape, `Back with ${p.name} open`);
    assert.deepEqual(problems, []);
  });
}

test('from the start panel Escape stays on the page and the browser\'s Back leaves it', async (t) => {
  const { page, problems, url } = await openGame(t);
  await page.keyboard.press('Escape');
  await new Promise((r) => setTimeout(r, 1000));
  assert.equal(page.url(), url);
  assert.ok(await startPanelShows(page));
  await page.evaluate(() => history.back());
  await waitFor('the page before the game', () => page.url() === 'about:blank', 20);
  assert.deepEqual(problems, []);
});

test('a phone on its side is asked to be turned upright while the game waits', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const page = await (await phoneContext(browser)).newPage();
  await openStartPanel(page, url);
  const hint = () => page.evaluate(() => {
    const turn = document.getElementById('turn');
    return turn && getComputedStyle(turn).display !== 'none' ? turn.textContent.trim() : '';
  });
  await page.setViewportSize({ width: viewport.height, height: viewport.width });
  await waitFor('the hint', async () => /Turn your phone upright/.test(await hint()), 10);
  assert.ok(await still(page), 'the game ran on behind the hint');
  await page.screenshot({ path: path.join(artefacts, 'landscape-phone.png') });
  await page.setViewportSize(viewport);
  await waitFor('the hint to go', async () => (await hint()) === '', 10);
  const turned = await frames(page);
  await waitFor('the game to go on', async () => (await frames(page)) > turned + 10, 10);
  await waitFor('the start panel', () => startPanelShows(page), 20);
});
