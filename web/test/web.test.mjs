// The web build in a real browser (Debian's Chromium): the page loads; the first run's
// tutorial is played by touch and by mouse; a level is finished; progress survives a
// reload and a browser closed right after a finish; the game loads offline after the first
// visit; and the download, first-frame and frame-time budgets are measured and printed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, test } from 'node:test';
import {
  DESKTOP, PHONE, dragMouse, dragTouch, freshProfileDir, installHelpers, launchProfile,
  parseStore, pathLaid, serve, solve, tapMouse, tapTouch, until,
} from './lib.mjs';

const site = process.env.TESSADOT_WEB_SITE;
const shots = process.env.TESSADOT_WEB_SHOTS || path.join(site, '..', 'shots');
const TIMEOUT = 240000;
let server;
const profiles = [];

before(async () => {
  assert.ok(site && fs.existsSync(path.join(site, 'index.html')), `no web build at ${site}`);
  fs.mkdirSync(shots, { recursive: true });
  server = await serve(site);
});
after(async () => {
  await server?.close();
  for (const dir of profiles) fs.rmSync(dir, { recursive: true, force: true });
});

function profile() {
  const dir = freshProfileDir();
  profiles.push(dir);
  return dir;
}

// Opens the game in `ctx` and waits for its first frame. Fails on any page error.
async function open(ctx, query = '') {
  await installHelpers(ctx);
  const page = ctx.pages()[0] || await ctx.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => {
    // Overlapping copies to IndexedDB are what the one-at-a-time queue exists to prevent.
    if (m.type() === 'error' || /syncfs operations in flight/.test(m.text())) page.errors.push(m.text());
  });
  await page.goto(server.url + query, { waitUntil: 'load' });
  await until(page, 'the first frame', () => window.tdFirstFrameMs > 0 && window.tdState());
  return page;
}

const storeNow = (page) => page.evaluate(() => window.tdStoreFile()).then(parseStore);

// Waits for the board of the given tutorial step (or -1: a level) to be up and playable.
async function waitBoard(page, tutorialNum) {
  return until(page, `a board with tutorialNum ${tutorialNum}`, (t) => {
    const s = window.tdState();
    return s && s.scene === 1 && s.board && s.board.cells && s.tutorialNum === t && s.isGameEnable ? s : null;
  }, tutorialNum);
}

// Plays each path, waiting for the game to take it: a tutorial step opens its cells only
// after a short delay, so a drag made too early is simply made again.
async function playPaths(page, paths, drag) {
  for (const p of paths) {
    for (let attempt = 0; ; attempt++) {
      await drag(p);
      if (await pathLaid(page, p)) break;
      assert.ok(attempt < 40, `the path from ${p[0]} was never laid`);
      await page.waitForTimeout(250);
    }
  }
}

async function tapWhenShown(page, name, tap) {
  const p = await until(page, `${name} shown`, (n) => window.tdMember(n), name);
  await tap(p);
}

// From the first frame of a first run to a finished first level: the tutorial board, the
// four rules pages, then level 1 of the first map.
async function firstRun(page, drag, tap, tag) {
  const tut = await waitBoard(page, 0);
  await page.screenshot({ path: path.join(shots, `${tag}_tutorial.png`) });
  await playPaths(page, solve(tut.board), drag);
  await tapWhenShown(page, 'TutorialNextBtn', tap);
  // The rules pages: each OK button shows up a moment after its page; the last one
  // marks the tutorial as seen.
  await page.screenshot({ path: path.join(shots, `${tag}_rules.png`) });
  const start = Date.now();
  while (!(await page.evaluate(() => /hasSeenTutorial=1/.test(window.tdStoreFile())))) {
    assert.ok(Date.now() - start < 60000, 'the rules pages never ended');
    const ok = await page.evaluate(() => window.tdMember('RuleOkBtn'));
    if (ok) await tap(ok);
    else await page.waitForTimeout(100);
  }
  const level = await waitBoard(page, -1);
  await page.screenshot({ path: path.join(shots, `${tag}_level.png`) });
  const before = await storeNow(page);
  await playPaths(page, solve(level.board), drag);
  const done = await until(page, 'the level finished', (g) => {
    const m = /gameTimes=(\d+)/.exec(window.tdStoreFile());
    return m && Number(m[1]) > g ? window.tdStoreFile() : null;
  }, before.gameTimes || 0);
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(shots, `${tag}_finished.png`) });
  return parseStore(done);
}

let phoneProfile;
let phoneProgress;

