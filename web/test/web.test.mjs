// The web build in a real browser (Debian's Chromium): the page loads; the first run's
// tutorial is played by touch and by mouse; a level is finished; progress survives a
// reload and a page or browser gone at any moment after a finish; the game loads offline
// after the first visit; the first visit and a deploy transfer what they must; a still page
// sleeps; the system's theme, motion and safe area are followed; a second tab waits; the
// storage and update notices show; and the download, first-frame and frame-time budgets
// are measured.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { after, before, test } from 'node:test';
import {
  DESKTOP, PHONE, busiestCore, conflictingPath, dragMouse, dragTouch, freshProfileDir,
  installHelpers, launchProfile, parseStore, pathLaid, pixelAt, serve, solve, tapMouse, tapTouch,
  until,
} from './lib.mjs';

const builtSite = process.env.TESSADOT_WEB_SITE;
const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
// The tests serve a copy of the build, which the deploy test changes as a deploy would.
let site;
const shots = process.env.TESSADOT_WEB_SHOTS || path.join(builtSite, '..', 'shots');
const TIMEOUT = 240000;
let server;
const profiles = [];

before(async () => {
  assert.ok(builtSite && fs.existsSync(path.join(builtSite, 'index.html')), `no web build at ${builtSite}`);
  fs.mkdirSync(shots, { recursive: true });
  site = fs.mkdtempSync(path.join(os.tmpdir(), 'tessadot-site-'));
  fs.cpSync(builtSite, site, { recursive: true });
  server = await serve(site);
});
after(async () => {
  await server?.close();
  for (const dir of [...profiles, site]) if (dir) fs.rmSync(dir, { recursive: true, force: true });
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
// A rating prompt that comes up after some levels is answered "Not now" (or closed). A drag
// made while it comes up may already have rated along its stars: then only Close is left.
async function playPaths(page, paths, drag) {
  for (const p of paths) {
    for (let attempt = 0; ; attempt++) {
      await drag(p);
      if (await pathLaid(page, p)) break;
      assert.ok(attempt < 40, `the path from ${p[0]} was never laid`);
      await page.waitForTimeout(250);
      const star = await page.evaluate(() => window.tdMember('Star1'));
      if (star) await tapMouse(page, star);
      const close = await page.evaluate(() => window.tdMember('CloseBtn'));
      if (star || close) {
        const no = await until(page, 'the prompt\'s way out', () => window.tdMember('NoBtn') || window.tdMember('CloseBtn'));
        await tapMouse(page, no);
      }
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
    // One finger never pans or scrolls the page; two fingers may zoom it.
    assert.equal(size.touchAction, 'pinch-zoom');
    assert.equal(size.scrollable, false);
    const cdp = await ctx.newCDPSession(page);
    // No audio context is made during the download: the first touch makes it.
    const audioBefore = await page.evaluate(() => Boolean(Module.SDL2 && Module.SDL2.audioContext));
    assert.equal(audioBefore, false, 'an audio context before the first touch');
    phoneProgress = await firstRun(page, (p) => dragTouch(page, cdp, p), (p) => tapTouch(page, cdp, p), 'phone');
    // Sound ran once the player had touched the page, whatever the autoplay policy (it
    // sleeps again while nothing sounds).
    const audio = await page.evaluate(() => ({ ...Module.tdAudio, state: Module.SDL2.audioContext.state }));
    console.log(`audio after the first run: ${JSON.stringify(audio)}`);
    assert.equal(audio.wasRunning, true);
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
    const lines = [];
    page.on('console', (m) => { if (/^web: /.test(m.text())) lines.push(m.text()); });
    await page.goto(server.url, { waitUntil: 'load' });
    const ms = await until(page, 'the first frame', () => window.tdFirstFrameMs);
    // Where the time went: the downloads, then the game's own start.
    const got = await page.evaluate(() => performance.getEntriesByType('resource')
      .filter((r) => /tessadot\.(js|wasm|data)$/.test(r.name))
      .map((r) => `${r.name.split('/').pop()} ${Math.round(r.responseEnd)}`).join(', '));
    console.log(`budget: first frame ${Math.round(ms)} ms at ${throttle}x: downloads done at ${got} ms; ${lines.join('; ')}`);
    return ms;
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

  const busyBefore = await busiestCore();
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
  // Timings depend on the machine: held to the budgets on a quiet run, and reported as over
  // budget otherwise. Quiet: the cores this run may use under 15 % busy (the busiest of
  // them, in a second before the runs and in one after) and the machine's load under a
  // quarter of its cores, since a busy neighbour slows these cores too.
  // TESSADOT_WEB_STRICT_BUDGETS=1 enforces them always, =0 never.
  const busyAfter = await busiestCore();
  const strict = process.env.TESSADOT_WEB_STRICT_BUDGETS;
  const busy = busyBefore === null ? null : Math.max(busyBefore, busyAfter);
  const loadOk = os.loadavg()[0] < os.cpus().length / 4;
  const quiet = strict === '1' || (strict !== '0' && loadOk && (busy === null || busy < 0.15));
  const checks = [
    [median(normal) <= 300, `first frame median ${Math.round(median(normal))} ms, budget 300`],
    [median(slow) <= 800, `first frame at 4x throttling median ${Math.round(median(slow))} ms, budget 800`],
    [frame.median < 2, `frame callback median ${frame.median.toFixed(2)} ms, budget 2`],
  ];
  const load = `load ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores` + (busy === null ? ''
    : `, the busiest core of this run ${Math.round(100 * busyBefore)} % busy before the runs, ${Math.round(100 * busyAfter)} % after`);
  console.log(`budget: ${quiet ? 'a quiet run, budgets enforced' : 'a busy machine, budgets reported'} (${load})`);
  for (const [ok, what] of checks) {
    if (!ok) console.log(`budget: over budget: ${what}`);
    if (quiet) assert.ok(ok, `over budget: ${what}`);
  }
});

// ---- the phone's browser as the game's home ----------------------------------------------

// The CPU time (ms) so far of the browser started on `profileDir`, with all its processes.
function browserCpuMs(profileDir) {
  const stat = new Map();  // pid -> { ppid, ticks }
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stat.set(Number(pid), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
    } catch { /* gone */ }
  }
  const roots = [...stat.keys()].filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(`--user-data-dir=${profileDir}`);
    } catch { return false; }
  });
  assert.ok(roots.length > 0, 'the browser process was not found');
  const mine = new Set(roots);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, s] of stat) if (!mine.has(pid) && mine.has(s.ppid)) { mine.add(pid); grew = true; }
  }
  let ticks = 0;
  for (const pid of mine) ticks += stat.get(pid).ticks;
  return (ticks * 1000) / 100;  // USER_HZ
}

