// hosting.mjs: the page on a host as players and site owners meet it: deploys of a new version
// while players come back, the server's headers, and every way the page can fail to start.
// Its suites run in page.test.mjs's browsers.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, truncateSync, writeFileSync} from 'node:fs';
import http from 'node:http';
import {gunzipSync} from 'node:zlib';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {describe} from 'node:test';
import {after, before, browserFor, facts, generated, it, openGame, root, serve, site, stage, watchingTheTicks} from './harness.mjs';
import {host, portal} from './host.mjs';

const codePoints = (text) => [...text].map((c) => 'U+' + c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0'));
const sameText = (actual, expected, what) => assert.deepEqual(codePoints(actual ?? ''), codePoints(expected), what);
const part = (role, ball = 0) => facts.parts.find((p) => p.role === role && p.ball === ball);
// Polled by time: a tab behind another draws no frames. A returning visit may install a new version
// and reload itself first, which on a loaded machine of two cores took over 10 s.
// How long a visit may take to show its version, its worker to settle: on a machine loaded many
// times over, a returning visit that installs a new version and reloads itself took over 30 s.
// Only a visit that never gets there waits it out.
const kVisit = 60000;
// What a page shows, for a wait that failed: its address, how far it loaded, its version and worker,
// and the failure notice's words if it shows one.
const pageState = (page) => page.evaluate(() => ({address: location.href, state: document.readyState, body: document.body?.className,
    fonts: document.fonts.status, build: document.querySelector('meta[name=build]')?.content ?? null,
    worker: navigator.serviceWorker?.controller?.scriptURL ?? null,
    notice: document.getElementById('failure')?.hidden === false ? document.getElementById('failure').textContent.trim() : null}))
    .catch((error) => ({unreadable: error.message}));
// The page's game up, in the page that is there by then: a wait in the page goes on in the page
// that replaces it when it reloads itself. A page that shows a notice instead fails at once, with
// the notice's words.
async function ready(page, timeout = kVisit) {
    try {
        await page.waitForFunction(() => (document.body.classList.contains('ready') && document.fonts.status === 'loaded') ||
            document.getElementById('failure')?.hidden === false, {timeout, polling: 50});
    } catch (error) {
        throw new Error(`the page never got ready in ${timeout} ms: ${JSON.stringify(await pageState(page))} (${error.message})`);
    }
    const shown = await pageState(page);
    if (shown.notice !== null) throw new Error(`the page shows a notice instead of the game: ${JSON.stringify(shown)}`);
}
// The headers of a strict host: its security policy, isolation from other sites' windows, no frames.
const strictHeaders = {'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp',
    'x-frame-options': 'DENY', 'x-content-type-options': 'nosniff'};
// Whether a script written into the page runs: a strict policy blocks it.
const inlineRuns = (page) => page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.inlineRan = true;';
    document.head.append(script);
    return window.inlineRan === true;
});
const noticeShown = (page) => page.$eval('#failure', (e) => ({hidden: e.hidden, text: e.querySelector('.message').textContent}));

// A game runs: Start pressed with the real mouse, and the timer ticks; in the page, or in a frame
// on it.
async function plays(page, frame = page.mainFrame()) {
    await frame.evaluate(watchingTheTicks);
    const box = await (await frame.$('#' + part('StartButton').name)).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await frame.waitForFunction(() => window.ticks >= 2, {timeout: 20000, polling: 50});
    return frame.$eval('#' + part('StartButton').name, (e) => e.disabled);
}

// Two builds of the site: A as built, and B with a page, scripts, a stylesheet and a module of its own
// (a comment added to each, and a custom section to the module, which leaves it valid), each
// published as the build does it: every file named by its content, and a worker listing them.
const scratch = mkdtempSync(path.join(tmpdir(), 'pimbolo-hosting-'));
function publish(staged, dir) {
    const made = spawn('python3', ['-B', path.join(root, 'web/site.py'), 'publish', staged, dir], {stdio: 'inherit'});
    return new Promise((resolve, reject) => made.once('exit', (code) => (code === 0 ? resolve(dir) : reject(new Error('site.py publish failed')))));
}
function version(name) {
    const staged = path.join(scratch, 'stage-' + name);
    cpSync(stage, staged, {recursive: true});
    const page = path.join(staged, 'index.html');
    writeFileSync(page, readFileSync(page, 'utf8').replace('<meta charset="utf-8">', `<meta charset="utf-8">\n<meta name="build" content="${name}">`));
    const tag = Buffer.from('build ' + name);
    appendFileSync(path.join(staged, 'pimbolo.wasm'), Buffer.concat([Buffer.from([0, tag.length + 1, tag.length]), tag]));
    for (const file of ['pimbolo.js', 'boot.js', 'pimbolo.css']) appendFileSync(path.join(staged, file), `\n/* build ${name} */\n`);
    return publish(staged, path.join(scratch, 'version-' + name));
}
const cacheName = (dir) => readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/kVersion\s*=\s*["']([0-9a-f.-]+)["']/)[1];
// The site's files, as a deploy copies them: the folders whole, the worker among the files.
const entries = (dir) => readdirSync(dir);
// A file of a published site by the name it has in the stage: pimbolo.wasm as pimbolo.1a2b3c4d.wasm.
const named = (dir, file) => {
    const [folder, base] = file.includes('/') ? file.split('/') : ['', file];
    const [stem, ...rest] = base.split('.');
    const found = readdirSync(path.join(dir, folder)).find((f) => new RegExp(`^${stem}\\.[0-9a-f]{8}\\.${rest.join('\\.')}$`).test(f));
    assert.ok(found, `${file} in ${dir}`);
    return folder ? folder + '/' + found : found;
};

// Copies a version's files onto the host's folder, in the order given (a deploy).
function upload(from, to, which = entries(from)) {
    for (const file of which) cpSync(path.join(from, file), path.join(to, file), {recursive: true});
}

// What the page shown came from, and whether the worker is done installing or failing a version.
const build = (page) => page.$eval('meta[name=build]', (e) => e.content);
const settled = (page) => page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(registration?.active && !registration.installing && !registration.waiting);
}, {timeout: kVisit, polling: 100});
const cacheNames = (page) => page.evaluate(() => caches.keys());
// The page's worker done with its activation, the caches of older versions deleted.
const activated = (page) => page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated',
    {timeout: kVisit, polling: 100});
