// What the browser tests share: the page served as a web server sends it, headless
// Chromium with a phone's screen and touch, reading the screen, and the stored progress
// decoded from the browser's storage by this script itself (the same format the game
// writes: XML, AES-256-ECB, Base64), so a build with only the browser version is enough.

import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { serve } from '../../tools/tapfall/web/serve.mjs';

export const top = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const pageDir = path.join(top, 'build/web');
export const work = path.join(top, 'build/web-test');
export const artefacts = path.join(work, 'artefacts');
const { chromium } = createRequire(path.join(work, 'package.json'))('playwright-core');

export const viewport = { width: 390, height: 844 };
// The start panel's "Play" button, as a share of the page's width and height.
export const kPlayButton = { x: 0.5, y: 0.587 };
// Where level 1 is won: frames from the map's creation at 60 per second, as
// tapfall-levelcheck reports for content/resources/Level/Map1.json (window 21-100, middle 60).
export const kWinningTapSeconds = 60 / 60;
export const kWindowSeconds = [21 / 60, 100 / 60];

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

// The published page served on 127.0.0.1, counting what was sent; options go to serve().
export async function servePage(t, options = {}) {
  const root = options.root || pageDir;
  assert.ok(fs.existsSync(path.join(root, 'index.html')), `${root} holds no page: run scripts/web`);
  const sent = [];
  const { server, port } = await serve(root, {
    ...options,
    onSent: (file) => sent.push(file),
  });
  t.after(() => {
    server.closeAllConnections();
    server.close();
  });
  return { server, sent, url: `http://127.0.0.1:${port}${options.prefix || '/'}` };
}

export async function launch(t, extraArgs = []) {
  fs.mkdirSync(artefacts, { recursive: true });
  const executablePath = process.env.TAPFALL_CHROMIUM || findOnPath('chromium');
  assert.ok(executablePath, 'chromium is not on PATH (install the Debian package chromium)');
  const browser = await chromium.launch({
    executablePath,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run', ...extraArgs],
  });
  t.after(() => browser.close());
  return browser;
}

export function phoneContext(browser, options = {}) {
  return browser.newContext({ viewport, deviceScaleFactor: 3, isMobile: true, hasTouch: true, ...options });
}

// Errors the page reports, for a test to expect none of.
export function watchProblems(page) {
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  return problems;
}

// The pixels of a PNG screenshot (8-bit RGB or RGBA, not interlaced), as RGBA rows.
export function decodePng(buffer) {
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
export async function startPanelShows(page) {
  const x = Math.round(viewport.width * 0.2);
  const y = Math.round(viewport.height * kPlayButton.y);
  const shot = decodePng(await page.screenshot({ clip: { x, y, width: 4, height: 4 } }));
  const [r, g, b] = shot.pixels;
  return g > 150 && g > r + 60 && g > b + 40;
}

export async function waitFor(what, check, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what} did not happen within ${seconds} s`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Loads the page and waits until its start panel is up.
export async function openStartPanel(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.tapfallTimings && window.tapfallTimings.firstFrame, null,
                             { timeout: 120000 });
  await waitFor('the start panel', () => startPanelShows(page), 60);
}

// The game's own clock: the sum of its frame steps, in seconds.
export const frameTime = (page) => page.evaluate(() => Module._tapfall_frame_time());

// Play, then one tap inside the winning window of level 1's only turn. Returns when the
// tap reached the game, with how long after "Play" that was in the game's time.
export async function winLevelOne(page) {
  await page.touchscreen.tap(viewport.width * kPlayButton.x, viewport.height * kPlayButton.y);
  const played = await frameTime(page);
  await waitFor('the tap moment', async () => (await frameTime(page)) >= played + kWinningTapSeconds, 30);
  await page.touchscreen.tap(viewport.width / 2, viewport.height / 2);
  const tappedAt = (await frameTime(page)) - played;
  assert.ok(tappedAt >= kWindowSeconds[0] && tappedAt <= kWindowSeconds[1],
            `the tap reached the game ${tappedAt.toFixed(2)} s after "Play", outside level 1's window`);
  return tappedAt;
}

function storageKey() {
  if (process.env.TAPFALL_STORAGE_KEY) return process.env.TAPFALL_STORAGE_KEY;
  for (const cache of ['build/web-cmake/CMakeCache.txt', 'build/default/CMakeCache.txt', 'build/ci/CMakeCache.txt']) {
    const file = path.join(top, cache);
    if (!fs.existsSync(file)) continue;
    const m = /^TAPFALL_STORAGE_KEY:STRING=(.*)$/m.exec(fs.readFileSync(file, 'utf8'));
    if (m) return m[1];
  }
  throw new Error('no build says which key the progress file is written with (TAPFALL_STORAGE_KEY)');
}

