// The page's service worker: keeps the page, its script, wasm and content under one version key
// so the game starts with no network once it has been opened, and takes a new build on the start
// after the build changed (the build writes a new key into this file, the browser sees a new
// worker, which caches the new files and drops the old cache).
const VERSION = '@VERSION@';
const CACHE = 'trapline-' + VERSION;
const FILES = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Fetched past the browser's HTTP cache, so the files are this build's.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('trapline-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

// The page's own files come from the cache of this version; anything else goes to the network.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : '';
  if (name === '') name = 'index.html';
  if (!FILES.includes(name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(name);
    if (hit) return hit;
    const response = await fetch(event.request);
    if (response.ok) await cache.put(name, response.clone());
    return response;
  })());
});
