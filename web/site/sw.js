// The offline copy of the game. scripts/web-build fills in the build's fingerprint and
// each file with the hash of its contents. Each build gets a cache of its own, filled
// completely before the build takes over, so a page is always served one build's files,
// never a mix. A file whose hash an earlier build's cache already holds is copied from
// there; any other is revalidated with the server (the page's own download of it is
// reused when it is current) and checked against its hash, so an old copy of one file
// cannot slip into the new build. A failed install leaves no cache behind.
'use strict';
const VERSION = '__VERSION__';
const CACHE = 'tessadot-' + VERSION;
const HASHES = '__hashes__';  // the cache's own record of what each of its files holds
const FILES = {
__FILES__
};

async function sha256(buffer) {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The response of an earlier build's cache that holds `hash` for `file`, if any.
async function earlierCopy(file, hash) {
  for (const key of await caches.keys()) {
    if (!key.startsWith('tessadot-') || key === CACHE) continue;
    const cache = await caches.open(key);
    const record = await cache.match(HASHES);
    if (!record) continue;
    const hashes = await record.json().catch(() => ({}));
    if (hashes[file] !== hash) continue;
    const hit = await cache.match(file);
    if (hit) return hit;
  }
  return null;
}

async function fill() {
  const cache = await caches.open(CACHE);
  await Promise.all(Object.entries(FILES).map(async ([file, hash]) => {
    let res = await earlierCopy(file, hash);
    if (!res) {
      res = await fetch(new Request(file, { cache: 'no-cache' }));
      if (!res.ok) throw new Error(`${file}: HTTP ${res.status}`);
      const body = await res.clone().arrayBuffer();
      if ((await sha256(body)) !== hash) throw new Error(`${file}: not this build's copy`);
    }
    await cache.put(file, res);
  }));
  await cache.put(HASHES, new Response(JSON.stringify(FILES), {
    headers: { 'Content-Type': 'application/json' },
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fill().catch(async (e) => {
    await caches.delete(CACHE);
    throw e;
  }));
});

// The page asks for the waiting build to take over: on the player's word, or at a start.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith('tessadot-') && key !== CACHE) await caches.delete(key);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  const url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page is kept under "./"; the same page asked for by its file name is that one.
    const page = url.pathname.endsWith('/index.html') ? new URL('./', url).href : req;
    const hit = await cache.match(page, { ignoreSearch: true });
    if (hit) return hit;
    return fetch(req);
  })());
});