// CPU share of a core of every process of the browser on `dir` over `ms`, and the game's
// frames in that time.
async function stillFor(page, dir, ms) {
  const frames0 = await page.evaluate(() => Module._td_frame_count());
  const cpu0 = browserCpuMs(dir);
  const t0 = Date.now();
  await page.waitForTimeout(ms);
  const cpu = browserCpuMs(dir) - cpu0;
  const frames = (await page.evaluate(() => Module._td_frame_count())) - frames0;
  return { share: (100 * cpu) / (Date.now() - t0), cpu, frames };
}

test('a still page sleeps: no frames, no sound mixing, under 1 % of a core; a touch wakes it', { timeout: TIMEOUT }, async () => {
  assert.ok(phoneProfile, 'needs the phone run before it');
  const ctx = await launchProfile(phoneProfile, PHONE);
  try {
    const page = await open(ctx);
    const cdp = await ctx.newCDPSession(page);
    // The first screen of a returning player, untouched.
    // Six seconds in: the page's own work after a load (the browser's optimising compile
    // of the game) is over by then.
    await until(page, 'the first screen', () => window.tdMember('FContinueBtn'));
    await page.waitForTimeout(6000);
    const menu = await stillFor(page, phoneProfile, 6000);
    // A level board after a path was laid with its sound.
    await tapWhenShown(page, 'FContinueBtn', (p) => tapTouch(page, cdp, p));
    const board = await waitBoard(page, -1);
    const games = (await storeNow(page)).gameTimes;
    const paths = solve(board.board);
    assert.ok(paths.length >= 3, 'a board of three paths or more');
    await playPaths(page, paths.slice(0, 1), (p) => dragTouch(page, cdp, p));
    await until(page, 'the audio context', () => Module.SDL2 && Module.SDL2.audioContext && Module.tdAudio.wasRunning);
    await page.waitForTimeout(3000);
    const level = await stillFor(page, phoneProfile, 6000);
    const audio = await page.evaluate(() => ({ state: Module.SDL2.audioContext.state, ...Module.tdAudio }));
    console.log(`still page, every process of the browser over 6 s, 3 s after the last change: first screen ` +
      `${menu.share.toFixed(2)} % of a core (${menu.cpu} ms, ${menu.frames} frames); level board after a sound ` +
      `${level.share.toFixed(2)} % (${level.cpu} ms, ${level.frames} frames); audio ${JSON.stringify(audio)}`);
    for (const [what, m] of [['the first screen', menu], ['a level board', level]]) {
      assert.equal(m.frames, 0, `frames ran on a still page (${what})`);
      assert.ok(m.share <= 1, `a still page (${what}) takes ${m.share.toFixed(2)} % of a core`);
    }
    assert.equal(audio.state, 'suspended', 'the audio context runs while nothing sounds');
    // A touch wakes it: the next path is laid, and its sound runs the context again.
    await playPaths(page, paths.slice(1, 2), (p) => dragTouch(page, cdp, p));
    await until(page, 'the audio running again', () => Module.SDL2.audioContext.state === 'running');
    // The level is finished, so that the next run of this profile starts a clean board.
    await playPaths(page, paths.slice(2), (p) => dragTouch(page, cdp, p));
    await until(page, 'the level finished', (g) => {
      const m = /gameTimes=(\d+)/.exec(window.tdStoreFile());
      return m && Number(m[1]) > g;
    }, games);
    await page.evaluate(() => Module.tdWhenSaved());
    assert.deepEqual(page.errors, []);
  } finally {
    await ctx.close();
  }
});

