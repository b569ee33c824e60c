// sw.js: the game's service worker: after the first visit the page and its files come from the
// cache, so the game plays offline. The build fills in the version and every file's content hash.
//
// A version is installed whole or not at all: each file must match its hash, whatever the host or
// the browser's HTTP cache gave, or the install fails and the version in use stays; the browser
// tries again at a later visit. The cache's name carries the site's folder, so two copies of the
// site on one host keep their own.
const kVersion = '@VERSION@';
const kFiles = {
@FILES@
};
const kScope = new URL(self.registration.scope).pathname;
const kPrefix = 'pimbolo ' + kScope + ' ';
const kCache = kPrefix + kVersion;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// The file's body as this version has it. The HTTP cache is asked first (on a first visit the page
// has just fetched every file, so nothing comes twice), then the host itself past that cache.
async function fetchChecked(file, hash) {
    for (const mode of ['force-cache', 'reload']) {
        let response;
        try {
            response = await fetch(new Request(file, {cache: mode}));
        } catch {
            continue;
        }
        if (!response.ok) continue;
        const body = await response.arrayBuffer();
        if (hex(await crypto.subtle.digest('SHA-256', body)).slice(0, hash.length) !== hash) continue;
        return new Response(body, {headers: {'Content-Type': response.headers.get('Content-Type') || ''}});
    }
    throw new Error(`${file}: the host does not give this version's file`);
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const checked = await Promise.all(Object.entries(kFiles).map(async ([file, hash]) => [file, await fetchChecked(file, hash)]));
        await caches.delete(kCache);  // what an install cut short may have left
        const cache = await caches.open(kCache);
        for (const [file, response] of checked) {
            await cache.put(file, response.clone());
            if (file === './') await cache.put('./index.html', response);  // the page under both its addresses
        }
        await self.skipWaiting();
    })());
});

self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET') return;
    event.respondWith((async () => {
        const hit = await caches.match(event.request, {cacheName: kCache, ignoreSearch: event.request.mode === 'navigate'});
        return hit || fetch(event.request);
    })());
});
