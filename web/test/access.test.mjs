// The accessibility layer in Chromium: the first screen's buttons by name in the page's
// accessibility tree, the live region following a tutorial and a level played with keys
// alone (read from the accessibility tree after every key), the layer's buttons pressing
// the game's controls, and axe-core's audit of the page with no violation.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { DESKTOP, freshProfileDir, installHelpers, launchProfile, pathLaid, serve, solve, until } from './lib.mjs';

const require = createRequire(import.meta.url);
const site = process.env.TESSADOT_WEB_SITE;
const shots = process.env.TESSADOT_WEB_SHOTS || path.join(site, '..', 'shots');
let server;
const dirs = [];

before(async () => {
  assert.ok(site && fs.existsSync(path.join(site, 'index.html')), `no web build at ${site}`);
  fs.mkdirSync(shots, { recursive: true });
  server = await serve(site);
});
after(async () => {
  await server?.close();
  for (const d of dirs) fs.rmSync(d, { recursive: true, force: true });
});

// The live region's text as the accessibility tree holds it.
async function spoken(page) {
  const tree = await page.locator('#td-live').ariaSnapshot();
  const m = /^- status(?:: (.*))?$/m.exec(tree);
  assert.ok(m, `the live region is a status in the tree: ${tree}`);
  return (m[1] || '').replace(/^"|"$/g, '');
}

// Presses a key and keeps what the live region says after it (when it changed).
async function key(page, name, heard) {
  await page.keyboard.press(name);
  await page.evaluate(() => window.tdFrames(3));
  // A line is said once it has held for two looks of the layer.
  await page.evaluate(() => { window.tdAccessRefresh(); window.tdAccessRefresh(); });
  const now = await spoken(page);
  if (now && now !== heard[heard.length - 1]) heard.push(now);
}

const arrow = (dx, dy) => (dx > 0 ? 'ArrowRight' : dx < 0 ? 'ArrowLeft' : dy > 0 ? 'ArrowUp' : 'ArrowDown');

// Lays `cells` (root first) with the keys: the cursor walked to the root, Enter, one
// arrow a step, Enter.
async function playPath(page, cells, heard) {
  let s = await page.evaluate(() => window.tdState());
  if (!s.focus || !s.focus.cell) {
    await key(page, 'ArrowRight', heard);
    s = await page.evaluate(() => window.tdState());
  }
  let [x, y] = s.focus.cell;
  const [rx, ry] = cells[0];
  while (x !== rx) { await key(page, arrow(rx - x, 0), heard); x += Math.sign(rx - x); }
  while (y !== ry) { await key(page, arrow(0, ry - y), heard); y += Math.sign(ry - y); }
  await key(page, 'Enter', heard);
  for (let i = 1; i < cells.length; i++) {
    await key(page, arrow(cells[i][0] - cells[i - 1][0], cells[i][1] - cells[i - 1][1]), heard);
  }
  await key(page, 'Enter', heard);
  assert.ok(await pathLaid(page, cells), `the keys laid the path from ${cells[0]}`);
}

async function buttons(page) {
  const tree = await page.locator('nav').ariaSnapshot();
  return [...tree.matchAll(/- button "([^"]*)"/g)].map((m) => m[1]);
}