// The text of the page's notice once it shows.
const noticeText = (page, what) => until(page, what, () => {
  const n = document.getElementById('notice');
  return n.classList.contains('shown') ? n.textContent : null;
});

const SAFE_TOP = 47;

async function insetPage(view, colorScheme, tag) {
  const ctx = await launchProfile(profile(), { ...view, colorScheme, reducedMotion: colorScheme === 'dark' ? 'reduce' : 'no-preference' });
  const page = await open(ctx);
  const cdp = await ctx.newCDPSession(page);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: SAFE_TOP, bottom: 34 } });
  await waitBoard(page, 0);
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(shots, `${tag}.png`) });
  return { ctx, page, cdp };
}

test('the system theme and motion on a first run, followed live; theme colours; the safe area; zoom; landscape', { timeout: TIMEOUT }, async () => {
  // The manifest's colours for each scheme are the page's and the game's background.
  const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
  const dark = manifest.user_preferences.color_scheme.dark;
  const colours = { light: manifest.theme_color, dark: dark.theme_color };
  assert.deepEqual([manifest.background_color, dark.background_color], [colours.light, colours.dark]);
  const { ctx, page, cdp } = await insetPage(PHONE, 'dark', 'phone_dark_inset');
  // The page's colour in the top inset and the game's own background at the canvas's foot.
  const painted = async () => [await pixelAt(page, 10, 10), await pixelAt(page, 10, 844 - 34 - 10)];
  const metas = () => page.evaluate(() => [...document.querySelectorAll('meta[name="theme-color"]')].map((m) => m.content));
  try {
    let s = await page.evaluate(() => window.tdState());
    assert.equal(s.dark, true, 'a dark system gives the dark theme');
    assert.equal(s.reducedMotion, true, 'a reduced-motion system gives reduced motion');
    // As served, before the game says which theme it shows: one colour per scheme.
    const served = await page.evaluate(async () => {
      const doc = new DOMParser().parseFromString(await (await fetch('./')).text(), 'text/html');
      return Object.fromEntries([...doc.querySelectorAll('meta[name="theme-color"]')].map((m) => [m.media, m.content]));
    });
    assert.deepEqual(served, { '(prefers-color-scheme: light)': colours.light, '(prefers-color-scheme: dark)': colours.dark });
    const look = await page.evaluate(() => ({
      viewport: document.querySelector('meta[name="viewport"]').content,
      canvasTop: document.getElementById('canvas').getBoundingClientRect().top,
      canvasBottom: document.getElementById('canvas').getBoundingClientRect().bottom,
      settings: window.tdMember('SettingBtn'),
    }));
    console.log(`look: ${JSON.stringify(look)}`);
    assert.deepEqual(await metas(), [colours.dark, colours.dark]);
    assert.deepEqual(await painted(), [colours.dark, colours.dark]);
    assert.doesNotMatch(look.viewport, /user-scalable=no|maximum-scale/);
    assert.equal(look.canvasTop, SAFE_TOP, 'the canvas starts below the top inset');
    assert.equal(look.canvasBottom, 844 - 34, 'the canvas ends above the bottom inset');
    assert.ok(look.settings && look.settings.y > SAFE_TOP + 24, `the settings button sits at ${JSON.stringify(look.settings)}`);
    // Nothing is stored: a change of the system's settings is followed at once.
    await page.emulateMedia({ colorScheme: 'light', reducedMotion: 'no-preference' });
    s = await until(page, 'the light theme', () => { const t = window.tdState(); return t && !t.dark && !t.reducedMotion ? t : null; });
    await page.waitForTimeout(600);
    await page.screenshot({ path: path.join(shots, 'phone_light_inset.png') });
    assert.deepEqual(await metas(), [colours.light, colours.light]);
    assert.deepEqual(await painted(), [colours.light, colours.light]);
    // The game's own switch outranks the system: dark in a light system, and so is the page.
    await tapWhenShown(page, 'SettingBtn', (p) => tapTouch(page, cdp, p));
    await tapWhenShown(page, 'DarkBtn', (p) => tapTouch(page, cdp, p));
    await until(page, 'the dark theme by the switch', () => window.tdState().dark);
    await page.keyboard.press('Escape');
    await page.waitForTimeout(800);
    assert.deepEqual(await metas(), [colours.dark, colours.dark]);
    assert.deepEqual(await painted(), [colours.dark, colours.dark]);
    assert.deepEqual(page.errors, []);
  } finally {
    await ctx.close();
  }
  // Letterboxed: the game paints every pixel of the canvas, to its right edge.
  const wide = await insetPage({ ...PHONE, viewport: { width: 844, height: 390 } }, 'light', 'phone_landscape');
  try {
    const fit = await wide.page.evaluate(() => {
      const c = document.getElementById('canvas');
      return { canvas: [c.width, c.height], game: window.tdState().screen, right: c.getBoundingClientRect().right };
    });
    assert.deepEqual(fit.canvas, fit.game, 'the canvas is larger than what the game draws');
    assert.equal(await pixelAt(wide.page, Math.floor(fit.right) - 1, 200), colours.light, 'the column\'s right edge');
  } finally {
    await wide.ctx.close();
  }
});