// A visit: a new tab on the site; the page may reload itself once with a newer version.
async function visit(context, url) {
    const page = await context.newPage();
    await page.goto(url, {waitUntil: 'load'});
    await ready(page);
    return page;
}
// The page a visit ends on, once its worker has settled. The page may reload itself meanwhile, once
// or more: the wait goes on in the page that replaces it.
async function shows(page, name) {
    try {
        await page.waitForFunction((name) => document.querySelector('meta[name=build]')?.content === name &&
            document.body?.classList.contains('ready'), {timeout: kVisit, polling: 100}, name);
    } catch (error) {
        throw new Error(`the page never showed ${name}: ${JSON.stringify(await pageState(page))} (${error.message})`);
    }
    return settled(page);
}

// A visit during a deploy: the worker tries the new version and keeps the old one.
async function visitDuring(context, url) {
    const page = await visit(context, url);
    await settled(page);
    await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update().catch(() => {});
    });
    await settled(page);
    return page;
}

let A, B;
before(async () => { [A, B] = await Promise.all([version('A'), version('B')]); });
after(() => rmSync(scratch, {recursive: true, force: true}));

// Each row: a host's folder holding A, a player who has played A, then a deploy of B.
const deployRows = [
    {what: 'a deploy reaches the next visit', deploy: async ({host}) => { upload(B, host); }},
    {what: 'a module cut short during the deploy is never cached; B plays once it is whole',
        deploy: async ({host, context, url}) => {
            upload(B, host);
            truncateSync(path.join(host, named(B, 'pimbolo.wasm')), 17000);
            const during = await visitDuring(context, url);
            assert.equal(await build(during), 'A', 'the player stays on A');
            assert.ok(!(await cacheNames(during)).some((name) => name.endsWith(cacheName(B))), 'nothing of B cached');
            assert.ok(await plays(during), 'A plays');
            await during.close();
            upload(B, host, [named(B, 'pimbolo.wasm')]);
        }},
    {what: 'the worker uploaded before the other files',
        deploy: async ({host, context, url}) => {
            upload(B, host, ['sw.js']);
            const during = await visitDuring(context, url);
            assert.equal(await build(during), 'A');
            assert.ok(!(await cacheNames(during)).some((name) => name.endsWith(cacheName(B))), 'nothing of B cached');
            await during.close();
            upload(B, host, entries(B).filter((f) => f !== 'sw.js'));
        }},
    {what: 'a host whose files say max-age=600', env: {PIMBOLO_SERVE_CACHE_CONTROL: 'max-age=600'},
        deploy: async ({host}) => { upload(B, host); }},
    {what: 'a tab open on A during the deploy plays A on',
        deploy: async ({host, context, url, first}) => {
            assert.ok(await plays(first), 'a game on A');
            upload(B, host);
            const other = await visit(context, url);
            await shows(other, 'B');
            await other.close();
            assert.equal(await build(first), 'A', 'the open tab was not reloaded');
            const ticks = await first.evaluate(() => window.ticks);
            await first.waitForFunction((from) => window.ticks >= from + 3, {timeout: 20000, polling: 50}, ticks);
            assert.equal(await first.$eval('#' + part('StartButton').name, (e) => e.disabled), true, 'its game goes on');
            // Its game played to the verdict (ball 1 sent up and left to fall) and the box closed,
            // the tab takes the update at once.
            await first.bringToFront();
            const ball = await (await first.$('#' + part('Ball', 1).name)).boundingBox();
            await first.mouse.click(ball.x + ball.width / 2, ball.y + ball.height / 2);
            await first.waitForFunction(() => document.getElementById('box').open, {timeout: 60000, polling: 50});
            assert.equal(await build(first), 'A', 'the verdict is shown on the version it was played on');
            await first.keyboard.press('Enter');
            await shows(first, 'B');
        }},
];

// A game started without the mouse on a returning visit (a visit whose page came from the worker,
// which a newer version then replaces): by a plain click(), as assistive technology and voice
// control press buttons, or from the keyboard alone, the focus being on Start from the first.
const startRows = [
    ['a click alone', (page) => page.$eval('#' + part('StartButton').name, (e) => e.click())],
    ['the keys alone', async (page) => { await page.bringToFront(); await page.keyboard.press('Enter'); }],
];
for (const [how, start] of startRows) deployRows.push({
    what: `a game started by ${how} plays on through the update, while an idle tab takes it`,
    deploy: async ({host, context, url}) => {
        const idle = await visit(context, url);
        const playing = await visit(context, url);
        assert.equal(await playing.evaluate(() => navigator.serviceWorker.controller !== null), true, 'a returning visit');
        await playing.evaluate(watchingTheTicks);
        await start(playing);
        await playing.waitForFunction(() => window.ticks >= 2, {timeout: 20000, polling: 50});
        upload(B, host);
        const other = await visit(context, url);
        await shows(other, 'B');
        await shows(idle, 'B');  // the update reached the open tabs
        await playing.bringToFront();
        assert.equal(await build(playing), 'A', 'the tab in play was not reloaded');
        const ticks = await playing.evaluate(() => window.ticks);
        await playing.waitForFunction((from) => window.ticks >= from + 3, {timeout: 20000, polling: 50}, ticks);
        assert.equal(await playing.$eval('#' + part('StartButton').name, (e) => e.disabled), true, 'its game goes on');
        for (const page of [other, idle, playing]) await page.close();
    },
});

