// Helpers of the browser tests: a static server on 127.0.0.1, Debian's Chromium started by
// playwright-core, the game's state read through the page, a small solver for the boards
// the tests play, and gestures by mouse or by touch.
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8',
};

// Serves `root` on 127.0.0.1 at a free port as a plain static server would: gzip where
// the browser takes it, an ETag on every file and 304 for a current copy, "no-cache" so
// the browser revalidates. Counts what it sends: `sent` holds one { path, status, bytes }
// per response, bytes as they went on the wire. Resolves to { url, sent, bytesSent(),
// close() }.
export function serve(root) {
  const packed = new Map();  // file -> { mtimeMs, etag, raw, gz }
  const sent = [];
  const load = (file) => {
    const { mtimeMs } = fs.statSync(file);
    let p = packed.get(file);
    if (!p || p.mtimeMs !== mtimeMs) {
      const raw = fs.readFileSync(file);
      p = { mtimeMs, raw, gz: zlib.gzipSync(raw, { level: 9 }),
        etag: `"${crypto.createHash('sha256').update(raw).digest('hex').slice(0, 20)}"` };
      packed.set(file, p);
    }
    return p;
  };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let rel = decodeURIComponent(url.pathname);
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(root, path.normalize(rel).replace(/^(\.\.[/\\])+/, ''));
    const note = (status, bytes) => sent.push({ path: url.pathname, status, bytes });
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end('not found');
      note(404, 9);
      return;
    }
    const p = load(file);
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache', ETag: p.etag, Vary: 'Accept-Encoding',
    };
    if (req.headers['if-none-match'] === p.etag) {
      res.writeHead(304, headers).end();
      note(304, 0);
      return;
    }
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && path.extname(file) !== '.png';
    const body = gzip ? p.gz : p.raw;
    if (gzip) headers['Content-Encoding'] = 'gzip';
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers).end(body);
    note(200, body.length);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: `http://127.0.0.1:${port}/`,
        sent,
        bytesSent: () => sent.reduce((a, r) => a + r.bytes, 0),
        close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(r); }),
      });
    });
  });
}

// The Chromium on PATH (or TESSADOT_CHROMIUM); never a browser that a tool downloaded.
export function chromiumPath() {
  if (process.env.TESSADOT_CHROMIUM) return process.env.TESSADOT_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (Debian: apt-get install chromium)');
}

const FLAGS = [
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];
function flags() {
  // Chromium refuses to start as root with its sandbox; users are never root.
  return process.getuid?.() === 0 ? [...FLAGS, '--no-sandbox'] : FLAGS;
}

// A browser with a fresh profile folder that survives close(), so that a second launch
// on the same folder sees what the first one saved. `view` is a context option set.
export async function launchProfile(userDataDir, view) {
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath(),
    headless: true,
    args: flags(),
    ...view,
  });
}

// How busy the cores this process may run on were over `ms`, from /proc/stat: the busiest
// one's share of its time (0 to 1), whatever the machine's other cores do. Null without
// /proc.
export async function busiestCore(ms = 1000) {
  let allowed;
  const read = () => Object.fromEntries(fs.readFileSync('/proc/stat', 'utf8').split('\n')
    .filter((l) => /^cpu\d+ /.test(l)).map((l) => {
      const [name, ...f] = l.trim().split(/\s+/);
      const [user, nice, system, idle, iowait, irq, softirq, steal] = f.map(Number);
      const busy = user + nice + system + irq + softirq + (steal || 0);
      return [Number(name.slice(3)), { busy, total: busy + idle + iowait }];
    }));
  let a;
  try {
    const list = /Cpus_allowed_list:\s*(\S+)/.exec(fs.readFileSync('/proc/self/status', 'utf8'))[1];
    allowed = list.split(',').flatMap((r) => {
      const [lo, hi = lo] = r.split('-').map(Number);
      return Array.from({ length: hi - lo + 1 }, (_, i) => lo + i);
    });
    a = read();
  } catch {
    return null;
  }
  await new Promise((r) => setTimeout(r, ms));
  const b = read();
  return Math.max(...allowed.filter((n) => a[n] && b[n])
    .map((n) => (b[n].busy - a[n].busy) / Math.max(1, b[n].total - a[n].total)));
}

export function freshProfileDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tessadot-web-'));
}

export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
export const DESKTOP = { viewport: { width: 1280, height: 800 }, deviceScaleFactor: 1 };

