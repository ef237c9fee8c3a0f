// The browser version, played as a phone would: build/web served on 127.0.0.1, opened in
// headless Chromium with a phone's screen and touch, the start panel tapped, level 1 won
// with a tap inside its window, the page reloaded, and the progress read back from the
// browser's storage with the save-file tool.
//
// Run by tests/web/run, which installs what it needs. Screenshots and the figures of the
// run (page weight, time to the start panel, frame rate) go to build/web-test/artefacts/.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const page_dir = path.join(top, 'build/web');
const work = path.join(top, 'build/web-test');
const artefacts = path.join(work, 'artefacts');
const { chromium } = createRequire(path.join(work, 'package.json'))('playwright-core');

// Where level 1 is won: frames from the map's creation at 60 per second, as
// tapfall-levelcheck reports for content/resources/Level/Map1.json (window 21-100, middle 60).
// The game's clock is read through the page, so a slow software renderer moves the tap
// with it.
const kWinningTapSeconds = 60 / 60;
const kWindowSeconds = [21 / 60, 100 / 60];
// The start panel's "Play" button, as a share of the page's width and height.
const kPlayButton = { x: 0.5, y: 0.587 };

function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {}
  }
  return null;
}

// A static server that also counts what the page downloads.
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const served = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const name = url.pathname === '/' ? 'index.html' : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const body = fs.readFileSync(file);
    served.set(name, body);
    res.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    res.end(body);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ server, served, port: server.address().port })));
}

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced), as RGBA rows.
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('ascii', at + 4, at + 8);
    const chunk = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[chunk[9]];
      assert.ok(chunk[8] === 8 && channels, 'screenshot PNG is not 8-bit RGB or RGBA');
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + predictor) & 0xff;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return { width, height, pixels: out };
}

// Whether the start panel shows: its "Play" button is green (beside its caption).
async function startPanelShows(page, viewport) {
  const x = Math.round(viewport.width * 0.2);
  const y = Math.round(viewport.height * kPlayButton.y);
  const shot = decodePng(await page.screenshot({ clip: { x, y, width: 4, height: 4 } }));
  const [r, g, b] = shot.pixels;
  return g > 150 && g > r + 60 && g > b + 40;
}

async function waitFor(what, check, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what} did not happen within ${seconds} s`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The game's own clock: the sum of its frame steps, in seconds.
const frameTime = (page) => page.evaluate(() => Module._tapfall_frame_time());

function saveTool() {
  if (process.env.TAPFALL_SAVE_TOOL) return process.env.TAPFALL_SAVE_TOOL;
  for (const preset of [process.env.TAPFALL_PRESET, 'default', 'ci', 'asan'].filter(Boolean)) {
    const file = path.join(top, 'build', preset, 'bin', 'tapfall-save');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('tapfall-save is not built: build the desktop version first (scripts/test)');
}

// The progress file of the page's lasting storage, as the save-file tool reads it.
async function storedProgress(page, name) {
  const bytes = await page.evaluate(() => {
    try {
      return Array.from(FS.readFile('/persistent/data'));
    } catch {
      return null;
    }
  });
  if (!bytes) return null;
  const file = path.join(artefacts, name);
  fs.writeFileSync(file, Buffer.from(bytes));
  return execFileSync(saveTool(), ['show', file], { encoding: 'utf8' });
}

test('the page plays level 1 on a phone and keeps the progress across a reload', async (t) => {
  assert.ok(fs.existsSync(path.join(page_dir, 'index.html')), 'build/web is missing: run scripts/web');
  fs.mkdirSync(artefacts, { recursive: true });
  const executablePath = process.env.TAPFALL_CHROMIUM || findOnPath('chromium');
  assert.ok(executablePath, 'chromium is not on PATH (install the Debian package chromium)');

  const { server, served, port } = await serve(page_dir);
  const browser = await chromium.launch({
    executablePath,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  t.after(async () => {
    await browser.close();
    server.close();
  });
  const viewport = { width: 390, height: 844 };
  const context = await browser.newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  const url = `http://127.0.0.1:${port}/`;

  // Load screen, first frame, start panel.
  await page.goto(url);
  await page.waitForFunction(() => window.tapfallTimings && window.tapfallTimings.firstFrame, null,
                             { timeout: 120000 });
  await waitFor('the start panel', () => startPanelShows(page, viewport), 60);
  const startPanelMs = await page.evaluate(() => performance.now());
  const firstFrameMs = await page.evaluate(() => window.tapfallTimings.firstFrame);
  await page.screenshot({ path: path.join(artefacts, 'start-panel.png') });
  assert.equal(await storedProgress(page, 'before.bin'), null, 'a fresh browser has no progress yet');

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

  // A reload starts from what the browser kept.
  await page.reload();
  await page.waitForFunction(() => window.tapfallTimings && window.tapfallTimings.firstFrame, null,
                             { timeout: 120000 });
  assert.match((await storedProgress(page, 'after-reload.bin')) || '', /^LevelId=2$/m);
  assert.deepEqual(problems, []);

  // Figures of the run, for the report; nothing is asserted of them.
  const weight = [...served].reduce((sum, [name, body]) => {
    sum.bytes += body.length;
    sum.gzipped += zlib.gzipSync(body, { level: 9 }).length;
    sum.files[name] = { bytes: body.length, gzipped: zlib.gzipSync(body, { level: 9 }).length };
    return sum;
  }, { bytes: 0, gzipped: 0, files: {} });
  const fps = (stamps.length - 1) / ((stamps.at(-1) - stamps[0]) / 1000);
  const figures = {
    pageBytes: weight.bytes,
    pageGzippedBytes: weight.gzipped,
    files: weight.files,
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
