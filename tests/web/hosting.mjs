// hosting.mjs: the page on a host as players and site owners meet it: deploys of a new version
// while players come back, the server's headers, and every way the page can fail to start.
// Its suites run in page.test.mjs's browsers.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync} from 'node:fs';
import http from 'node:http';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, describe, it} from 'node:test';
import {browserFor, facts, generated, openGame, root, serve, site} from './harness.mjs';

const part = (role, ball = 0) => facts.parts.find((p) => p.role === role && p.ball === ball);
// Polled by time: a tab behind another draws no frames. A returning visit may install a new version
// and reload itself first, which on a loaded machine of two cores took over 10 s.
const ready = (page, timeout = 30000) =>
    page.waitForFunction(() => document.body.classList.contains('ready') && document.fonts.status === 'loaded', {timeout, polling: 50});
const noticeShown = (page) => page.$eval('#failure', (e) => ({hidden: e.hidden, text: e.querySelector('.message').textContent}));

// A game runs: Start pressed with the real mouse, and the timer ticks.
async function plays(page) {
    await page.evaluate(() => { window.ticks = 0; Module.onTimer1Tick = () => { window.ticks += 1; }; });
    const start = await page.$eval('#' + part('StartButton').name, (e) => { const r = e.getBoundingClientRect(); return {x: r.left + r.width / 2, y: r.top + r.height / 2}; });
    await page.mouse.click(start.x, start.y);
    await page.waitForFunction(() => window.ticks >= 2, {timeout: 5000, polling: 50});
    return page.$eval('#' + part('StartButton').name, (e) => e.disabled);
}

// Two builds of the site: A as built, and B with a page and a module of its own (a custom section
// added to the module, which leaves it valid), each with its worker listing its own files.
const scratch = mkdtempSync(path.join(tmpdir(), 'pimbolo-hosting-'));
function version(name) {
    const dir = path.join(scratch, 'version-' + name);
    cpSync(site, dir, {recursive: true});
    const page = path.join(dir, 'index.html');
    writeFileSync(page, readFileSync(page, 'utf8').replace('<meta charset="utf-8">', `<meta charset="utf-8">\n<meta name="build" content="${name}">`));
    const tag = Buffer.from('build ' + name);
    appendFileSync(path.join(dir, 'pimbolo.wasm'), Buffer.concat([Buffer.from([0, tag.length + 1, tag.length]), tag]));
    const made = spawn('python3', [path.join(root, 'web/site.py'), 'worker', path.join(root, 'web/sw.js'), dir,
        path.join(generated, 'pictures.txt'), path.join(dir, 'sw.js')], {stdio: 'inherit'});
    return new Promise((resolve, reject) => made.once('exit', (code) => (code === 0 ? resolve(dir) : reject(new Error('site.py worker failed')))));
}
const cacheName = (dir) => readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/kVersion = '([0-9a-f]+)'/)[1];
const files = ['index.html', 'boot.js', 'pimbolo.css', 'pimbolo.js', 'pimbolo.wasm', 'manifest.webmanifest', 'fonts', 'pictures', 'sw.js'];

// Copies a version's files onto the host's folder, in the order given (a deploy).
function upload(from, to, which = files) {
    for (const file of which) cpSync(path.join(from, file), path.join(to, file), {recursive: true});
}

// What the page shown came from, and whether the worker is done installing or failing a version.
const build = (page) => page.$eval('meta[name=build]', (e) => e.content);
const settled = (page) => page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(registration?.active && !registration.installing && !registration.waiting);
}, {timeout: 15000, polling: 100});
const cacheNames = (page) => page.evaluate(() => caches.keys());
// A visit: a new tab on the site; the page may reload itself once with a newer version.
async function visit(context, url) {
    const page = await context.newPage();
    await page.goto(url, {waitUntil: 'load'});
    await ready(page);
    return page;
}
// The page a visit ends on, once its worker has settled. Asked from here, again and again: the
// page may reload itself meanwhile, which ends any wait inside it.
async function shows(page, name) {
    let state;
    for (const deadline = Date.now() + 15000; Date.now() < deadline; await new Promise((done) => setTimeout(done, 100))) {
        state = await page.evaluate(() => ({build: document.querySelector('meta[name=build]')?.content,
                                             ready: document.body?.classList.contains('ready')})).catch(() => null);
        if (state?.build === name && state.ready) return settled(page);
    }
    throw new Error(`the page never showed ${name}: ${JSON.stringify(state)}`);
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
            truncateSync(path.join(host, 'pimbolo.wasm'), 17000);
            const during = await visitDuring(context, url);
            assert.equal(await build(during), 'A', 'the player stays on A');
            assert.ok(!(await cacheNames(during)).some((name) => name.endsWith(cacheName(B))), 'nothing of B cached');
            assert.ok(await plays(during), 'A plays');
            await during.close();
            upload(B, host, ['pimbolo.wasm']);
        }},
    {what: 'the worker uploaded before the other files',
        deploy: async ({host, context, url}) => {
            upload(B, host, ['sw.js']);
            const during = await visitDuring(context, url);
            assert.equal(await build(during), 'A');
            assert.ok(!(await cacheNames(during)).some((name) => name.endsWith(cacheName(B))), 'nothing of B cached');
            await during.close();
            upload(B, host, files.filter((f) => f !== 'sw.js'));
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
            await first.waitForFunction((from) => window.ticks >= from + 3, {timeout: 5000, polling: 50}, ticks);
            assert.equal(await first.$eval('#' + part('StartButton').name, (e) => e.disabled), true, 'its game goes on');
        }},
];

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

    it('two copies of the site on one host both play offline', async () => {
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
                pages.push([page, name]);
            }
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

    it('plays and then plays offline under the host\'s strict security policy, nothing blocked', async () => {
        const server = await serve();
        try {
            const response = await ask(server.url);
            assert.match(response.headers['content-security-policy'], /^default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self';/);
            // openGame turns anything the policy blocks into an error of the page.
            const {page, errors} = await openGame(browser, server.url);
            await settled(page);
            assert.ok(await plays(page));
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
        rmSync(path.join(dir, 'fonts/pimbolo-gothic.woff2'));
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
            {path: '/pimbolo.css', status: 200, type: 'text/css; charset=utf-8'},
            {path: '/pimbolo.wasm', status: 200, type: 'application/wasm'},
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
