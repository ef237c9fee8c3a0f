// What a phone draws over the page (a notch, rounded corners, the gesture bar) reaches the
// game as its safe-area insets, as the browser gives them to CSS, and no button the player
// can see lies under them: upright with a notch, a tablet turned on its side (where the
// upright column the page keeps on a wide screen clears the side margins, not the bottom
// one), and with none.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import { artefacts, elementCentre, launch, openStartPanel, phoneContext, servePage, tapElement, waitFor } from './lib.mjs';

// Insets in CSS pixels, as Chromium's emulation takes them; `reaches` is what lies on the
// canvas, left, bottom, right, top.
const cases = [
  { name: 'upright, notch and gesture bar', size: { width: 390, height: 844 },
    insets: { top: 47, bottom: 34, left: 0, right: 0 }, reaches: [0, 34, 0, 47] },
  // A phone on its side is asked to be turned upright (lifecycle.test.mjs); a tablet on its
  // side plays in the upright column.
  { name: 'a tablet on its side', size: { width: 1180, height: 820 },
    insets: { top: 0, bottom: 21, left: 47, right: 47 }, reaches: [0, 21, 0, 0] },
  { name: 'upright, no margins', size: { width: 390, height: 844 },
    insets: { top: 0, bottom: 0, left: 0, right: 0 }, reaches: [0, 0, 0, 0] },
];

const ask = (page, name) => page.evaluate((n) => Module.ccall('tapfall_query', 'string', ['string', 'string'], [n, '']), name);

// Every button that shows on the canvas lies wholly inside the margins the game was given.
async function expectButtonsInside(page, what) {
  const [left, bottom, right, top] = (await ask(page, 'safe-area')).split(' ').map(Number);
  const { width, height } = await page.evaluate(() => ({ width: Module.canvas.width, height: Module.canvas.height }));
  const shown = (await ask(page, 'buttons')).trim().split('\n').map((line) => {
    const [name, x, y, w, h] = line.split(' ');
    return { name, x: +x, y: +y, w: +w, h: +h };
  }).filter((b) => b.x < width && b.y < height && b.x + b.w > 0 && b.y + b.h > 0);
  assert.ok(shown.length > 0, `${what}: no button on the screen`);
  for (const b of shown) {
    assert.ok(b.x >= left - 0.5 && b.y >= top - 0.5 && b.x + b.w <= width - right + 0.5 &&
              b.y + b.h <= height - bottom + 0.5,
              `${what}: ${b.name} at ${b.x},${b.y} ${b.w}x${b.h} reaches under the margins ` +
              `${left},${bottom},${right},${top} of ${width}x${height}`);
  }
}

test('the game is told what the phone draws over and keeps its buttons clear of it', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: cases[0].insets });
  await openStartPanel(page, url);
  const ratio = await page.evaluate(() => devicePixelRatio);

  for (const c of cases) {
    await page.setViewportSize(c.size);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: c.insets });
    const wanted = c.reaches.map((v) => v * ratio);
    await waitFor(`the margins of "${c.name}" to reach the game`, async () => {
      const got = (await ask(page, 'safe-area')).split(' ').map(Number);
      return got.every((v, i) => Math.abs(v - wanted[i]) < 0.5);
    }, 10);
    await waitFor('the start panel laid out again', () => elementCentre(page, 'StartPanel/StartButton'), 10);
    await page.screenshot({ path: path.join(artefacts, `safe-area-${c.size.width}x${c.size.height}-${c.reaches.join('-')}.png`) });
    await expectButtonsInside(page, `the start panel, ${c.name}`);
  }

  // The level list's close button sits at the top, where a notch is.
  await page.setViewportSize(cases[0].size);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: cases[0].insets });
  await waitFor('the notch again', async () => (await ask(page, 'safe-area')).split(' ').map(Number)[3] > 0, 10);
  await tapElement(page, 'StartPanel/LevelsButton');
  await waitFor('the level list', () => elementCentre(page, 'SelectLevelPanel/CloseButton'), 30);
  await page.screenshot({ path: path.join(artefacts, 'safe-area-level-list.png') });
  await expectButtonsInside(page, 'the level list, upright with a notch');
});
