// The page on a phone that vibrates: a short tick on the touch that drops the pieces, a
// light triple on a win, two long buzzes on a loss, and nothing once the sound switch is
// off. navigator.vibrate is replaced by a recorder before the page's scripts run.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  eventsOf, frameTime, kPlayButton, launch, openStartPanel, phoneContext, servePage, tapElement, traceEvents,
  viewport, waitFor, watchProblems, winLevelOne,
} from './lib.mjs';

const kDrop = [12], kWin = [30, 60, 30, 60, 60], kLoss = [160, 90, 160];

async function vibratingPhone(browser) {
  const context = await phoneContext(browser);
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => { window.vibrations.push(Array.isArray(pattern) ? pattern : [pattern]); return true; };
  });
  return context;
}
const vibrations = (page) => page.evaluate(() => window.vibrations);
const outcome = (page) => async () => eventsOf(await traceEvents(page), 'outcome')[0];

test('a win and a loss are felt, each after the tick of the drop', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const cases = [
    { name: 'win', play: (page) => winLevelOne(page), won: true, pattern: kWin },
    {
      name: 'loss',
      play: async (page) => {
        // Two seconds after Play the piece is past the ground: the drop misses it.
        await page.touchscreen.tap(viewport.width * kPlayButton.x, viewport.height * kPlayButton.y);
        const played = await frameTime(page);
        await waitFor('the losing moment', async () => (await frameTime(page)) >= played + 2.0, 30);
        await page.touchscreen.tap(viewport.width / 2, viewport.height / 2);
      },
      won: false,
      pattern: kLoss,
    },
  ];
  for (const c of cases) {
    const context = await vibratingPhone(browser);
    const page = await context.newPage();
    const problems = watchProblems(page);
    await openStartPanel(page, url);
    assert.deepEqual(await vibrations(page), [], `${c.name}: nothing before play`);
    await c.play(page);
    const o = await waitFor(`${c.name}: the outcome`, outcome(page), 30);
    assert.equal(o.won, c.won, `${c.name}: the level was not ${c.name === 'win' ? 'won' : 'lost'}`);
    await waitFor(`${c.name}: its vibration`, async () => (await vibrations(page)).length >= 2, 10);
    assert.deepEqual(await vibrations(page), [kDrop, c.pattern], c.name);
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test('with the sound switch off a drop and its outcome are not felt', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const context = await vibratingPhone(browser);
  const page = await context.newPage();
  const problems = watchProblems(page);
  await openStartPanel(page, url);
  await tapElement(page, 'StartPanel/StartButton');
  await tapElement(page, 'GamePanel/SettingButton');
  await tapElement(page, 'GamePanel/Setting/Sound');
  await waitFor('the switch to be off', async () =>
    eventsOf(await traceEvents(page), 'save', { sound: false }).length > 0, 30);
  await waitFor('a drop', async () => {
    await page.touchscreen.tap(viewport.width / 2, viewport.height / 2);
    return eventsOf(await traceEvents(page), 'tap.taken').length > 0;
  }, 30);
  await waitFor('the outcome', outcome(page), 30);
  assert.deepEqual(await vibrations(page), []);
  assert.deepEqual(problems, []);
});