// A returning visit's game played to its verdict box (ball 1 sent up once, from rest, and left to
// fall), and a deploy while the box is open: the box stays up over the version it belongs to.
deployRows.push({
    what: 'a verdict box open during the update stays open on its version',
    deploy: async ({host, context, url}) => {
        const boxed = await visit(context, url);
        assert.equal(await boxed.evaluate(() => navigator.serviceWorker.controller !== null), true, 'a returning visit');
        // What the page made of the update, asked in the same task as the page's own listener,
        // which was added first: a reload it starts there would replace this document.
        await boxed.evaluate(() => {
            window.firstDocument = true;
            navigator.serviceWorker.addEventListener('controllerchange', () => {
                window.atUpdate = {boxOpen: document.getElementById('box').open, inUse: Module.inUse()};
            });
        });
        const ball = await boxed.$eval('#' + part('Ball', 1).name, (e) => { const r = e.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2}; });
        const start = await boxed.$eval('#' + part('StartButton').name, (e) => { const r = e.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2}; });
        await boxed.bringToFront();
        await boxed.mouse.click(start.x, start.y);
        await boxed.mouse.click(ball.x, ball.y);
        await boxed.waitForFunction(() => document.getElementById('box').open, {timeout: 60000, polling: 50});
        upload(B, host);
        const other = await visit(context, url);
        await shows(other, 'B');
        await boxed.waitForFunction(() => window.atUpdate !== undefined || window.firstDocument !== true, {timeout: 15000, polling: 50});
        assert.equal(await boxed.evaluate(() => window.firstDocument === true), true, 'the page under the box was reloaded');
        assert.deepEqual(await boxed.evaluate(() => window.atUpdate), {boxOpen: true, inUse: true}, 'the page under the box counts as in use');
        assert.equal(await build(boxed), 'A');
        await boxed.bringToFront();
        assert.equal(await boxed.$eval('#box', (e) => e.open), true, 'the box is still up');
        sameText(await boxed.$eval('#box .text', (e) => e.textContent), facts.verdicts[1], 'its verdict');
        // Closed, the box leaves the page idle: it takes the update then.
        await boxed.keyboard.press('Enter');
        await shows(boxed, 'B');
        for (const page of [other, boxed]) await page.close();
    },
});

for (const browserName of ['chromium', 'firefox']) describe(`deploys of a new version in ${browserName}`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    for (const row of deployRows) it(row.what, async () => {
            const host = mkdtempSync(path.join(scratch, 'host-'));
        upload(A, host);
            const server = await serve(host, row.env);
        const context = await browser.createBrowserContext();
        try {
                    const first = await visit(context, server.url);
                    await shows(first, 'A');
            await row.deploy({host, context, url: server.url, first});
            const next = await visit(context, server.url);
            await shows(next, 'B');
            assert.ok(await plays(next), 'B plays');
            assert.deepEqual((await cacheNames(next)).filter((name) => name.includes(' ')).map((name) => name.split(' ').pop()),
                [cacheName(B)], 'B alone is cached');
            await server.stop();
            await next.reload({waitUntil: 'load'});
            await ready(next);
            assert.equal(await build(next), 'B', 'B offline');
            assert.ok(await plays(next), 'B plays offline');
        } finally {
            await context.close();
            await server.stop();
        }
    });

    it('two copies of the site on one host both play offline, each with its cache whole', async () => {
        const host = mkdtempSync(path.join(scratch, 'host-'));
        cpSync(A, path.join(host, 'pimbolo'), {recursive: true});
        cpSync(B, path.join(host, 'pimbolo-beta'), {recursive: true});
        const server = await serve(host);
        const context = await browser.createBrowserContext();
        try {
            const pages = [];
            for (const [folder, name] of [['pimbolo/', 'A'], ['pimbolo-beta/', 'B']]) {
                const page = await visit(context, server.url + folder);
                await shows(page, name);
                await activated(page);
                pages.push([page, name]);
            }
            // The second copy's worker, once active, has left the first copy's cache alone. Playing
            // offline alone would not show a lost cache: a worker puts back what its cache lacks
            // from the browser's HTTP cache, offline too.
            const kept = await pages[1][0].evaluate(async () => {
                const names = (await caches.keys()).filter((name) => name.startsWith('pimbolo '));
                return Promise.all(names.map(async (name) => [name.split(' ')[1], (await (await caches.open(name)).keys()).length]));
            });
            assert.deepEqual(kept.sort(), [['/pimbolo-beta/', listedCount], ['/pimbolo/', listedCount]], JSON.stringify(kept));
            await server.stop();
            for (const [page, name] of pages) {
                await page.reload({waitUntil: 'load'});
                await ready(page);
                assert.equal(await build(page), name, 'offline');
                assert.ok(await plays(page), `${name} plays offline`);
            }
        } finally {
            await context.close();
            await server.stop();
        }
    });
});