// Polls `fn` in the page until it returns something truthy.
export async function until(page, what, fn, arg, timeoutMs = 30000) {
  const start = Date.now();
  let last;
  for (;;) {
    last = await page.evaluate(fn, arg).catch((e) => ({ error: String(e) }));
    if (last && !last.error) return last;
    if (Date.now() - start > timeoutMs) {
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what} (last: ${JSON.stringify(last)})`);
    }
    await page.waitForTimeout(100);
  }
}

export async function state(page) {
  return page.evaluate(() => (window.Module && Module._td_state_json)
    ? JSON.parse(UTF8ToStringSafe(Module._td_state_json())) : null);
}

// Page-side helpers, installed before the page's own scripts.
export async function installHelpers(ctx) {
  await ctx.addInitScript(() => {
    window.UTF8ToStringSafe = (p) => Module.UTF8ToString(p);
    window.tdState = () => (window.Module && Module.calledRun && Module._td_state_json)
      ? JSON.parse(Module.UTF8ToString(Module._td_state_json())) : null;
    window.tdFrames = (n) => new Promise((resolve) => {
      const step = () => (n-- <= 0 ? resolve(true) : requestAnimationFrame(step));
      requestAnimationFrame(step);
    });
    // Drawable pixels to CSS pixels of the page.
    window.tdToCss = (px, py) => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { x: r.left + (px * r.width) / c.width, y: r.top + (py * r.height) / c.height };
    };
    window.tdCell = (x, y) => {
      const px = Module._td_cell_x(x, y), py = Module._td_cell_y(x, y);
      return px < 0 ? null : window.tdToCss(px, py);
    };
    window.tdMember = (name) => {
      const len = Module.lengthBytesUTF8(name) + 1;
      const p = Module._malloc(len);
      Module.stringToUTF8(name, p, len);
      const px = Module._td_member_x(p), py = Module._td_member_y(p);
      Module._free(p);
      return px < 0 ? null : window.tdToCss(px, py);
    };
    window.tdStoreFile = () => {
      try { return Module.FS.readFile('/data/progress.txt', { encoding: 'utf8' }); } catch { return ''; }
    };
  });
}

export function parseStore(text) {
  const out = {};
  for (const line of text.split('\n')) {
    const m = /^([A-Za-z0-9_.-]+)=(-?\d+)$/.exec(line.trim());
    if (m) out[m[1]] = Number(m[2]);
  }
  return out;
}

// Paths that solve `board` (the game's board dump): one per root, roots in index order
// (row from the bottom, then column), each a list of [x, y] from the root on. A root of
// count N fills exactly N cells by side steps through free cells; every playable cell is
// covered; two side-adjacent cells of one colour must follow each other on one path.
export function solve(board) {
  const W = board.width, H = board.height;
  const cell = new Map(board.cells.map((c) => [c.y * W + c.x, c]));
  const owner = new Array(W * H).fill(-1);   // path index of each cell
  const order = new Array(W * H).fill(-1);   // position on its path
  const colour = new Array(W * H).fill(0);
  const playable = [];
  for (const c of board.cells) if (c.color !== 9) playable.push(c.y * W + c.x);
  const roots = board.cells.filter((c) => c.root).sort((a, b) => (a.y * W + a.x) - (b.y * W + b.x));
  const paths = roots.map(() => []);
  const nbrs = (i) => {
    const x = i % W, y = Math.floor(i / W), out = [];
    if (y + 1 < H) out.push(i + W);
    if (y > 0) out.push(i - W);
    if (x > 0) out.push(i - 1);
    if (x + 1 < W) out.push(i + 1);
    return out.filter((j) => cell.has(j) && cell.get(j).color !== 9);
  };
  const conflictFree = (i) => nbrs(i).every((j) => owner[j] < 0 || colour[j] !== colour[i] ||
    (owner[j] === owner[i] && Math.abs(order[j] - order[i]) === 1));
  for (const [k, r] of roots.entries()) {
    const i = r.y * W + r.x;
    owner[i] = k; order[i] = 0; colour[i] = r.color;
  }
  const free = (j) => owner[j] < 0 && !cell.get(j).root;
  function extend(k, head, left) {
    if (left === 0) return place(k + 1);
    for (const j of nbrs(head)) {
      if (!free(j)) continue;
      owner[j] = k; order[j] = order[head] + 1; colour[j] = roots[k].color;
      paths[k].push(j);
      if (conflictFree(j) && extend(k, j, left - 1)) return true;
      paths[k].pop();
      owner[j] = -1; order[j] = -1; colour[j] = 0;
    }
    return false;
  }
  function place(k) {
    if (k === roots.length) return playable.every((i) => owner[i] >= 0) && playable.every(conflictFree);
    const i = roots[k].y * W + roots[k].x;
    paths[k] = [i];
    return extend(k, i, roots[k].num - 1);
  }
  if (!place(0)) throw new Error('no solution found for the board');
  return paths.map((p) => p.map((i) => [i % W, Math.floor(i / W)]));
}

// The colour of the page at CSS pixel (x, y) as "#RRGGBB", from a one-pixel screenshot: in
// a 1x1 PNG every row filter leaves the pixel's bytes as they are.
export async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, scale: 'css' });
  if (png[24] !== 8) throw new Error(`a screenshot of bit depth ${png[24]}`);
  const idat = [];
  for (let at = 8; at < png.length;) {
    const len = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') idat.push(png.subarray(at + 8, at + 8 + len));
    at += len + 12;
  }
  const px = zlib.inflateSync(Buffer.concat(idat));
  return `#${[...px.subarray(1, 4)].map((b) => b.toString(16).padStart(2, '0')).join('')}`.toUpperCase();
}

// A path the game marks invalid: one root's full count of free cells on which two cells
// of the root's colour touch out of turn (around a square, or beside another root of the
// colour). Cells [x, y] from the root on, or null where the board has none.
export function conflictingPath(board) {
  const W = board.width;
  const cell = new Map(board.cells.map((c) => [c.y * W + c.x, c]));
  const nbrs = (i) => [i + W, i - W, i % W > 0 ? i - 1 : -1, i % W < W - 1 ? i + 1 : -1]
    .filter((j) => cell.has(j) && cell.get(j).color !== 9);
  for (const r of board.cells.filter((c) => c.root)) {
    const path = [r.y * W + r.x];
    const clash = () => path.some((i, k) => nbrs(i).some((j) => {
      const at = path.indexOf(j);
      return at >= 0 ? Math.abs(at - k) > 1 : cell.get(j).root && cell.get(j).color === r.color;
    }));
    const grow = () => {
      if (path.length === r.num) return clash();
      for (const j of nbrs(path[path.length - 1])) {
        if (path.includes(j) || cell.get(j).root) continue;
        path.push(j);
        if (grow()) return true;
        path.pop();
      }
      return false;
    };
    if (grow()) return path.map((i) => [i % W, Math.floor(i / W)]);
  }
  return null;
}

// True once every cell of `path` belongs to the path's root.
export async function pathLaid(page, path) {
  const s = await page.evaluate(() => window.tdState());
  if (!s || !s.board) return false;
  const [rx, ry] = path[0];
  const byPos = new Map(s.board.cells.map((c) => [`${c.x},${c.y}`, c]));
  return path.slice(1).every(([x, y]) => {
    const c = byPos.get(`${x},${y}`);
    return c && c.master && c.master[0] === rx && c.master[1] === ry;
  });
}

async function points(page, path) {
  const out = [];
  for (const [x, y] of path) {
    const p = await page.evaluate(([cx, cy]) => window.tdCell(cx, cy), [x, y]);
    if (!p) throw new Error(`cell ${x},${y} is not on the board`);
    out.push(p);
  }
  return out;
}

// Each step of a drag in its own frames, as a finger would move.
async function frames(page, n = 2) { await page.evaluate((k) => window.tdFrames(k), n); }

export async function dragMouse(page, path) {
  const pts = await points(page, path);
  await page.mouse.move(pts[0].x, pts[0].y);
  await page.mouse.down();
  await frames(page);
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1], b = pts[i];
    for (const t of [0.5, 1]) {
      await page.mouse.move(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
      await frames(page);
    }
  }
  await page.mouse.up();
  await frames(page);
}

export async function dragTouch(page, cdp, path) {
  const pts = await points(page, path);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] : [],
  });
  await touch('touchStart', pts[0]);
  await frames(page);
  for (let i = 1; i < pts.length; i++) {
    const a = pts[i - 1], b = pts[i];
    for (const t of [0.5, 1]) {
      await touch('touchMove', { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t });
      await frames(page);
    }
  }
  await touch('touchEnd', null);
  await frames(page);
}

export async function tapMouse(page, p) {
  await page.mouse.click(p.x, p.y);
  await frames(page);
}

export async function tapTouch(page, cdp, p) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
  await frames(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await frames(page);
}
