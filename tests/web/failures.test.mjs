// The page says plainly why the game cannot run, and that message stays: no WebGL 2, a file
// that cannot be downloaded, a download that stops. Each with its Reload button, and the
// program never started once the page knows it cannot go on. (The program's files are
// asked for while the page is read, before the check for WebGL: a browser without it
// downloads them for nothing, and every other starts sooner.)

import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import { artefacts, launch, phoneContext, servePage } from './lib.mjs';

const message = (page) => page.evaluate(() => ({
  failure: window.tapfallFailure || null,
  text: document.getElementById('status').textContent,
  reload: getComputedStyle(document.getElementById('reload')).display !== 'none',
  loadingShown: !document.getElementById('loading').classList.contains('done'),
  programRan: typeof Module.calledRun !== 'undefined',
}));

// Lets the page run on for a moment, so a later status would have replaced the message.
async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 1500)));
}

async function expectFailure(page, cause, words, shot) {
  await page.waitForFunction(() => window.tapfallFailure, null, { timeout: 60000 });
  await settle(page);
  const seen = await message(page);
  await page.screenshot({ path: path.join(artefacts, shot) });
  assert.equal(seen.failure, cause);
  assert.match(seen.text, words);
  assert.ok(seen.reload && seen.loadingShown, 'the message or its Reload button is hidden');
  assert.equal(seen.programRan, false, 'the program started after the page failed');
}

test('without WebGL 2 the page says so, keeps saying it and starts nothing', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t, ['--disable-webgl2']);
  const page = await (await phoneContext(browser)).newPage();
  await page.goto(url);
  await expectFailure(page, 'webgl', /needs WebGL 2/, 'failure-webgl.png');
});

test('a data file that is not on the server gives the download message', async (t) => {
  const { url } = await servePage(t, {
    intercept: (name, request, response) => {
      if (!name.endsWith('.data')) return false;
      response.writeHead(404).end();
      return true;
    },
  });
  const browser = await launch(t);
  const page = await (await phoneContext(browser)).newPage();
  await page.goto(url);
  await expectFailure(page, 'download', /could not be downloaded/, 'failure-download.png');
  // The button does what it says.
  await Promise.all([page.waitForEvent('load'), page.getByRole('button', { name: 'Reload' }).tap()]);
});

test('a download that stops sending is given up with its own message', async (t) => {
  const held = [];
  const { url } = await servePage(t, {
    intercept: (name, request, response) => {
      if (!name.endsWith('.wasm')) return false;
      // The headers and a first part, then nothing.
      response.writeHead(200, { 'Content-Type': 'application/wasm', 'Content-Length': 1 << 20 });
      response.write(Buffer.alloc(1024));
      held.push(response);
      return true;
    },
  });
  t.after(() => held.forEach((r) => r.destroy()));
  const browser = await launch(t);
  const page = await (await phoneContext(browser)).newPage();
  // The page's wait for a silent download, shortened for the test.
  await page.addInitScript(() => { window.tapfallStallMs = 2000; });
  await page.goto(url);
  await expectFailure(page, 'stalled', /download stopped/, 'failure-stalled.png');
});

test('a program that stops gives the stop message, not the developer\'s text', async (t) => {
  const { url } = await servePage(t);
  const browser = await launch(t);
  const page = await (await phoneContext(browser)).newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.tapfallTimings && window.tapfallTimings.firstFrame, null, { timeout: 120000 });
  // As the runtime does when the program fails for good.
  await page.evaluate(() => setTimeout(() => abort('out of memory'), 0));
  await page.waitForFunction(() => window.tapfallFailure, null, { timeout: 30000 });
  await settle(page);
  const seen = await message(page);
  await page.screenshot({ path: path.join(artefacts, 'failure-stopped.png') });
  assert.equal(seen.failure, 'stopped');
  assert.match(seen.text, /Tapfall stopped/);
  assert.doesNotMatch(seen.text, /ASSERTIONS|abort/);
  assert.ok(seen.reload && seen.loadingShown);
});