for (const browserName of ['chromium', 'firefox']) describe(`the page's start in ${browserName}, and what it says when it cannot`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    it('plays and then plays offline under the host\'s strict headers, which the cached visit keeps', async () => {
        const server = await host(site, {headers: strictHeaders});
        try {
            const response = await ask(server.url);
            assert.match(response.headers['content-security-policy'], /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self';/);
            // openGame turns anything the policy blocks into an error of the page.
            const {page, errors} = await openGame(browser, server.url);
            await settled(page);
            const underPolicy = async (when) => {
                assert.equal(await inlineRuns(page), false, `an inline script is blocked ${when}`);
                assert.equal(await page.evaluate(() => crossOriginIsolated), true, `cross-origin isolated ${when}`);
                assert.ok(await plays(page), `plays ${when}`);
            };
            await underPolicy('on the first visit');
            await server.stop();
            await page.reload({waitUntil: 'load'});
            await ready(page);
            assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true, 'from the worker');
            await underPolicy('offline, from the cache');
            // Each refused inline script is the browser's own error; nothing else is.
            assert.deepEqual(errors.filter((e) => !/inline script|script-src(-elem)? inline$/.test(e)), []);
            await page.close();
        } finally {
            await server.stop();
        }
    });

    it('opened as a file, it says to open it through a web server, naming the command', async () => {
        const page = await (await browser.createBrowserContext()).newPage();
        await page.goto('file://' + path.join(site, 'index.html'), {waitUntil: 'load'});
        await page.waitForSelector('#failure:not([hidden])', {visible: true, timeout: 10000});
        const notice = await noticeShown(page);
        assert.equal(notice.text, facts.page.openThroughServer);
        assert.match(notice.text, /bash scripts\/play-web\.sh/);
        await page.browserContext().close();
    });

    it('without WebAssembly, it says so', async () => {
        const server = await serve();
        try {
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            await page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
            await page.goto(server.url, {waitUntil: 'load'});
            await page.waitForSelector('#failure:not([hidden])', {visible: true, timeout: 10000});
            assert.equal((await noticeShown(page)).text, facts.page.noWebAssembly);
            await context.close();
        } finally {
            await server.stop();
        }
    });

    it('without JavaScript, its notice is the first thing on the page', {skip: browserName !== 'chromium' && 'JavaScript is switched off through Chromium\'s DevTools protocol'}, async () => {
        const server = await serve();
        try {
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            await page.setJavaScriptEnabled(false);
            await page.goto(server.url, {waitUntil: 'load'});
            const notice = await page.$eval('#noscript', (e) => ({text: e.textContent, top: e.getBoundingClientRect().top,
                bottom: e.getBoundingClientRect().bottom, seen: e.checkVisibility()}));
            assert.equal(notice.text, facts.page.noScript);
            assert.ok(notice.seen && notice.top >= 0 && notice.bottom <= 200, JSON.stringify(notice));
            await context.close();
        } finally {
            await server.stop();
        }
    });

    it('without its font file, it plays in the fallback faces', async () => {
        const dir = mkdtempSync(path.join(scratch, 'nofont-'));
        cpSync(site, dir, {recursive: true});
        rmSync(path.join(dir, named(dir, 'fonts/pimbolo-gothic.woff2')));
        const server = await serve(dir);
        try {
            const {page, errors} = await openGame(browser, server.url);
            assert.equal((await noticeShown(page)).hidden, true, 'no failure notice');
            assert.ok(await plays(page));
            assert.deepEqual(errors.filter((e) => !/404|Failed to load resource|downloadable font|pimbolo-gothic/i.test(e)), []);
            await page.close();
        } finally {
            await server.stop();
        }
    });
});

// A host that no longer has the game: each row changes the host after a player's first visit.
const removalRows = [
    {what: 'its folder deleted: the host\'s 404', remove: ({dir}) => { empty(dir); },
        then: async (page, answer) => { assert.equal(answer.status(), 404); }},
    {what: 'every address answered 410 Gone', remove: ({server}) => { server.shape.answer = () => ({status: 410, body: 'gone'}); },
        then: async (page, answer) => { assert.equal(answer.status(), 410); }},
    {what: 'every address moved (301) to where the game is now', moves: true,
        remove: ({dir, server}) => {
            cpSync(B, path.join(dir, 'moved'), {recursive: true});
            server.shape.answer = (at) => (at.startsWith('/moved/') ? null : {status: 301, headers: {location: '/moved' + at}});
        },
        then: async (page) => {
            await ready(page);
            assert.equal(new URL(page.url()).pathname, '/moved/');
            assert.equal(await build(page), 'B');
        }},
    {what: 'every address moved (301) to another site', other: true, moves: true,
        remove: ({server, other}) => { server.shape.answer = (at) => ({status: 301, headers: {location: new URL(at.slice(1), other.url).href}}); },
        then: async (page, answer, {other}) => {
            await ready(page);
            assert.equal(new URL(page.url()).origin, new URL(other.url).origin);
            assert.equal(await build(page), 'B');
        }},
    {what: 'the folder reused by a site that answers its page for every address, the worker\'s included',
        remove: ({server}) => {
            server.shape.answer = () => ({status: 200, headers: {'content-type': 'text/html; charset=utf-8'},
                body: '<!DOCTYPE html><title>another page</title><p>another page</p>'});
        },
        then: async (page, answer) => {
            assert.equal(answer.status(), 200);
            assert.equal(await page.title(), 'another page');
        }},
    {what: 'its folder given to another page',
        remove: ({dir}) => {
            empty(dir);
            writeFileSync(path.join(dir, 'index.html'), '<!DOCTYPE html><title>another page</title><p>another page</p>');
        },
        then: async (page, answer) => {
            assert.ok([200, 304].includes(answer.status()), String(answer.status()));  // the reload has just fetched it
            assert.equal(await page.title(), 'another page');
        }},
];
const empty = (dir) => { for (const f of entries(dir)) rmSync(path.join(dir, f), {recursive: true, force: true}); };

