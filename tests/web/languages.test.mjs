// The browser's list of the player's languages (navigator.languages) chooses the game's
// language as the desktop's environment does: the first one the game offers, Chinese by its
// script and region, English when none is offered.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  eventsOf, launch, openStartPanel, phoneContext, servePage, traceEvents, waitFor, watchProblems,
} from './lib.mjs';

const cases = [
  { languages: ['ja-JP'], start: 'プレイ' },
  { languages: ['zh-TW'], start: '開始' },
  { languages: ['zh-HK', 'en-GB'], start: '開始' },
  { languages: ['zh'], start: '开始' },
  { languages: ['sv-SE', 'fr-FR', 'en'], start: 'Jouer' },
  { languages: ['sv-SE'], start: 'Play' },
];

test('the browser\'s languages choose the game\'s, the first one offered first', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  for (const c of cases) {
    const context = await phoneContext(browser, { locale: c.languages[0] });
    await context.addInitScript((list) => {
      Object.defineProperty(Navigator.prototype, 'languages', { get: () => list });
      Object.defineProperty(Navigator.prototype, 'language', { get: () => list[0] });
    }, c.languages);
    const page = await context.newPage();
    const problems = watchProblems(page);
    await openStartPanel(page, url);
    const shown = await waitFor(`the start button's caption for ${c.languages}`, async () =>
      eventsOf(await traceEvents(page), 'label', { key: 'Start' }).at(-1), 30);
    assert.equal(shown.text, c.start, `navigator.languages = ${c.languages}`);
    assert.deepEqual(problems, []);
    await context.close();
  }
});
