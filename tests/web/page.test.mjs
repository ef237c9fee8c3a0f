// The browser version, played as a phone would: build/web served on 127.0.0.1 as a web
// server sends it (compressed copies, cache lifetimes), opened in headless Chromium with a
// phone's screen and touch, the start panel tapped, level 1 won with a tap inside its
// window, the page reloaded, and the progress read back from the browser's storage.
//
// Run by tests/web/run, which installs what it needs. Screenshots and the figures of the
// run (page weight, time to the start panel, frame rate) go to build/web-test/artefacts/.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import {
  artefacts, eventsOf, frameTime, kPlayButton, kWindowSeconds, kWinningTapSeconds, launch, openStartPanel, pageDir,
  phoneContext, servePage, storedProgress, traceEvents, viewport, waitFor, watchProblems,
} from './lib.mjs';

test('the page plays level 1 on a phone and keeps the progress across a reload', async (t) => {
  const { sent, url } = await servePage(t);
  const browser = await launch(t);
  const context = await phoneContext(browser);
  const page = await context.newPage();
  const problems = watchProblems(page);

  // Load screen, first frame, start panel.
  await openStartPanel(page, url);
  const startPanelMs = await page.evaluate(() => performance.now());
  const firstFrameMs = await page.evaluate(() => window.tapfallTimings.firstFrame);
  await page.screenshot({ path: path.join(artefacts, 'start-panel.png') });
  assert.equal(await storedProgress(page, 'before.bin'), null, 'a fresh browser has no progress yet');
  // Every file of the program came compressed.
  for (const file of sent.filter((f) => /\.(js|wasm|data)$/.test(f.name)))
    assert.ok(file.encoding, `${file.name} was sent without compression`);

  // Level 1: play, then one tap inside the winning window of its only turn.
  const audioStates = () => page.evaluate(() => (window.tapfallAudio || []).map((c) => c.state));
  // Headless Chromium lets sound start without a touch; hold it back as a phone's browser
  // does, so the first touch has to let it through.
  await page.evaluate(() => Promise.all((window.tapfallAudio || []).map((c) => c.suspend())));
  const audioBefore = await audioStates();
  await page.touchscreen.tap(viewport.width * kPlayButton.x, viewport.height * kPlayButton.y);
  const played = await frameTime(page);
  // In CSS pixels: a full-size picture takes long enough to cost the tap its window.
  await waitFor('the map of level 1', async () => (await frameTime(page)) >= played + kWinningTapSeconds / 2, 30);
  await page.screenshot({ path: path.join(artefacts, 'level-1-turn.png'), scale: 'css' });
  await waitFor('the tap moment', async () => (await frameTime(page)) >= played + kWinningTapSeconds, 30);
  await page.touchscreen.tap(viewport.width / 2, viewport.height / 2);
  const tappedAt = (await frameTime(page)) - played;
  // Sound waits for the first touch where the browser holds it back; then it plays.
  const audioAfter = await audioStates();
  assert.ok(audioBefore.length > 0, 'the game opened no audio context');
  assert.deepEqual(audioAfter, audioAfter.map(() => 'running'), 'sound is still held back after a touch');
  assert.ok(tappedAt >= kWindowSeconds[0] && tappedAt <= kWindowSeconds[1],
            `the tap reached the game ${tappedAt.toFixed(2)} s after "Play", outside level 1's window`);
  // The frame rate while the pieces fall and the next level comes in, from the page's own
  // animation frames.
  const stamps = await page.evaluate(() => new Promise((resolve) => {
    const seen = [];
    const step = (t) => {
      seen.push(t);
      if (t - seen[0] < 2000) requestAnimationFrame(step);
      else resolve(seen);
    };
    requestAnimationFrame(step);
  }));
  const won = await waitFor('level 1 to be won and saved', async () => {
    const progress = await storedProgress(page, 'after-win.bin');
    const syncing = await page.evaluate(() => Module.persistPending());
    return progress && !syncing ? progress : null;
  }, 60);
  assert.match(won, /^LevelId=2$/m);
  // What the game itself says happened, in order: the game panel, level 1, the tap taken,
  // the piece landed, the win, level 2 saved and loaded.
  const trace = await traceEvents(page);
  const frameOf = (name, fields) => {
    const found = eventsOf(trace, name, fields);
    assert.ok(found.length > 0, `no ${name} ${JSON.stringify(fields)} in the trace`);
    return found[0].frame;
  };
  const story = [frameOf('view.replace', { view: 'GamePanel' }), frameOf('level.load', { level: 1 }),
                 frameOf('tap.taken'), frameOf('piece.verdict', { verdict: 'landed' }),
                 frameOf('outcome', { won: true, level: 1 }), frameOf('save', { level: 2, written: true }),
                 frameOf('level.load', { level: 2 })];
  assert.deepEqual(story, [...story].sort((a, b) => a - b), `out of order: ${JSON.stringify(trace.events)}`);
  assert.deepEqual(eventsOf(trace, 'piece.verdict', { verdict: 'failed' }), [], 'no piece failed');

  // A reload starts from what the browser kept.
  await page.reload();
  await page.waitForFunction(() => window.tapfallTimings && window.tapfallTimings.firstFrame, null,
                             { timeout: 120000 });
  assert.match((await storedProgress(page, 'after-reload.bin')) || '', /^LevelId=2$/m);
  assert.deepEqual(problems, []);

  // Figures of the run, for the report; nothing is asserted of them. The weight is what
  // travelled for the first load, as sent (compressed), and the files as published.
  const reloadAt = sent.findIndex((f, i) => i > 0 && f.name === 'index.html');
  const firstLoad = reloadAt < 0 ? sent : sent.slice(0, reloadAt);
  const files = {};
  for (const name of fs.readdirSync(pageDir).filter((n) => !/\.(gz|br)$/.test(n))) {
    const size = (ext) => (fs.existsSync(path.join(pageDir, name + ext)) ? fs.statSync(path.join(pageDir, name + ext)).size : null);
    files[name] = { bytes: size(''), gzipped: size('.gz'), brotli: size('.br') };
  }
  const fps = (stamps.length - 1) / ((stamps.at(-1) - stamps[0]) / 1000);
  const figures = {
    pageBytes: Object.values(files).reduce((s, f) => s + f.bytes, 0),
    firstLoadSentBytes: firstLoad.reduce((s, f) => s + f.bytes, 0),
    files,
    firstFrameMs: Math.round(firstFrameMs),
    startPanelSeenMs: Math.round(startPanelMs),
    playFramesPerSecond: Math.round(fps * 10) / 10,
    winningTapAfterPlaySeconds: Math.round(tappedAt * 100) / 100,
    audioBeforeTouch: audioBefore,
    audioAfterTouch: audioAfter,
  };
  fs.writeFileSync(path.join(artefacts, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  t.diagnostic(JSON.stringify({ ...figures, files: undefined }));
});