// Scripts or the stylesheet with a type the browser refuses under nosniff (object stores give files
// uploaded without one application/octet-stream): the notice the page shows, readable as it stands.
const typeRows = [
    {what: 'scripts sent as text/plain', file: '.js', type: 'text/plain', notice: 'unstarted', text: facts.page.notStarted},
    {what: 'scripts sent as application/octet-stream', file: '.js', type: 'application/octet-stream', notice: 'unstarted', text: facts.page.notStarted},
    {what: 'the stylesheet sent as text/plain', file: '.css', type: 'text/plain', notice: 'failure', text: facts.page.loadFailed},
    {what: 'the stylesheet sent as application/octet-stream', file: '.css', type: 'application/octet-stream', notice: 'failure', text: facts.page.loadFailed},
];
// What the page shows once it has loaded: each notice and the window, as a player sees them.
const shown = (page) => page.evaluate(() => {
    const seen = (e) => Boolean(e?.checkVisibility({visibilityProperty: true, opacityProperty: true}));
    const failure = document.getElementById('failure');
    return {unstarted: seen(document.getElementById('unstarted')), failure: seen(failure), window: seen(document.querySelector('.window')),
        unstartedText: document.getElementById('unstarted')?.textContent, failureText: failure?.querySelector('.message').textContent};
});

// A file's body as the host gives it to anyone who asks, through whatever edge it has.
function body(url) {
    return new Promise((resolve, reject) => {
        const request = http.get(url, {headers: {'accept-encoding': 'gzip'}}, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.on('end', () => {
                const all = Buffer.concat(chunks);
                resolve(response.headers['content-encoding'] === 'gzip' ? gunzipSync(all) : all);
            });
        });
        request.once('error', reject);
    });
}
// The files the worker lists (its kFiles, as terser wrote the object: every key and value quoted).
const listed = (dir) => Object.keys(JSON.parse(readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/kFiles\s*=\s*(\{[^}]*\})/)[1]));
const listedCount = listed(site).length + 1;  // and the page as index.html