// The stored values of a progress file, one "Name=value" line each in stored order, as the
// save-file tool prints them.
export function decodeProgress(bytes) {
  const text = Buffer.from(bytes).toString('latin1').replace(/^\xEF\xBB\xBF/, '');
  const decipher = crypto.createDecipheriv('aes-256-ecb', Buffer.from(storageKey(), 'ascii'), null);
  const xml = Buffer.concat([decipher.update(Buffer.from(text.replace(/\s+/g, ''), 'base64')), decipher.final()])
    .toString('utf8').replace(/^\uFEFF/, '');
  const root = /<XGameData\b[^>]*>([\s\S]*)<\/XGameData>/.exec(xml);
  assert.ok(root, `the progress file holds no <XGameData> record: ${xml.slice(0, 80)}`);
  const lines = [];
  for (const m of root[1].matchAll(/<(\w+)>([^<]*)<\/\1>|<(\w+)\s*\/>/g)) lines.push(`${m[1] || m[3]}=${m[2] || ''}`);
  return lines.join('\n') + '\n';
}

// The progress file of the page's lasting storage as this tab holds it, decoded; null when
// there is none yet. Also kept as an artefact under NAME.
export async function storedProgress(page, name) {
  const bytes = await page.evaluate(() => {
    try {
      return Array.from(FS.readFile('/persistent/data'));
    } catch {
      return null;
    }
  });
  if (!bytes) return null;
  fs.writeFileSync(path.join(artefacts, name), Buffer.from(bytes));
  const shown = decodeProgress(bytes);
  // Where the desktop's save-file tool is built, it must read the file the same.
  const tool = saveTool();
  if (tool) assert.equal(execFileSync(tool, ['show', path.join(artefacts, name)], { encoding: 'utf8' }), shown);
  return shown;
}

// The progress as the browser's storage (IndexedDB) keeps it, not as a tab holds it.
export async function keptProgress(page) {
  const bytes = await page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/persistent');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/persistent/data');
      get.onsuccess = () => { db.close(); resolve(get.result ? Array.from(get.result.contents) : null); };
      get.onerror = () => { db.close(); reject(get.error); };
    };
  }));
  return bytes ? decodeProgress(bytes) : null;
}

function saveTool() {
  if (process.env.TAPFALL_SAVE_TOOL) return process.env.TAPFALL_SAVE_TOOL;
  for (const preset of [process.env.TAPFALL_PRESET, 'default', 'ci', 'asan'].filter(Boolean)) {
    const file = path.join(top, 'build', preset, 'bin', 'tapfall-save');
    if (fs.existsSync(file)) return file;
  }
  return null;
}

// The centre of a UI element of the running scene ("StartPanel/StartButton"), in the
// page's CSS pixels; null while the scene has no active element by that path.
export async function elementCentre(page, scenePath) {
  return page.evaluate((p) => {
    const text = Module.ccall('tapfall_query', 'string', ['string', 'string'], ['element-rect', p]);
    if (!text) return null;
    const [x, y, w, h] = text.split(' ').map(Number);
    const canvas = Module.canvas, box = canvas.getBoundingClientRect();
    const scale = box.width / canvas.width;
    return { x: box.left + (x + w / 2) * scale, y: box.top + (y + h / 2) * scale,
             width: w * scale, height: h * scale };
  }, scenePath);
}

// The game's events from line `from` of its trace on (engine/core/Trace.h), parsed: the
// first line names every event the game declares. A check on an event name the game does
// not declare throws, so a renamed event cannot make a check pass unseen.
export async function traceEvents(page, from = 0) {
  const text = await page.evaluate((n) => Module.ccall('tapfall_query', 'string', ['string', 'string'], ['trace', String(n)]), from);
  const [next, ...lines] = text.split('\n').filter((l) => l !== '');
  const events = lines.map((l) => JSON.parse(l));
  const declared = events.find((e) => e.event === 'trace.events');
  return { next: Number(next), events: events.filter((e) => e.event !== 'trace.events'), declared: declared ? declared.names : null };
}

// The events named `name` whose fields hold every value of `fields`.
export function eventsOf(trace, name, fields = {}) {
  assert.ok(trace.declared && trace.declared.includes(name), `the game declares no trace event "${name}"`);
  return trace.events.filter((e) => e.event === name && Object.entries(fields).every(([k, v]) => e[k] === v));
}

// Taps an element once it is on the screen.
export async function tapElement(page, scenePath) {
  const at = await waitFor(`${scenePath} on the screen`, () => elementCentre(page, scenePath), 30);
  await page.touchscreen.tap(at.x, at.y);
  return at;
}
