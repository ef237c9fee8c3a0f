// The browser's storage failing under the page, one fault a case: what is stored is never
// written over with less, a save that fails is told once and outlived, and a stored record
// that cannot be read is told of, with its copy kept. Each case starts from a record put
// into the storage before the game's tab opens.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import {
  artefacts, decodeProgress, encodeProgress, keptProgress, launch, openStartPanel, phoneContext, putStored,
  servePage, storedFiles, tapElement, waitFor,
} from './lib.mjs';

const settled = async (page) => !(await page.evaluate(() => Module.persistPending()));
const notice = (page) => page.evaluate(() => {
  const n = document.getElementById('notice');
  return n.classList.contains('shown') ? n.textContent : '';
});

// The sound switch: one save of what the game holds.
async function switchSound(page, first) {
  if (first) {
    await tapElement(page, 'StartPanel/StartButton');
    await tapElement(page, 'GamePanel/SettingButton');
  }
  await tapElement(page, 'GamePanel/Setting/Sound');
}

// The page's storage refuses to open: on the first try of each load ('once'), or always.
function refuseOpen() {
  const fault = sessionStorage.getItem('tapfall-test-open');
  if (!fault) return;
  if (fault === 'once') sessionStorage.removeItem('tapfall-test-open');
  const open = indexedDB.open.bind(indexedDB);
  let tries = 0;
  indexedDB.open = (...args) => {
    if (fault === 'always' || tries++ === 0) throw new DOMException('the storage is unavailable', 'UnknownError');
    return open(...args);
  };
}

// The page's storage full while window.tapfallTestFull is set: every transaction that writes
// is cut short, as a commit over the quota is. (Chromium's quota override reaches no
// storage of a test's own browser context: a 1-byte quota there still takes every commit.)
function fillStorage() {
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
    const made = transaction.call(this, stores, mode, ...rest);
    if (window.tapfallTestFull && mode === 'readwrite') setTimeout(() => { try { made.abort(); } catch {} }, 0);
    return made;
  };
}

const record = encodeProgress({ LevelId: 2, IsOpenSound: true });
const cases = [
  {
    name: 'the first open fails once: read again before the save, and level 2 stays',
    stored: record, openFault: 'once',
    act: async (page) => {
      await switchSound(page, true);
      await waitFor('the save', () => settled(page), 30);
    },
    expect: async (page, kept) => {
      // The read that failed left this tab at level 1; what it saved is merged into the
      // stored record, which holds the furthest level.
      assert.equal(kept, decodeProgress(record), 'the save after a failed read changed the stored record');
      assert.equal(await page.evaluate(() => window.noticesShown), 0, 'the player was told of a failure that was mended');
    },
  },
  {
    name: 'every open fails: nothing is written over the record, and the player is told once',
    stored: record, openFault: 'always',
    act: async (page) => {
      await switchSound(page, true);
      await waitFor('the save to give up', () => settled(page), 30);
      await switchSound(page, false);
      await waitFor('the second save to give up', () => settled(page), 30);
    },
    expect: async (page, kept, files) => {
      assert.deepEqual(Buffer.from(files.data), record, 'the stored record changed');
      assert.match(await notice(page), /could not be loaded.*nothing is saved over it/s);
      assert.equal(await page.evaluate(() => window.noticesShown), 1, 'the player was not told exactly once');
    },
  },
  {
    name: 'the storage full: the save fails and is told, and one after there is room lands',
    stored: record,
    act: async (page) => {
      await page.evaluate(() => { window.tapfallTestFull = true; });
      await switchSound(page, true);
      await waitFor('the notice', async () => /cannot be saved/.test(await notice(page)), 30);
      await waitFor('the failed save to end', () => settled(page), 30);
      // The notice lies over the play area and lets taps through to it.
      const through = await page.evaluate(() => {
        const box = document.getElementById('notice').getBoundingClientRect();
        return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2).id;
      });
      assert.equal(through, 'canvas', 'a tap on the notice does not reach the game');
      await page.screenshot({ path: path.join(artefacts, 'notice-cannot-save-over-play.png') });
      // Room again; the sound switched on and off once more: the second save's choice
      // (off, where the stored record has it on) must land.
      await page.evaluate(() => { window.tapfallTestFull = false; });
      await switchSound(page, false);
      await switchSound(page, false);
    },
    expect: async (page) => {
      assert.equal(await page.evaluate(() => window.noticesShown), 1, 'the player was not told exactly once');
      assert.ok(await settled(page), 'a save is still pending');
    },
    waitKept: (kept) => /^IsOpenSound=false$/m.test(kept || '') && /^LevelId=2$/m.test(kept || ''),
  },
  ...[['junk', Buffer.from('this is not a saved record')],
      ['cut short', record.subarray(0, 40)],
      ['empty', Buffer.alloc(0)]].map(([what, bytes]) => ({
    name: `a ${what} record: the player is told, and a copy is kept`,
    stored: bytes, shot: what === 'junk' ? 'note-damaged-save.png' : null,
    act: async (page) => {
      await waitFor('the note', async () => /could not be read.*copy of it was kept/s.test(await notice(page)), 30);
      await waitFor('the copy to be stored', () => settled(page), 30);
    },
    expect: async (page, kept, files) => {
      const copies = Object.keys(files).filter((n) => /^data\.unreadable-/.test(n));
      assert.equal(copies.length, 1, `no copy of the record in the storage: ${Object.keys(files)}`);
      assert.deepEqual(Buffer.from(files[copies[0]]), bytes, 'the copy is not the record');
    },
  })),
];

for (const c of cases) {
  test(c.name, async (t) => {
    const { url } = await servePage(t);
    const browser = await launch(t);
    const context = await phoneContext(browser);
    await context.addInitScript(refuseOpen);
    await context.addInitScript(fillStorage);
    await context.addInitScript(() => {
      window.noticesShown = 0;
      let tell = null;
      Object.defineProperty(window, 'tapfallNotice', {
        configurable: true,
        get: () => tell && ((text) => { ++window.noticesShown; tell(text); }),
        set: (f) => { tell = f; },
      });
    });
    const page = await context.newPage();
    // A page of the game's origin that is not the game, to set the storage up from.
    await page.goto(url + 'no-such-page');
    await putStored(page, 'data', c.stored);
    if (c.openFault) await page.evaluate((f) => sessionStorage.setItem('tapfall-test-open', f), c.openFault);

    await openStartPanel(page, url);
    await c.act(page);
    if (c.shot) await page.screenshot({ path: path.join(artefacts, c.shot) });
    // Read back from another tab, whose storage opens.
    const reader = await context.newPage();
    await reader.goto(url + 'no-such-page');
    let kept = null;
    if (c.waitKept) {
      kept = await waitFor('the save to land', async () => {
        const k = await keptProgress(reader);
        return c.waitKept(k) ? k : null;
      }, 60);
    }
    const files = await storedFiles(reader);
    if (!kept && files.data && files.data.length) {
      try {
        kept = decodeProgress(Buffer.from(files.data));
      } catch {}
    }
    await c.expect(page, kept, files);
  });
}
