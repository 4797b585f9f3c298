// The offline copy of the game. scripts/web-build fills in the build's fingerprint and
// its file list. Each build gets a cache of its own, filled completely before the build
// takes over, so a page is always served one build's files, never a mix; the previous
// build's cache is dropped once no page uses it any more.
'use strict';
const VERSION = '__VERSION__';
const CACHE = 'tessadot-' + VERSION;
const FILES = [
__FILES__
];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the HTTP cache: an old copy of one file must not slip into the new build.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })));
  })());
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
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(req, { ignoreSearch: true });
    if (hit) return hit;
    return fetch(req);
  })());
});
