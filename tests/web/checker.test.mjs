// The level checker's own page (build/web-checker, made by scripts/web): a shipped level is
// proved there, in the page's one process, with the same narrowest window and the same
// turns as the desktop checker reports for it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { launch, servePage, top, waitFor, watchProblems } from './lib.mjs';

const checkerDir = path.join(top, 'build/web-checker');
const kLevel = 4;

// The desktop checker of a build in this checkout: the ci build scripts/test makes, or another.
function desktopChecker() {
  for (const preset of ['ci', 'default', 'asan']) {
    const file = path.join(top, 'build', preset, 'bin', 'tapfall-levelcheck');
    if (fs.existsSync(file)) return file;
  }
  return null;
}

test('the checker page proves a shipped level as the desktop checker does', async (t) => {
  const desktop = desktopChecker();
  assert.ok(desktop, 'no desktop tapfall-levelcheck in build/*/bin: build one (scripts/test does)');
  const level = path.join(top, 'content/resources/Level', `Map${kLevel}.json`);
  const expected = JSON.parse(execFileSync(desktop, ['--json', level], { stdio: ['ignore', 'pipe', 'ignore'] }))
    .levels[0];

  const { url } = await servePage(t, { root: checkerDir });
  const browser = await launch(t);
  const page = await (await browser.newContext()).newPage();
  const problems = watchProblems(page);
  await page.goto(url);
  await waitFor('the checker to load', () => page.evaluate(() => window.checkerReady === true), 60);
  const verdict = await page.evaluate((n) => window.checkLevel(n), kLevel);

  assert.equal(verdict.proven, true, JSON.stringify(verdict.failures));
  assert.equal(verdict.narrowestWindowMs.toFixed(1), expected.narrowestWindowMs.toFixed(1));
  assert.deepEqual(
    verdict.turns.map((w) => [w.tapFrame, w.windowFirst, w.windowLast, w.periodFrames, w.winningFrames]),
    expected.turns.map((w) => [w.tapFrame, w.windowFirst, w.windowLast, w.periodFrames, w.winningFrames]));
  assert.equal(verdict.plays, expected.plays);
  // What a level the page cannot read gets: the file named, and no verdict.
  const missing = await page.evaluate(() => window.checkLevel(29));
  assert.equal(missing.proven, false);
  assert.match(missing.failures[0], /Map29\.json/);
  assert.deepEqual(problems, []);
});

// A level made from a seed is the same level everywhere: the page (WebAssembly, its own C++
// library, every tap tried in one process) writes the very bytes the desktop generator does.
test('the checker page makes the level the desktop generator makes for the seed', async (t) => {
  const desktop = desktopChecker();
  assert.ok(desktop, 'no desktop tapfall-levelcheck in build/*/bin: build one (scripts/test does)');
  const out = fs.mkdtempSync(path.join(fs.realpathSync(os.tmpdir()), 'generated-'));
  t.after(() => fs.rmSync(out, { recursive: true, force: true }));
  execFileSync(desktop, ['--generate', '3', '--seed', '5', '--difficulty', '133', '--out', out],
    { stdio: 'ignore' });

  const { url } = await servePage(t, { root: checkerDir });
  const browser = await launch(t);
  const page = await (await browser.newContext()).newPage();
  const problems = watchProblems(page);
  await page.goto(url);
  await waitFor('the checker to load', () => page.evaluate(() => window.checkerReady === true), 60);
  for (const n of [1, 3]) {
    const made = await page.evaluate((n) => window.generateLevel(5, 133, n), n);
    assert.equal(made.made, true, JSON.stringify(made));
    assert.equal(made.level, fs.readFileSync(path.join(out, `Map${n}.json`), 'utf8'), `Map${n}`);
    assert.ok(Math.abs(made.narrowestWindowMs - 133) <= 0.2 * 133, `${made.narrowestWindowMs} ms`);
  }
  assert.deepEqual(problems, []);
});