for (const browserName of ['chromium', 'firefox']) describe(`the page on any host in ${browserName}`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    it('a new visitor behind an edge cache that keeps the old scripts, styles and pictures gets the new version whole', async () => {
        const dir = mkdtempSync(path.join(scratch, 'host-'));
        upload(A, dir);
        const server = await host(dir, {edge: true});
        try {
            const early = await browser.createBrowserContext();
            await shows(await visit(early, server.url), 'A');  // the edge now keeps A's files
            await early.close();
            empty(dir);
            upload(B, dir);
            const {page} = await openGame(browser, server.url);
            assert.equal(await build(page), 'B');
            assert.equal((await noticeShown(page)).hidden, true, 'no failure notice');
            assert.ok(await plays(page), 'B plays');
            const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)
                .filter((url) => url.startsWith(location.origin)));
            assert.ok(loaded.some((url) => url.endsWith('.wasm')), 'the module is among the files loaded');
            for (const url of loaded) {
                const file = decodeURIComponent(new URL(url).pathname.slice(1));
                assert.ok((await body(url)).equals(readFileSync(path.join(B, file))), `${file} is B's`);
            }
            await page.close();
        } finally {
            await server.stop();
        }
    });

    for (const row of removalRows) it(`steps aside where the host no longer has it: ${row.what}`, async () => {
        const dir = mkdtempSync(path.join(scratch, 'host-'));
        upload(A, dir);
        const server = await host(dir);
        const other = row.other ? await host(B) : null;
        const context = await browser.createBrowserContext();
        try {
            await shows(await visit(context, server.url), 'A');
            await row.remove({dir, server, other});
            // This visit still comes from the cache; the worker then steps aside, and the page,
            // idle, reloads once from the host. Each document of the tab notes where it came from.
            const returning = await context.newPage();
            await returning.evaluateOnNewDocument(() => {
                try {
                    sessionStorage.documents = (sessionStorage.documents ?? '') + (navigator.serviceWorker?.controller ? 'cached ' : 'host ');
                } catch {}  // a page of another site's, or one without storage
            });
            await returning.goto(server.url, {waitUntil: 'load'});
            const left = () => returning.evaluate(async () => ({registered: Boolean(await navigator.serviceWorker.getRegistration('/')),
                caches: (await caches.keys()).filter((name) => name.startsWith('pimbolo / ')), documents: sessionStorage.documents}))
                .catch((error) => String(error));
            // The page from the cache, then once from the host (or from where the game went): waited
            // for in whichever document is there, as the page reloads itself.
            await returning.waitForFunction((origin, other) => {
                if (document.readyState !== 'complete') return false;
                if (other && location.origin !== origin) return true;
                return sessionStorage.documents === 'cached host ';
            }, {timeout: 30000, polling: 100}, new URL(server.url).origin, Boolean(row.other))
                .catch(async (error) => { throw new Error(`the page did not reload once from the host: ${JSON.stringify(await left())} (${error.message})`); });
            const documents = row.other ? undefined : await returning.evaluate(() => sessionStorage.documents);
            if (row.other) {
                assert.notEqual(new URL(returning.url()).origin, new URL(server.url).origin, 'the page reloaded to where the game went');
            } else {
                assert.equal(documents, 'cached host ', `the page from the cache, then once from the host: ${JSON.stringify(await left())}`);
                // Nothing of the game's is left for this folder (a copy the host moved it to has its own).
                assert.deepEqual(await left(), {registered: false, caches: [], documents});
            }
            const next = await context.newPage();
            const answer = await next.goto(server.url, {waitUntil: 'load'});
            // The host answers, or the game where it moved to.
            if (!row.moves) assert.equal(await next.evaluate(() => navigator.serviceWorker.controller), null, 'the host answers');
            await row.then(next, answer, {other});
        } finally {
            await context.close();
            await server.stop();
            await other?.stop();
        }
    });

    // A host that refuses HEAD: the worker's checks say nothing, and it stays.
    for (const status of [405, 501]) it(`keeps playing offline where the host answers HEAD with ${status}`, async () => {
        const dir = mkdtempSync(path.join(scratch, 'host-'));
        upload(A, dir);
        const server = await host(dir);
        const context = await browser.createBrowserContext();
        try {
            await shows(await visit(context, server.url), 'A');
            const asked = [];
            server.shape.answer = (at, method) => {
                asked.push(`${method} ${at}`);
                return method === 'HEAD' ? {status} : null;
            };
            const returning = await context.newPage();
            await returning.evaluateOnNewDocument(() => {
                sessionStorage.documents = (sessionStorage.documents ?? '') + (navigator.serviceWorker.controller ? 'cached ' : 'host ');
            });
            await returning.goto(server.url, {waitUntil: 'load'});
            await ready(returning);
            // The worker asked after both addresses, and then, staying, for a newer version of
            // itself (the browser may have asked for one of its own before).
            const checked = () => {
                const heads = ['HEAD /sw.js', 'HEAD /'].map((a) => asked.indexOf(a));
                return !heads.includes(-1) && asked.indexOf('GET /sw.js', Math.max(...heads)) > 0;
            };
            for (const deadline = Date.now() + 15000; !checked(); await new Promise((done) => setTimeout(done, 100))) {
                assert.ok(Date.now() < deadline, `the worker never checked the host: ${JSON.stringify(asked)}`);
            }
            await settled(returning);
            assert.equal(await returning.evaluate(() => sessionStorage.documents), 'cached ', 'the page was not reloaded from the host');
            await server.stop();
            await returning.reload({waitUntil: 'load'});
            await ready(returning);
            assert.equal(await build(returning), 'A', 'from the cache');
            assert.ok(await plays(returning), 'offline');
        } finally {
            await context.close();
            await server.stop();
        }
    });

    for (const row of typeRows) it(`says why it cannot start: ${row.what} under nosniff`, async () => {
        const server = await host(site, {headers: {'x-content-type-options': 'nosniff'},
            type: (at) => (at.endsWith(row.file) ? row.type : null)});
        const context = await browser.createBrowserContext();
        try {
            const page = await context.newPage();
            await page.goto(server.url, {waitUntil: 'load'});  // every script has run or been refused by now
            const seen = await shown(page);
            assert.equal(seen[row.notice], true, `the ${row.notice} notice: ${JSON.stringify(seen)}`);
            sameText(row.notice === 'unstarted' ? seen.unstartedText : seen.failureText, row.text, 'its text');
            assert.equal(seen.window, false, 'no dead window');
            assert.equal(seen[row.notice === 'unstarted' ? 'failure' : 'unstarted'], false, 'one notice');
        } finally {
            await context.close();
            await server.stop();
        }
    });

    it('served without its folder\'s slash, it says to add the slash', async () => {
        const dir = mkdtempSync(path.join(scratch, 'host-'));
        cpSync(site, path.join(dir, 'pimbolo'), {recursive: true});
        const server = await host(dir, {clean: '/pimbolo'});
        const context = await browser.createBrowserContext();
        try {
            const page = await context.newPage();
            const answer = await page.goto(server.url + 'pimbolo', {waitUntil: 'load'});
            assert.equal(answer.status(), 200);
            const seen = await shown(page);
            assert.equal(seen.unstarted, true, JSON.stringify(seen));
            sameText(seen.unstartedText, facts.page.notStarted, 'its text');
            assert.match(seen.unstartedText, /「\/」/);
            assert.equal(seen.window, false, 'no dead window');
        } finally {
            await context.close();
            await server.stop();
        }
    });

    it('plays offline again after another app on the site deleted its cache', async () => {
        const server = await serve();
        try {
            const {page} = await openGame(browser, server.url);
            await settled(page);
            // The common way to tidy Cache Storage: every cache but one's own.
            await page.evaluate(async () => {
                await caches.open('another app');
                for (const name of await caches.keys()) if (name !== 'another app') await caches.delete(name);
            });
            await page.reload({waitUntil: 'load'});
            await ready(page);
            await page.waitForFunction(async (count) => {
                const names = (await caches.keys()).filter((name) => name.startsWith('pimbolo '));
                return names.length === 1 && (await (await caches.open(names[0])).keys()).length === count;
            }, {timeout: 15000, polling: 100}, listedCount);
            await server.stop();
            await page.reload({waitUntil: 'load'});
            await ready(page);
            assert.ok(await plays(page), 'offline');
            await page.close();
        } finally {
            await server.stop();
        }
    });

    it('plays offline where the host requires Trusted Types', async () => {
        const server = await host(site);
        try {
            const policy = (await ask(server.url)).headers['content-security-policy'];
            server.shape.headers = {'content-security-policy': policy + "; require-trusted-types-for 'script'"};
            const {page, errors} = await openGame(browser, server.url);
            await settled(page);
            await server.stop();
            await page.reload({waitUntil: 'load'});
            await ready(page);
            assert.ok(await plays(page), 'offline');
            assert.deepEqual(errors, []);
            await page.close();
        } finally {
            await server.stop();
        }
    });

    it('offline, opens under index.html and with a query, as bookmarks and links have it', async () => {
        const server = await serve();
        try {
            const {page} = await openGame(browser, server.url);
            await settled(page);
            await server.stop();
            for (const address of ['index.html', '?from=home', 'index.html?from=home']) {
                await page.goto(server.url + address, {waitUntil: 'load'});
                await ready(page);
                assert.ok(await plays(page), address);
            }
            await page.close();
        } finally {
            await server.stop();
        }
    });
});

