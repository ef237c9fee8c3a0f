// The level list on a phone held upright (390 x 844 points): opened from the start panel,
// paged through, and closed with its own close button, every tap where the scene draws it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import {
  artefacts, elementCentre, launch, openStartPanel, phoneContext, servePage, startPanelShows,
  tapElement, viewport, waitFor, watchProblems,
} from './lib.mjs';

const onScreen = (at) => at && at.x - at.width / 2 >= 0 && at.x + at.width / 2 <= viewport.width &&
                         at.y - at.height / 2 >= 0 && at.y + at.height / 2 <= viewport.height;

test('the level list pages through and closes with its close button on a phone', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const page = await (await phoneContext(browser)).newPage();
  const problems = watchProblems(page);
  await openStartPanel(page, url);

  await tapElement(page, 'StartPanel/LevelsButton');
  const close = await waitFor('the level list', () => elementCentre(page, 'SelectLevelPanel/CloseButton'), 30);
  await page.screenshot({ path: path.join(artefacts, 'level-list-390x844.png') });
  const inside = async (name) =>
    assert.ok(onScreen(await elementCentre(page, `SelectLevelPanel/${name}`)), `${name} is not inside the screen`);
  for (const name of ['CloseButton', 'Card', 'NextButton']) await inside(name);

  // The second page, then back to the first.
  await tapElement(page, 'SelectLevelPanel/NextButton');
  await waitFor('the second page', () => elementCentre(page, 'SelectLevelPanel/Pages/Page2/Level17'), 30);
  await waitFor('the way back to the first page', () => elementCentre(page, 'SelectLevelPanel/PrevButton'), 30);
  await inside('PrevButton');
  await tapElement(page, 'SelectLevelPanel/PrevButton');
  await waitFor('the first page', () => elementCentre(page, 'SelectLevelPanel/Pages/Page1/Level1'), 30);

  await page.touchscreen.tap(close.x, close.y);
  await waitFor('the list to close', async () => !(await elementCentre(page, 'SelectLevelPanel/CloseButton')), 30);
  await waitFor('the start panel again', () => startPanelShows(page), 30);
  assert.deepEqual(problems, []);
});
