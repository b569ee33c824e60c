// sw.js: the game's service worker: after the first visit the page and its files come from the
// cache, so the game plays offline. The build fills in the version and every file's content hash.
//
// A version is installed whole or not at all: each file must match its hash, whatever the host or
// the browser's HTTP cache gave, or the install fails and the version in use stays; the browser
// tries again at a later visit. The cache's name carries the site's folder, so two copies of the
// site on one host keep their own. Each file is kept as the host answered it, headers and all, so
// that a visit from the cache runs under the host's own security policy as the first one did.
const kVersion = '@VERSION@';
const kFiles = {
@FILES@
};
const kScope = new URL(self.registration.scope).pathname;
const kPrefix = 'pimbolo ' + kScope + ' ';
const kCache = kPrefix + kVersion;
let steppingAside = false;  // set once the host no longer has the game
// Each listed file by its full address; the page also under its own name.
const kListed = new Map(Object.entries(kFiles).map(([file, hash]) => [new URL(file, self.registration.scope).href, [file, hash]]));
kListed.set(new URL('index.html', self.registration.scope).href, ['./', kFiles['./']]);

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// The host's answer for the file as this version has it. The HTTP cache is asked first (on a first
// visit the page has just fetched every file, so nothing comes twice), then the host itself past
// that cache. The body is checked on a copy; the answer itself is what is kept.
async function fetchChecked(file, hash) {
    for (const mode of ['force-cache', 'reload']) {
        let response;
        try {
            response = await fetch(new Request(file, {cache: mode}));
        } catch {
            continue;
        }
        if (!response.ok) continue;
        const body = await response.clone().arrayBuffer();
        if (hex(await crypto.subtle.digest('SHA-256', body)).slice(0, hash.length) !== hash) continue;
        // A page that came through a redirect may not answer a navigation; the same answer, unmoved.
        if (response.redirected) {
            response = new Response(body, {status: response.status, statusText: response.statusText, headers: response.headers});
        }
        return response;
    }
    throw new Error(`${file}: the host does not give this version's file`);
}

async function keep(cache, file, response) {
    await cache.put(file, response.clone());
    if (file === './') await cache.put('./index.html', response.clone());  // the page under both its addresses
}

self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const checked = await Promise.all(Object.entries(kFiles).map(async ([file, hash]) => [file, await fetchChecked(file, hash)]));
        await caches.delete(kCache);  // what an install cut short may have left
        const cache = await caches.open(kCache);
        for (const [file, response] of checked) await keep(cache, file, response);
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

// A listed file the cache has lost (something else on the site tidied the caches away) is fetched
// again, checked against its hash and put back, so the game plays offline again after one visit.
async function heal(file, hash) {
    const response = await fetchChecked(file, hash);
    if (steppingAside) return response;
    await keep(await caches.open(kCache), file, response);
    return response;
}
async function healAll() {
    if (steppingAside) return;
    const cache = await caches.open(kCache);
    for (const [file, hash] of Object.entries(kFiles)) {
        if (!(await cache.match(file, {ignoreVary: true}))) await heal(file, hash).catch(() => {});
    }
}

// Told by a returning visit's page once it is up: a newer version is looked for, unless the host no
// longer has the game (its folder deleted or given to another page, every address gone or moved):
// then the worker unregisters, deletes its caches and tells its pages, which reload from the host
// once they are idle, and every later visit is the host's. Offline, or with the host down, nothing
// is concluded. The worker's own address is the test: anything there but a script (a page the host
// gives for every address, a redirect, a 404 or 410) means the game is gone.
const kScriptType = /^\s*(text|application)\/(x-)?(java|ecma)script\s*(;|$)/i;
async function gone() {
    const answers = await Promise.all(['sw.js', './'].map(async (file) => {
        try {
            const response = await fetch(new Request(file, {method: 'HEAD', cache: 'no-store', redirect: 'manual'}));
            if (response.status === 404 || response.status === 410) return true;
            if (file !== 'sw.js') return false;
            if (response.type === 'opaqueredirect' || (response.status >= 300 && response.status < 400)) return true;
            const type = response.headers.get('content-type');
            return response.ok && type !== null && !kScriptType.test(type);
        } catch {
            return false;
        }
    }));
    return answers.includes(true);
}
self.addEventListener('message', (event) => {
    if (event.data !== 'visited') return;
    event.waitUntil((async () => {
        if (!(await gone())) {
            await self.registration.update().catch(() => {});
            return;
        }
        // The caches first: once unregistered, the worker may be stopped at any moment. Nothing
        // is healed back into them meanwhile.
        steppingAside = true;
        for (const name of await caches.keys()) {
            if (name.startsWith(kPrefix)) await caches.delete(name);
        }
        await self.registration.unregister();
        for (const client of await self.clients.matchAll({type: 'window'})) client.postMessage('gone');
    })());
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET') return;
    // A navigation to the page with a query (a link from elsewhere) is the page itself.
    const url = new URL(request.url);
    if (request.mode === 'navigate') url.search = '';
    const listed = kListed.get(url.href);
    if (!listed) return;  // not the game's: the host answers
    const [file, hash] = listed;
    if (request.mode === 'navigate') event.waitUntil(healAll().catch(() => {}));
    event.respondWith((async () => {
        const hit = await caches.match(file, {cacheName: kCache, ignoreVary: true});
        return hit || heal(file, hash).catch(() => fetch(request));
    })());
});
