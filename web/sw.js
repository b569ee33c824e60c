// sw.js: the game's service worker: after the first visit the page and its files come from the
// cache, so the game plays offline. The build fills in the file list and its version.
const kCache = 'pimbolo-@VERSION@';
const kFiles = [
@FILES@
];

// The first visit has just fetched every file, so the browser's own cache gives them again
// without a second download; an update asks the server again for what changed.
self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const firstVisit = (await caches.keys()).every((name) => !name.startsWith('pimbolo-'));
        const cache = await caches.open(kCache);
        await cache.addAll(kFiles.map((file) => new Request(file, {cache: firstVisit ? 'force-cache' : 'no-cache'})));
        await cache.put('./index.html', await cache.match('./'));  // the page under both its addresses
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith('pimbolo-') && name !== kCache) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET') return;
    event.respondWith((async () => {
        const cache = await caches.open(kCache);
        const hit = await cache.match(event.request, {ignoreSearch: event.request.mode === 'navigate'});
        return hit || fetch(event.request);
    })());
});