test('vibration: a clashing placement vibrates through navigator.vibrate while the switch is on, never when it is off or the browser has none', { timeout: TIMEOUT }, async () => {
  const ctx = await launchProfile(profile(), PHONE);
  try {
    // Every call the page makes, passed on to the browser's own.
    await ctx.addInitScript(() => {
      window.tdVibrations = [];
      const real = Navigator.prototype.vibrate;
      if (real) Navigator.prototype.vibrate = function (p) { window.tdVibrations.push(p); return real.call(this, p); };
    });
    const golden = fs.readFileSync(new URL('../../tests/content/golden/daily_boards.jsonl', import.meta.url), 'utf8');
    const code = JSON.parse(golden.split('\n')[0]).code;
    const page = await open(ctx, `?board=${code}`);
    assert.equal(await page.evaluate(() => typeof navigator.vibrate), 'function', 'this Chromium has no navigator.vibrate');
    const cdp = await ctx.newCDPSession(page);
    const st = await until(page, 'the coded board, playable', (c) => {
      const s = window.tdState();
      return Module.UTF8ToString(Module._td_playing_code()) === c && s.board && s.board.cells && s.isGameEnable ? s : null;
    }, code);
    const clash = conflictingPath(st.board);
    assert.ok(clash, 'no clashing path on the board');
    const vibrations = () => page.evaluate(() => window.tdVibrations.slice());
    // Lays the clashing path, then takes it back.
    const clashOnce = async () => {
      await playPaths(page, [clash], (p) => dragTouch(page, cdp, p));
      await page.waitForTimeout(300);
      await page.keyboard.press('Control+z');
      for (const start = Date.now(); await pathLaid(page, clash);) {
        assert.ok(Date.now() - start < 10000, 'the clashing path was never taken back');
        await page.waitForTimeout(100);
      }
    };
    await clashOnce();
    assert.deepEqual(await vibrations(), [40], 'the switch is on by default');
    // A browser without vibration: nothing is called and nothing fails.
    await page.evaluate(() => { window.tdSavedVibrate = Navigator.prototype.vibrate; delete Navigator.prototype.vibrate; });
    await clashOnce();
    await page.evaluate(() => { Navigator.prototype.vibrate = window.tdSavedVibrate; });
    // Switched off: no call.
    await tapWhenShown(page, 'SettingBtn', (p) => tapTouch(page, cdp, p));
    await tapWhenShown(page, 'VibrateBtn', (p) => tapTouch(page, cdp, p));
    await until(page, 'the vibration switch stored off', () => /isVibrateOn=0/.test(window.tdStoreFile()));
    // The panel shuts while the drag below is tried again until the board takes it.
    await page.keyboard.press('Escape');
    await clashOnce();
    assert.deepEqual(await vibrations(), [40], 'vibrated with the switch off, or without a vibration API');
    assert.deepEqual(page.errors, []);
  } finally {
    await ctx.close();
  }
});