test('phone: the tutorial by touch, the rules, a level finished; a reload keeps the progress', { timeout: TIMEOUT }, async () => {
  phoneProfile = profile();
  const ctx = await launchProfile(phoneProfile, PHONE);
  try {
    const page = await open(ctx);
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight, dpr: devicePixelRatio,
        scrollable: document.scrollingElement.scrollHeight > innerHeight,
        touchAction: getComputedStyle(c).touchAction };
    });
    assert.deepEqual({ w: size.w, h: size.h }, { w: 390 * 3, h: 844 * 3 }, 'drawable at the pixel ratio');
    assert.equal(size.touchAction, 'none');
    assert.equal(size.scrollable, false);
    const cdp = await ctx.newCDPSession(page);
    const audioBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    phoneProgress = await firstRun(page, (p) => dragTouch(page, cdp, p), (p) => tapTouch(page, cdp, p), 'phone');
    // Sound runs once the player has touched the page, whatever the autoplay policy.
    const audioAfter = await page.evaluate(() => Module.SDL2.audioContext.state);
    console.log(`audio: ${audioBefore} before the first touch, ${audioAfter} after`);
    assert.equal(audioAfter, 'running');
    const sync = await page.evaluate(() => Module.tdSync);
    console.log(`IndexedDB copies: ${JSON.stringify(sync)}`);
    assert.equal(sync.failed, 0);
    assert.equal(phoneProgress.hasSeenTutorial, 1);
    assert.ok(phoneProgress.levelNum >= 1, 'the next level is stored');
    await page.evaluate(() => Module.tdWhenSaved());
    await page.reload({ waitUntil: 'load' });
    await until(page, 'the first frame after the reload', () => window.tdFirstFrameMs > 0 && window.tdState());
    const again = await storeNow(page);
    for (const k of ['hasSeenTutorial', 'levelNum', 'mapNum', 'gameTimes', 'totalScore']) {
      assert.equal(again[k], phoneProgress[k], `${k} after the reload`);
    }
    await until(page, 'the first screen of a returning player', () => window.tdMember('FContinueBtn'));
    await page.screenshot({ path: path.join(shots, 'phone_returning.png') });
    assert.deepEqual(page.errors, []);
  } finally {
    await ctx.close();
  }
});

test('desktop: the tutorial with mouse drags; the game loads offline after the first visit', { timeout: TIMEOUT }, async () => {
  const ctx = await launchProfile(profile(), DESKTOP);
  try {
    const page = await open(ctx);
    const box = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { left: r.left, width: r.width, height: r.height };
    });
    assert.equal(box.height, 800);
    assert.ok(box.width <= 600 && box.left > 300, `a centred portrait column, got ${JSON.stringify(box)}`);
    const tut = await waitBoard(page, 0);
    await page.screenshot({ path: path.join(shots, 'desktop_tutorial.png') });
    await playPaths(page, solve(tut.board), (p) => dragMouse(page, p));
    await until(page, 'the tutorial next button', () => window.tdMember('TutorialNextBtn'));
    await page.screenshot({ path: path.join(shots, 'desktop_tutorial_done.png') });

    await until(page, 'the offline copy in charge', () => navigator.serviceWorker.controller !== null);
    const cdp = await ctx.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'the page installs as an app');
    const { errors: manifestErrors } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifestErrors, [], 'the manifest reads');
    await ctx.setOffline(true);
    await page.reload({ waitUntil: 'load' });
    await until(page, 'the first frame offline', () => window.tdFirstFrameMs > 0 && window.tdState());
    await waitBoard(page, 0);
    assert.deepEqual(page.errors.filter((e) => !/ERR_INTERNET_DISCONNECTED/.test(e)), []);
  } finally {
    await ctx.close();
  }
});

test('closing the browser right after a finish keeps the progress', { timeout: TIMEOUT }, async () => {
  assert.ok(phoneProgress, 'needs the phone run before it');
  let ctx = await launchProfile(phoneProfile, PHONE);
  let finished;
  try {
    const page = await open(ctx);
    const cdp = await ctx.newCDPSession(page);
    await tapWhenShown(page, 'FContinueBtn', (p) => tapTouch(page, cdp, p));
    const board = await waitBoard(page, -1);
    await playPaths(page, solve(board.board), (p) => dragTouch(page, cdp, p));
    finished = parseStore(await until(page, 'the level finished', (g) => {
      const m = /gameTimes=(\d+)/.exec(window.tdStoreFile());
      return m && Number(m[1]) > g ? window.tdStoreFile() : null;
    }, phoneProgress.gameTimes));
    // Saved means: the copy to IndexedDB that followed the write has completed. The
    // browser goes the moment that is so, with no reload or orderly page close between.
    const t0 = Date.now();
    await page.evaluate(() => Module.tdWhenSaved());
    console.log(`saved ${Date.now() - t0} ms after the finish was seen; closing the browser now`);
  } finally {
    await ctx.close();
  }
  ctx = await launchProfile(phoneProfile, PHONE);
  try {
    const page = await open(ctx);
    const again = await storeNow(page);
    for (const k of ['levelNum', 'mapNum', 'gameTimes', 'totalScore']) {
      assert.equal(again[k], finished[k], `${k} after closing and opening again`);
    }
    // What IndexedDB itself holds: the player's files, not the session's analytics log.
    const keys = await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const req = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
        req.onsuccess = () => resolve(req.result.map(String));
        req.onerror = () => reject(req.error);
      };
    }));
    assert.ok(keys.includes('/data/progress.txt'), `IndexedDB holds ${keys}`);
    assert.ok(!keys.some((k) => /analytics/.test(k)), `IndexedDB holds ${keys}`);
  } finally {
    await ctx.close();
  }
});

