// The site's service worker (site.mjs fills in the version and the files):
// on its first visit the site's files go into a cache of this version, and
// from then on every request is answered from it, so that a game once
// opened plays with no network. A new build of the site is a new worker:
// it fills a cache of its own, takes over at once and removes the older
// caches. The programs' names carry their contents' hashes, so a page that
// is still running keeps loading its own .js with its own .wasm.
const VERSION = '@HALVOK_VERSION@';
const FILES = @HALVOK_FILES@;
const CACHE = 'halvok-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
                      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('halvok-') && k !== CACHE)
                                                      .map((k) => caches.delete(k))))
                      .then(() => self.clients.claim()));
});

// The cache first; what it lacks (the capture pages, say) from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(CACHE)
                        .then((cache) => cache.match(event.request, {ignoreSearch: true}))
                        .then((hit) => hit || fetch(event.request)));
});