test('refused or full storage: the game plays, keeps the session\'s progress, and says so once', { timeout: TIMEOUT }, async () => {
  // Refused: a browser that will not open IndexedDB (private windows, blocked site data).
  let ctx = await launchProfile(profile(), PHONE);
  try {
    await ctx.addInitScript(() => {
      IDBFactory.prototype.open = function () { throw new DOMException('The user denied permission.', 'SecurityError'); };
    });
    const page = await open(ctx);
    await waitBoard(page, 0);
    const seen = await noticeText(page, 'the storage notice');
    assert.match(seen, /not keeping saved games/);
    assert.equal(await page.evaluate(() => Module.tdSync.storage), 'refused');
    assert.match(await page.evaluate(() => window.tdStoreFile()), /=/, 'the session keeps its progress in memory');
    await page.screenshot({ path: path.join(shots, 'phone_storage_refused.png') });
  } finally {
    await ctx.close();
  }
  // Full: the browser refuses the write for want of space once the game runs.
  ctx = await launchProfile(profile(), PHONE);
  try {
    const page = await open(ctx);
    await waitBoard(page, 0);
    await page.evaluate(() => Module.tdWhenSaved());
    await page.evaluate(() => {
      IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
    });
    await page.evaluate(() => Module.tdStoreWritten());
    const text = await noticeText(page, 'the storage-full notice');
    const sync = await page.evaluate(() => Module.tdSync);
    console.log(`storage full: ${JSON.stringify({ ...sync, ms: sync.ms.length })}; notice "${text}"`);
    assert.match(text, /storage is full/);
    assert.equal(sync.failed, 1);
    // Once a session: a second failing write shows nothing new.
    await page.evaluate(() => { document.getElementById('notice').classList.remove('shown'); Module.tdStoreWritten(); });
    assert.equal(await page.evaluate(() => Module.tdSync.failed), 2);
    assert.equal(await page.evaluate(() => document.getElementById('notice').classList.contains('shown')), false);
  } finally {
    await ctx.close();
  }
});