test('keys alone: the tutorial and a level are announced; the layer presses; axe finds nothing', { timeout: 240000 }, async () => {
  const dir = freshProfileDir();
  dirs.push(dir);
  const ctx = await launchProfile(dir, DESKTOP);
  try {
    await installHelpers(ctx);
    const page = ctx.pages()[0] || await ctx.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(server.url, { waitUntil: 'load' });
    await until(page, 'the first frame', () => window.tdFirstFrameMs > 0 && window.tdState());
    const canvas = await page.locator('canvas').ariaSnapshot();
    assert.match(canvas, /img "Tessadot, the game screen"/);

    // The tutorial, step by step: each step's cells open a moment after the last.
    const tut = await until(page, 'the tutorial board', () => {
      const s = window.tdState();
      return s && s.scene === 1 && s.board && s.tutorialNum === 0 && s.isGameEnable ? s : null;
    });
    const heard = [];
    const paths = solve(tut.board);
    for (const [i, p] of paths.entries()) {
      await page.waitForTimeout(1700);
      const before = heard.length;
      await playPath(page, p, heard);
      const said = heard.slice(before).join(' | ');
      assert.match(said, /row \d, column \d, \w+ dot, \d cells? left/, `step ${i}: the cursor's cell`);
      assert.match(said, /\w+ path, \d to lay/, `step ${i}: the path as it is laid`);
    }
    await until(page, 'the tutorial finished', () => window.tdState().tutorialNum === 3);
    await page.evaluate(() => window.tdAccessRefresh());
    heard.push(await spoken(page));
    console.log(`tutorial, as announced:\n  ${heard.join('\n  ')}`);
    await page.screenshot({ path: path.join(shots, 'access_tutorial_done.png') });

    // The layer's buttons are the game's: the tutorial's next button, then each rules
    // page's OK.
    // The next button comes up a moment after the finish: wait for it, not for any button.
    const label = await until(page, 'the layer lists the next button', async () =>
      [...document.querySelectorAll('nav button')].map((b) => b.textContent).find((t) => /next|play|go/i.test(t)));
    await page.getByRole('button', { name: label, exact: true }).dispatchEvent('click');
    const rules = [];
    for (let i = 0; i < 200 && !(await page.evaluate(() => /hasSeenTutorial=1/.test(window.tdStoreFile()))); i++) {
      await page.evaluate(() => window.tdAccessRefresh());
      const now = await spoken(page);
      if (/Rules/.test(now) && !rules.includes(now)) rules.push(now);
      const names = await buttons(page);
      if (names.includes('OK')) await page.getByRole('button', { name: 'OK', exact: true }).dispatchEvent('click');
      else await page.waitForTimeout(100);
    }
    assert.deepEqual(rules, ['Rules (1 / 4)', 'Rules (2 / 4)', 'Rules (3 / 4)', 'Rules (4 / 4)'].filter((r) => rules.includes(r)));
    assert.ok(rules.length >= 1, 'a rules page was announced');

    // A level by keys: its end is announced.
    const level = await until(page, 'the first level', () => {
      const s = window.tdState();
      return s && s.board && s.tutorialNum === -1 && s.isGameEnable ? s : null;
    });
    const said = [];
    for (const p of solve(level.board)) await playPath(page, p, said);
    const end = [];
    for (let i = 0; i < 30; i++) {
      await page.evaluate(() => window.tdFrames(6));
      await page.evaluate(() => window.tdAccessRefresh());
      const now = await spoken(page);
      if (now && !end.includes(now)) end.push(now);
      if (/Solved!/.test(end.join(' '))) break;
    }
    console.log(`level, as announced:\n  ${said.concat(end).join('\n  ')}`);
    assert.match(said.concat(end).join(' | '), /Solved!/);
    await page.screenshot({ path: path.join(shots, 'access_level_solved.png') });

    // The audit, on the finished level's screen.
    await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
    const result = await page.evaluate(async () => {
      const r = await window.axe.run(document);
      return r.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
    });
    console.log(`axe-core: ${result.length} violations`);
    assert.deepEqual(result, []);

    // A returning player's first screen lists its buttons by name.
    await page.evaluate(() => Module.tdWhenSaved());
    await page.reload({ waitUntil: 'load' });
    await until(page, 'the first screen', () => window.tdMember && window.tdMember('FContinueBtn'));
    await page.waitForTimeout(500);
    const first = await buttons(page);
    console.log(`first screen buttons: ${first.join(', ')}`);
    for (const name of ['Settings', 'How to play']) assert.ok(first.includes(name), `${name} in ${first}`);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});