// A start over a link that stops or crawls: each row paces one file the start needs. A stalled
// file is named once the start has waited long enough, with a way to try again; a slow one that
// keeps coming, or a font that never does, is waited out.
const kStallWait = 30000;  // the page's own wait and a margin for a loaded machine
const paceRows = [
    {what: 'the module stops after 4 KB', file: /^\/pimbolo\.[0-9a-f]{8}\.wasm$/, pace: {first: 4096}, stalls: true},
    {what: 'the game\'s script stops after 4 KB', file: /^\/pimbolo\.[0-9a-f]{8}\.js$/, pace: {first: 4096}, stalls: true},
    {what: 'the module crawls in for longer than the page waits for a stalled one', file: /^\/pimbolo\.[0-9a-f]{8}\.wasm$/,
        pace: {first: 1024, every: 1500, parts: 10}},
    {what: 'the font stops after 4 KB', file: /\.woff2$/, pace: {first: 4096}},
];
// What the page shows in a frame or the page: the notice, its detail and its way back, the window.
const showing = (frame) => frame.evaluate(() => {
    const seen = (e) => Boolean(e?.checkVisibility({visibilityProperty: true, opacityProperty: true}));
    const failure = document.getElementById('failure');
    return {failure: seen(failure), window: seen(document.querySelector('.window')), ready: document.body.classList.contains('ready'),
        text: failure.querySelector('.message').textContent, detail: failure.querySelector('.detail').textContent,
        again: seen(failure.querySelector('.again a')), unstarted: seen(document.getElementById('unstarted')),
        noscript: seen(document.getElementById('noscript')), noscriptText: document.getElementById('noscript')?.textContent};
});
// The page's notice or its window, whichever it shows first, within the deadline.
async function startEnds(frame, timeout, what) {
    await frame.waitForFunction(() => document.body?.classList.contains('ready'), {timeout, polling: 100})
        .catch((error) => { throw new Error(`${what}: neither the game nor a notice came`, {cause: error}); });
    return showing(frame);
}

// The game's host allows framing by another site, and with cors the reading of its files from
// anywhere (Access-Control-Allow-Origin: *).
async function framingHeaders(url, cors) {
    const policy = (await ask(url)).headers['content-security-policy'].replace("frame-ancestors 'none'", 'frame-ancestors *');
    return {'content-security-policy': policy, ...(cors ? {'access-control-allow-origin': '*'} : {})};
}
const frameRows = [
    {sandbox: null, cors: false, plays: true},
    {sandbox: 'allow-scripts allow-same-origin', cors: false, plays: true},
    {sandbox: 'allow-scripts', cors: true, plays: true},
    {sandbox: 'allow-scripts', cors: false, plays: false},
];