test('a second tab on the same profile waits for the first, then starts with its progress', { timeout: TIMEOUT }, async () => {
  const ctx = await launchProfile(profile(), PHONE);
  try {
    const first = await open(ctx);
    await waitBoard(first, 0);
    // A switch stored in the first tab, for the second to find.
    await tapWhenShown(first, 'SettingBtn', (p) => tapMouse(first, p));
    await tapWhenShown(first, 'DarkBtn', (p) => tapMouse(first, p));
    await until(first, 'the dark switch stored', () => /isDarkOn=1/.test(window.tdStoreFile()));
    await first.evaluate(() => Module.tdWhenSaved());
    await installHelpers(ctx);
    const second = await ctx.newPage();
    await second.goto(server.url, { waitUntil: 'load' });
    const said = await until(second, 'the second tab\'s message', () => /another tab/.test(document.getElementById('message').textContent) && document.getElementById('message').textContent);
    await second.screenshot({ path: path.join(shots, 'phone_second_tab.png') });
    await second.waitForTimeout(1500);
    assert.equal(await second.evaluate(() => window.tdFirstFrameMs || 0), 0, 'the second tab started beside the first');
    console.log(`second tab: "${said}"`);
    const stored = await first.evaluate(() => window.tdStoreFile());
    await first.close();
    await until(second, 'the second tab\'s first frame', () => window.tdFirstFrameMs > 0 && window.tdState());
    assert.match(stored, /isDarkOn=1/);
    assert.match(await second.evaluate(() => window.tdStoreFile()), /isDarkOn=1/, 'the second tab reads what the first saved');
  } finally {
    await ctx.close();
  }
});

test('a finish is kept however soon after it the page or the browser goes', { timeout: 600000 }, async () => {
  assert.ok(phoneProfile, 'needs the phone run before it');
  // [how, ms after the finish's write]: the page itself leaves (an orderly unload started
  // from the page, in the very task of the write when 0), the test closes the page, the
  // page's process is killed, the browser is closed.
  const moments = [['leave', 0], ['leave', 1], ['leave', 5], ['leave', 15], ['page', 0], ['crash', 0],
    ['browser', 0], ['browser', 3]];
  const times = [];
  for (const [how, delay] of moments) {
    let ctx = await launchProfile(phoneProfile, PHONE);
    let before;
    try {
      const page = await open(ctx);
      const cdp = await ctx.newCDPSession(page);
      before = await storeNow(page);
      await page.evaluate(([g, leave]) => {
        window.tdFinished = new Promise((resolve) => {
          const written = Module.tdStoreWritten;
          Module.tdStoreWritten = function () {
            written();
            const m = /gameTimes=(\d+)/.exec(window.tdStoreFile());
            if (!m || Number(m[1]) <= g) return;
            resolve(true);
            const go = () => location.replace('about:blank');
            if (leave === 0) go();
            else if (leave > 0) setTimeout(go, leave);
          };
        });
      }, [before.gameTimes, how === 'leave' ? delay : -1]);
      await tapWhenShown(page, 'FContinueBtn', (p) => tapTouch(page, cdp, p));
      const board = await waitBoard(page, -1);
      try {
        await playPaths(page, solve(board.board), (p) => dragTouch(page, cdp, p));
      } catch (e) {
        // Leaving, the page may go while the last drag is still being checked.
        const left = how === 'leave' && await page.waitForURL('about:blank', { timeout: 5000 }).then(() => true, () => false);
        if (!left) {
          await page.screenshot({ path: path.join(shots, `finish_${how}_${delay}_failed.png`) }).catch(() => {});
          throw e;
        }
      }
      if (how === 'leave') {
        await page.waitForURL('about:blank');
      } else {
        await page.evaluate(() => window.tdFinished);
        if (delay) await new Promise((r) => setTimeout(r, delay));
        if (how === 'page') await page.close();
        else if (how === 'crash') cdp.send('Page.crash').catch(() => {});
        else await ctx.close();
      }
      times.push(`${how}+${delay}ms`);
    } finally {
      await ctx.close().catch(() => {});
    }
    ctx = await launchProfile(phoneProfile, PHONE);
    try {
      const page = await open(ctx);
      const again = await storeNow(page);
      assert.equal(again.gameTimes, before.gameTimes + 1, `the finish was lost (${how} ${delay} ms after it)`);
    } finally {
      await ctx.close();
    }
  }
  console.log(`finish kept at every moment: ${times.join(', ')}`);
});