function gz(file) { return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length; }

async function firstFrameMs(view, throttle) {
  const ctx = await launchProfile(profile(), view);
  try {
    await installHelpers(ctx);
    const page = ctx.pages()[0] || await ctx.newPage();
    if (throttle > 1) {
      const cdp = await ctx.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    }
    await page.goto(server.url, { waitUntil: 'load' });
    return await until(page, 'the first frame', () => window.tdFirstFrameMs);
  } finally {
    await ctx.close();
  }
}

const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];

// The desktop's boards: the committed lines of 30 dates, printed by `tessadot --dump-daily`,
// are what the browser build makes for the same dates; and `?board=CODE` opens a board.
test('daily boards: the same as the desktop for 30 dates; ?board=CODE opens one, a bad code is refused', { timeout: TIMEOUT }, async () => {
  const golden = fs.readFileSync(new URL('../../tests/content/golden/daily_boards.jsonl', import.meta.url), 'utf8')
    .split('\n').filter((l) => l.trim());
  assert.equal(golden.length, 30);
  const ctx = await launchProfile(profile(), PHONE);
  try {
    const code = JSON.parse(golden[0]).code;
    const page = await open(ctx, `?board=${code}`);
    const got = await page.evaluate((dates) => dates.map((d) => {
      const n = Module.lengthBytesUTF8(d) + 1;
      const p = Module._malloc(n);
      Module.stringToUTF8(d, p, n);
      const line = Module.UTF8ToString(Module._td_daily_json(p));
      Module._free(p);
      return line;
    }), golden.map((l) => JSON.parse(l).date));
    for (let i = 0; i < golden.length; i++) assert.equal(got[i].trim(), golden[i], `date ${JSON.parse(golden[i]).date}`);
    const want = JSON.parse(golden[0]);
    const st = await until(page, 'the coded board', (c) => {
      const s = window.tdState();
      const playing = Module.UTF8ToString(Module._td_playing_code());
      return playing === c && s.board && s.board.cells ? s : null;
    }, code);
    // Cells come column by column, rows from the bottom; the JSON line's rows from the top.
    const h = want.nums.length;
    for (const c of st.board.cells) assert.equal(c.num, want.nums[h - 1 - c.y][c.x], `cell ${c.x},${c.y}`);
    await page.screenshot({ path: path.join(shots, 'daily_board_code.png') });
    assert.deepEqual(page.errors, []);

    const bad = await open(ctx, '?board=D52-AWNBPPZ');
    await bad.waitForTimeout(2500);
    assert.equal(await bad.evaluate(() => Module.UTF8ToString(Module._td_playing_code())), '');
    assert.deepEqual(bad.errors, []);
  } finally {
    await ctx.close();
  }
});

test('budgets: download size, first frame, frame time', { timeout: TIMEOUT }, async () => {
  const files = fs.readdirSync(site, { recursive: true }).map((f) => path.join(site, f))
    .filter((f) => fs.statSync(f).isFile());
  const sizes = Object.fromEntries(files.map((f) => [path.relative(site, f), gz(f)]));
  const total = Object.values(sizes).reduce((a, b) => a + b, 0);
  console.log(`budget: download ${total} B gzipped in all (${JSON.stringify(sizes)}); budget 1000000 B`);
  assert.ok(total <= 1000000, `download ${total} B gzipped is over 1.0 MB`);

  const normal = [], slow = [];
  for (let i = 0; i < 3; i++) normal.push(await firstFrameMs(PHONE, 1));
  for (let i = 0; i < 3; i++) slow.push(await firstFrameMs(PHONE, 4));
  console.log(`budget: first frame ${normal.map(Math.round)} ms from navigation (median ${Math.round(median(normal))}, budget 300); ` +
    `at 4x CPU throttling ${slow.map(Math.round)} ms (median ${Math.round(median(slow))}, budget 800)`);

  // Frame callbacks at 4x throttling while a finger drags about the board.
  const ctx = await launchProfile(profile(), PHONE);
  let frame;
  try {
    const page = await open(ctx);
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const tut = await waitBoard(page, 0);
    const paths = solve(tut.board);
    for (let k = 0; k < 3; k++) await dragTouch(page, cdp, paths[0]);
    await page.evaluate(() => window.tdFrames(240));
    frame = await page.evaluate(() => ({ median: Module._td_frame_median_ms(), n: Module._td_frame_count() }));
  } finally {
    await ctx.close();
  }
  console.log(`budget: frame callback median ${frame.median.toFixed(2)} ms over ${frame.n} frames at 4x CPU throttling (budget 2)`);
  // Timings depend on the machine: they are printed above and held to the budgets only
  // where the machine is known to be quiet (TESSADOT_WEB_STRICT_BUDGETS=1).
  if (process.env.TESSADOT_WEB_STRICT_BUDGETS === '1') {
    assert.ok(median(normal) <= 300, 'first frame over 300 ms');
    assert.ok(median(slow) <= 800, 'first frame at 4x throttling over 800 ms');
    assert.ok(frame.median < 2, 'frame callback median over 2 ms');
  }
});