for (const browserName of ['chromium', 'firefox']) describe(`the page's start on slow links, in frames and under a host's sandbox in ${browserName}`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    for (const row of paceRows) it(`${row.stalls ? 'names what stalled' : 'plays'}: ${row.what}`, async () => {
        const server = await host(site, {pace: (at) => (row.file.test(at) ? row.pace : null)});
        const context = await browser.createBrowserContext();
        try {
            const page = await context.newPage();
            const from = Date.now();
            await page.goto(server.url, {waitUntil: 'domcontentloaded'});
            const seen = await startEnds(page.mainFrame(), kStallWait, row.what);
            if (!row.stalls) {
                assert.deepEqual([seen.failure, seen.window], [false, true], JSON.stringify(seen));
                if (row.pace.every) assert.ok(Date.now() - from > 12000, 'the file took longer than a stalled one is waited for');
                assert.ok(await plays(page), 'it plays');
                return;
            }
            assert.deepEqual([seen.failure, seen.window, seen.again], [true, false, true], JSON.stringify(seen));
            sameText(seen.text, facts.page.stalled, 'the notice');
            const stalled = named(site, row.file.source.includes('wasm') ? 'pimbolo.wasm' : 'pimbolo.js');
            assert.equal(seen.detail, stalled, 'it names what did not arrive');
            // The link mended, the player tries again. (Chromium's preload of the module may wait on
            // what its cache kept of the stalled one, holding the page's load event; the page itself
            // asks afresh.)
            server.shape.pace = null;
            await page.evaluate(() => { window.firstTry = true; });
            await page.click('#failure .again a');
            // The try reloads the page: waited for in the document that replaces this one.
            await page.waitForFunction(() => !window.firstTry && document.body?.classList.contains('ready'), {timeout: 30000, polling: 100})
                .catch(async (error) => { throw new Error(`the second try neither played nor gave a notice: ${JSON.stringify(await pageState(page))} (${error.message})`); });
            const again = await showing(page.mainFrame());
            assert.deepEqual([again.failure, again.window], [false, true], JSON.stringify(again));
            assert.ok(await plays(page), 'it plays on the second try');
        } finally {
            await context.close();
            await server.stop();
        }
    });

    // A page whose body comes after its script and module are in (a link slow for the page alone;
    // or a returning visit on a busy machine, where the worker's cache gives both before the
    // browser has parsed the page): the game waits for its window.
    it('plays where the page\'s body comes after its script and its module', async () => {
        let release;
        const released = new Promise((done) => { release = done; });
        const head = readFileSync(path.join(site, 'index.html')).indexOf('<body>');
        const server = await host(site, {pace: (at) => (at === '/' ? {first: head, until: released} : null)});
        const context = await browser.createBrowserContext();
        try {
            const page = await context.newPage();
            await page.evaluateOnNewDocument(() => {
                const instantiate = WebAssembly.instantiate;
                WebAssembly.instantiate = (...args) => instantiate.apply(WebAssembly, args).then((made) => {
                    window.instantiated = true;
                    return made;
                });
            });
            const going = page.goto(server.url, {waitUntil: 'load'});
            await page.waitForFunction(() => window.instantiated === true, {timeout: 30000, polling: 50})
                .catch(async (error) => { throw new Error(`the module was not made while the page was held: ${JSON.stringify(await pageState(page))}`, {cause: error}); });
            assert.equal(await page.evaluate(() => document.readyState), 'loading', 'the page\'s body is still to come');
            // The module's instance goes to the game in the tasks that follow: one turn of the
            // page's event loop, and then the body.
            await page.evaluate(() => new Promise((done) => { setTimeout(done); }));
            release();
            await going;
            await ready(page);
            assert.ok(await plays(page), 'it plays');
        } finally {
            release();
            await context.close();
            await server.stop();
        }
    });

    for (const row of frameRows) it(`framed by another site with ${row.sandbox === null ? 'no sandbox' : `sandbox="${row.sandbox}"`}` +
        `${row.cors ? ', its files open to every site' : ''}: ${row.plays ? 'plays' : 'says why not, without a reload'}`, async () => {
        const server = await host(site);
        server.shape.headers = await framingHeaders(server.url, row.cors);
        const framing = await portal(server.url, row.sandbox);
        const context = await browser.createBrowserContext();
        try {
            const page = await context.newPage();
            const errors = [];
            page.on('pageerror', (error) => errors.push(String(error)));
            await page.goto(framing.url, {waitUntil: 'load'});
            const frame = await (await page.waitForSelector('iframe', {timeout: 20000})).contentFrame();
            const seen = await startEnds(frame, 15000, 'in the frame');
            if (!row.plays) {
                assert.deepEqual([seen.failure, seen.window, seen.again], [true, false, false], JSON.stringify(seen));
                sameText(seen.text, facts.page.sandboxed, 'the notice names the frame\'s sandbox and the host\'s header');
                return;
            }
            assert.deepEqual([seen.failure, seen.window], [false, true], JSON.stringify(seen));
            assert.ok(await plays(page, frame), 'it plays in the frame');
            assert.deepEqual(errors, []);
        } finally {
            await context.close();
            await Promise.all([framing.stop(), server.stop()]);
        }
    });

    it('under a host\'s sandbox policy that allows no scripts, says that the site\'s settings stop them', async () => {
        const server = await host(site, {headers: {'content-security-policy': 'sandbox'}});
        const context = await browser.createBrowserContext();
        try {
            const page = await context.newPage();
            await page.goto(server.url, {waitUntil: 'load'});
            const seen = await showing(page.mainFrame());
            assert.deepEqual([seen.noscript, seen.unstarted, seen.window], [true, false, false], JSON.stringify(seen));
            sameText(seen.noscriptText, facts.page.noScript, 'its text');
            assert.match(seen.noscriptText, /サイトの設定が止めているときはサイトの管理者に/);
        } finally {
            await context.close();
            await server.stop();
        }
    });
});

// The server itself, asked as a browser or another page would.
function ask(url, headers = {}) {
    return new Promise((resolve, reject) => {
        const request = http.get(url, {headers}, (response) => {
            response.resume();
            response.on('end', () => resolve(response));
        });
        request.once('error', reject);
    });
}

describe('the page\'s server', () => {
    let server, port;
    before(async () => { server = await serve(); port = new URL(server.url).port; });
    after(async () => { await server.stop(); });

    it('answers this machine\'s own names only, lists no folders, and sends the page\'s headers', async () => {
        const rows = [
            {path: '/', host: `127.0.0.1:${port}`, status: 200, type: 'text/html; charset=utf-8', cache: 'no-cache'},
            {path: '/', host: `localhost:${port}`, status: 200},
            {path: '/', host: `[::1]:${port}`, status: 200},
            {path: '/', host: `evil.example:${port}`, status: 421},
            {path: '/', host: 'evil.example', status: 421},
            {path: '/', host: `127.0.0.1:${Number(port) + 1}`, status: 421},
            {path: '/sw.js', status: 200, type: 'text/javascript; charset=utf-8', cache: 'no-cache'},
            {path: '/' + named(site, 'pimbolo.css'), status: 200, type: 'text/css; charset=utf-8'},
            {path: '/' + named(site, 'pimbolo.wasm'), status: 200, type: 'application/wasm'},
            {path: '/fonts/', status: 404},
            {path: '/pictures/', status: 404},
        ];
        for (const row of rows) {
            const response = await ask(`http://127.0.0.1:${port}${row.path}`, {Host: row.host ?? `127.0.0.1:${port}`});
            const what = `${row.path} for Host ${row.host ?? 'the address'}`;
            assert.equal(response.statusCode, row.status, what);
            if (row.type) assert.equal(response.headers['content-type'], row.type, what);
            if (row.cache) assert.equal(response.headers['cache-control'], row.cache, what);
            if (row.status === 200) assert.match(response.headers['content-security-policy'], /frame-ancestors 'none'/, what);
        }
    });

    it('says in one line that a busy port is busy, and exits 1', async () => {
        const second = spawn('python3', [path.join(root, 'web/serve.py'), site, port], {stdio: ['ignore', 'pipe', 'pipe']});
        let out = '', err = '';
        second.stdout.on('data', (d) => { out += d; });
        second.stderr.on('data', (d) => { err += d; });
        const code = await new Promise((resolve) => second.once('exit', resolve));
        assert.equal(code, 1);
        assert.equal(out, '', 'no address printed');
        assert.equal(err.trim().split('\n').length, 1, err);
        assert.match(err, new RegExp(`Port ${port} .*busy`));
    });
});