test('the offline copy: a first visit transfers each file once; a deploy only what changed; a failed one leaves nothing; the update waits for the player', { timeout: TIMEOUT }, async () => {
  const deploy = (change, after) => {
    change();
    execFileSync(path.join(repo, 'scripts', 'web-site'), [site]);
    if (after) after();
  };
  const bodies = (from) => server.sent.slice(from).filter((r) => r.status === 200).map((r) => r.path);
  const bytes = (from) => server.sent.slice(from).reduce((a, r) => a + r.bytes, 0);

  // A first visit: the page's download, then the offline copy made from the browser's cache.
  let mark = server.sent.length;
  let ctx = await launchProfile(profile(), PHONE);
  try {
    const page = await open(ctx);
    await until(page, 'the offline copy in charge', async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return Boolean(reg && reg.active && reg.active.state === 'activated' && navigator.serviceWorker.controller);
    });
    const got = bodies(mark);
    const twice = got.filter((p, i) => got.indexOf(p) !== i);
    console.log(`transfer: first visit ${bytes(mark)} B gzipped (${server.sent.length - mark} responses: ${got.join(' ')}); budget 1000000 B`);
    assert.deepEqual(twice, [], 'files downloaded twice on a first visit');
    assert.ok(bytes(mark) <= 1000000, `a first visit transfers ${bytes(mark)} B`);
  } finally {
    await ctx.close();
  }

  // A deploy of one changed file, seen by a returning player on the first screen.
  ctx = await launchProfile(phoneProfile, PHONE);
  try {
    const page = await open(ctx);
    await until(page, 'the first screen', () => window.tdMember('FContinueBtn'));
    const progress = await storeNow(page);
    mark = server.sent.length;
    const index = path.join(site, 'index.html');
    const mark2 = (n) => fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', `<!-- deploy ${n} -->\n</body>`));
    deploy(() => mark2(2));
    await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
    await until(page, 'the new build waiting', async () => Boolean((await navigator.serviceWorker.getRegistration()).waiting));
    console.log(`transfer: a deploy of index.html: ${bytes(mark)} B (${bodies(mark).join(' ')})`);
    assert.deepEqual(bodies(mark).sort(), ['/', '/sw.js'], 'a deploy of the page fetched more than the page');
    const text = await noticeText(page, 'the update notice');
    assert.equal(text, 'A new version is ready \u2014 restart');
    await page.waitForTimeout(400);
    await page.screenshot({ path: path.join(shots, 'phone_update_notice.png') });
    // Never over a level being played: it steps aside on the board and comes back after.
    const cdp = await ctx.newCDPSession(page);
    const shown = () => document.getElementById('notice').classList.contains('shown');
    await tapWhenShown(page, 'FContinueBtn', (p) => tapTouch(page, cdp, p));
    await waitBoard(page, -1);
    await until(page, 'the notice aside during the level', (f) => !new Function(`return (${f})()`)(), shown.toString());
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(shown), false, 'the update notice over a level');
    await page.keyboard.press('Escape');
    await until(page, 'the notice back after the level', shown);
    // Taken on the player's word: the page restarts on the new build with the progress.
    await page.click('#notice');
    await until(page, 'the new build', () => document.body.innerHTML.includes('deploy 2') && window.tdFirstFrameMs > 0 && window.tdState());
    // All of it but "isLogEnable", which every start sets again.
    const { isLogEnable: a, ...kept } = await storeNow(page);
    const { isLogEnable: b, ...had } = progress;
    assert.deepEqual(kept, had);

    // A failed deploy: a changed file caught half-copied (its contents are not the
    // build's), the rest fine.
    const js = path.join(site, 'tessadot.js');
    const good = fs.readFileSync(js);
    deploy(() => { mark2(3); fs.appendFileSync(js, '\n// deploy 3\n'); },
      () => fs.writeFileSync(js, good.subarray(0, good.length >> 1)));
    try {
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update().catch(() => {}));
      await until(page, 'the failed install over', async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        return !reg.installing && !reg.waiting;
      });
      const keys = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('tessadot-')));
      assert.equal(keys.length, 1, `caches after a failed deploy: ${keys}`);
    } finally {
      fs.writeFileSync(js, good);
    }
  } finally {
    await ctx.close();
  }
});
