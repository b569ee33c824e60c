// harness.mjs: what the page's tests and benchmarks share: the site served on 127.0.0.1, a fresh
// headless browser, and the layout facts read from the page's own build.
import {spawn} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {after as nodeAfter, before as nodeBefore, it as nodeIt} from 'node:test';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = process.env.PIMBOLO_SITE || path.join(root, 'build/web/site');

// Starts the page's server on a free port; resolves to {url, stop}. env adds to the server's
// environment (PIMBOLO_SERVE_CACHE_CONTROL: a host's own caching). A server that ends, or says
// nothing for 30 s, before it names its address fails the start. Every server started here is
// ended by stopServers() at the end of the run, whatever test left it running.
const running = new Set();
export function serve(dir = site, env = {}) {
    return new Promise((resolve, reject) => {
        const server = spawn('python3', [path.join(root, 'web/serve.py'), dir, '0'],
            {stdio: ['ignore', 'pipe', 'inherit'], env: {...process.env, ...env}});
        const stop = () => new Promise((done) => {
            if (server.exitCode !== null || server.signalCode !== null) return done();
            server.once('exit', done);
            server.kill();
            setTimeout(() => server.kill('SIGKILL'), 5000).unref();
        });
        running.add(stop);
        server.once('exit', () => running.delete(stop));
        let said = '';
        const failed = (why) => { clearTimeout(deadline); stop().then(() => reject(new Error(`the page's server ${why}`))); };
        const deadline = setTimeout(() => failed('named no address within 30 s'), 30000);
        server.once('error', (error) => failed(`did not start: ${error.message}`));
        server.once('exit', (code, signal) => failed(`ended before it named its address (${signal ?? code})`));
        server.stdout.on('data', function named(data) {
            said += data;
            if (!said.includes('\n')) return;
            clearTimeout(deadline);
            server.stdout.off('data', named);
            server.removeAllListeners('exit');
            server.once('exit', () => running.delete(stop));
            server.stdout.resume();
            resolve({url: said.trim(), stop});
        });
    });
}
// STOP, a server's own, called at the end of the run too, whatever test left it running; it must
// be safe to call again.
export function stopsWithTheRun(stop) {
    running.add(stop);
    return stop;
}
export async function stopServers() {
    await Promise.all([...running].map((stop) => stop()));
}

// The tests' own deadlines, so that a wait that never ends fails its test by name and the run goes
// on: each test, and each hook that starts or ends a browser or a server. A busy machine may take
// several times the usual time, which is well under a minute for the longest test.
export const testTimeout = 300000;
export const hookTimeout = 120000;
export function it(name, options, body) {
    if (typeof options === 'function') [options, body] = [{}, options];
    return nodeIt(name, {timeout: testTimeout, ...options}, body);
}
export const before = (body) => nodeBefore(body, {timeout: hookTimeout});
export const after = (body) => nodeAfter(body, {timeout: hookTimeout});

// The end of the run: every browser and server closed. Then nothing of the tests is left to keep
// node running; whatever still does is named, and the run fails rather than waits for ever.
export async function endOfRun() {
    await stopServers();
    await closeBrowsers();
    setTimeout(() => {
        console.error('the page\'s tests ended, but these were still open:', process.getActiveResourcesInfo().join(', '));
        process.exit(1);
    }, 30000).unref();
}

// The plain server that the tests share: the run's own (its address in $PIMBOLO_SERVER/url, where
// CTest's fixture started it), or one of this process's where there is none; stop() ends only a
// server of this process's.
export async function sharedServer() {
    if (!process.env.PIMBOLO_SERVER) return serve();
    const url = readFileSync(path.join(process.env.PIMBOLO_SERVER, 'url'), 'utf8').trim();
    return {url, stop: async () => {}};
}

// Debian's browsers, unless a setting names others.
export const browsers = {
    chromium: process.env.PIMBOLO_CHROMIUM || '/usr/bin/chromium',
    firefox: process.env.PIMBOLO_FIREFOX || '/usr/bin/firefox-esr',
};

// A headless browser with a profile of its own, removed again on close.
export async function launch({browser = 'chromium', scale = 1} = {}) {
    const profile = mkdtempSync(path.join(tmpdir(), `pimbolo-${browser}-`));
    try {
        return await launchWith(browser, scale, profile);
    } catch (error) {
        rmSync(profile, {recursive: true, force: true});  // a browser that would not start leaves nothing
        throw error;
    }
}

async function launchWith(browser, scale, profile) {
    let instance;
    if (browser === 'firefox') {
        instance = await puppeteer.launch({
            browser: 'firefox',
            executablePath: browsers.firefox,
            headless: true,
            userDataDir: profile,
            defaultViewport: {width: 800, height: 600, deviceScaleFactor: scale},
        });
    } else {
        const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update',
            '--disable-sync', '--disable-quic', `--force-device-scale-factor=${scale}`,
            '--font-render-hinting=none', '--hide-scrollbars'];
        if (process.getuid?.() === 0) args.push('--no-sandbox');
        instance = await puppeteer.launch({
            executablePath: browsers.chromium,
            headless: true,
            userDataDir: profile,
            args,
            defaultViewport: {width: 800, height: 600, deviceScaleFactor: scale},
        });
    }
    const close = instance.close.bind(instance);
    instance.close = async () => {
        await close();
        rmSync(profile, {recursive: true, force: true});
    };
    return instance;
}

// One browser of each kind for all the suites of a run, each test in a context of its own; the
// suites' last after() closes them.
const started = new Map();
export function browserFor(browser) {
    if (!started.has(browser)) {
        const launching = launch({browser});
        launching.catch(() => started.delete(browser));  // a browser that would not start is tried again
        started.set(browser, launching);
    }
    return started.get(browser);
}
export async function closeBrowsers() {
    for (const launching of started.values()) await (await launching.catch(() => null))?.close();
    started.clear();
}

// Opens the game and waits until its window is up; collects the console's errors and the page's.
// With ownProfile the page uses the browser's profile itself (an app is installed only from there).
export async function openGame(browser, url, {beforeLoad, ownProfile = false, viewport} = {}) {
    // Otherwise a context of its own: no service worker or cache left behind by another test.
    const context = ownProfile ? browser.defaultBrowserContext() : await browser.createBrowserContext();
    const page = await context.newPage();
    if (viewport) await page.setViewport(viewport);
    if (!ownProfile) page.once('close', () => { context.close().catch(() => {}); });
    const errors = [];
    page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
    page.on('pageerror', (error) => errors.push(String(error)));
    // The server sends a strict security policy; anything it blocks is an error of the page.
    await page.evaluateOnNewDocument(() => {
        addEventListener('securitypolicyviolation', (event) => {
            console.error(`blocked by the security policy: ${event.effectiveDirective} ${event.blockedURI}`);
        });
    });
    // Its ticks watched from the first, so that a test can hold them (holdTicks).
    await page.evaluateOnNewDocument(watchingTheTicks);
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => document.body.classList.contains('ready') && document.fonts.status === 'loaded');
    if (viewport) await viewShown(page, viewport);
    return {page, errors};
}

// Waits until the page has the view it was given, as a player sees it: its size and ratio read as
// given, and a frame drawn since. The browser may take up a view given just before the page
// loaded, or change it after, only once the page reads it, and may send the view's events (a
// resize, a change of the ratio's media query) only with its next frame, before that frame's
// animation callbacks.
export async function viewShown(page, {width, deviceScaleFactor = 1}) {
    // A browser keeps the ratio as a single-precision number: 1.1 reads 1.100000023841858.
    await page.waitForFunction((ratio, width) => Math.abs(devicePixelRatio - ratio) < 1e-6 && innerWidth === width, {polling: 50},
        deviceScaleFactor, width);
    await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => drawn())));
}

// Timer1's ticks as the page's timeouts show them, for page.evaluate (before the game starts, or
// before the page's own scripts, as openGame adds it; a second call only starts the count again).
// The page waits for each tick on a timeout of most of a period, and waits out the last fraction
// of a millisecond by a message to itself (or by a timeout of a millisecond, where a little more
// is left); each tick arms the next long timeout at once, in the task of the timeout or message
// that ended its wait, just before the game's handler runs. A start (Start, a new period) arms one
// from the player's event, or after the tick's own in the same task. So window.ticks counts the
// ticks, and tickLog holds each long timeout armed: when, for how long, and whether a tick armed
// it. A tick that came almost a whole period late arms its next wait by a message, and is not
// counted: a wait for the next tick then waits one more, never one fewer. window.onTick, where
// set, is called at each tick counted, before the game's handler (a microtask queued there runs
// after it).
//
// window.tickHold holds the ticks for a test (holdTicks, nextTicks and freeTicks below drive it).
// While held, each of the timer's waits that ends (its timeout or its message) is kept, with the
// page's own callback, and nothing of it runs: no tick reaches the game. let(n) lets n ticks
// through, one at a time: the kept callback is run in a timeout of its own as the browser would
// have run it, and the page's timer does the rest, its handler included. Each is run only once
// a whole period has passed since the tick was due, so that the timer takes it as a late tick and
// starts its grid again a period after it: the tick is then always counted, and never followed by
// the short wait of one that came almost a period late. A kept wait of a run since stopped or
// begun again does nothing when run (the page drops it), and lets no tick through.
export function watchingTheTicks() {
    window.ticks = 0;
    window.tickLog = [];
    if (window.watchingTheTicks) return;
    window.watchingTheTicks = true;
    const setTimeoutOfPage = window.setTimeout;
    let timeout = null;  // the timeout whose callback runs now
    let message = null;  // the message to a port whose handler runs now
    let lastTick = null;  // the task of the last tick counted
    // Runs the end of one of the timer's waits as a task of the timer: a tick in it is counted.
    const asTheTimers = (run) => {
        const outer = timeout;
        timeout = {};
        try {
            return run();
        } finally {
            timeout = outer;
        }
    };
    const hold = window.tickHold = {
        held: false,
        waiting: 0,  // ticks let through and not yet come
        kept: [],  // the waits that ended while held: {due, run}, due no earlier than the tick's own time
        longest: 0,  // a period no shorter than the timer's: its longest wait and a millisecond
        pumping: false,
        let(n) {
            hold.waiting += n;
            hold.pump();
        },
        // The first kept wait, once the tick it ends is a period late, while ticks are let through.
        pump() {
            if (hold.pumping) return;
            const ready = () => hold.held && hold.waiting > 0 && hold.kept.length > 0;
            if (!ready()) return;
            hold.pumping = true;
            const late = () => hold.kept[0].due + hold.longest - performance.now();
            setTimeoutOfPage(function due() {
                if (!ready()) return void (hold.pumping = false);
                if (late() > 0) return void setTimeoutOfPage(due, Math.ceil(late()));
                hold.pumping = false;
                try {
                    asTheTimers(hold.kept.shift().run);
                } finally {
                    hold.pump();
                }
            }, Math.max(0, Math.ceil(late())));
        },
        keep(due, run) {
            hold.kept.push({due, run});
            hold.pump();
        },
        // The hold ends: the waits kept end now, and the timer runs on from them.
        free() {
            hold.held = false;
            hold.waiting = 0;
            for (const wait of hold.kept.splice(0)) setTimeoutOfPage(() => asTheTimers(wait.run), 0);
        },
    };
    // The page's message channel is made at its timer's first short wait, after this watch.
    const onmessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
    Object.defineProperty(MessagePort.prototype, 'onmessage', {...onmessage, set(handler) {
        onmessage.set.call(this, handler && function (event) {
            // A short wait was posted under a millisecond before it was due.
            if (hold.held) return void hold.keep(performance.now() + 1, () => handler.call(this, event));
            const outer = message;
            message = event;
            try {
                return handler.call(this, event);
            } finally {
                message = outer;
            }
        });
    }});
    // The page's start watches its downloads on a timeout of its own (boot.js), no wait of the
    // timer's: told by the script that arms it, the first frame in one of the page's script files
    // (the tests' own watches have none: Chromium names them <anonymous>, Firefox by the page).
    const armedByTheStart = () => {
        const caller = String(new Error().stack).split('\n').find((frame) => /\.js:\d+:\d+\)?$/.test(frame.trim()));
        return /\/boot(\.[0-9a-f]{8})?\.js:/.test(caller ?? '');
    };
    window.setTimeout = function (callback, delay, ...args) {
        // When the wait was armed, read first: the page read its clock for the delay just before
        // the call, and the look at the caller below takes a while on a busy machine.
        const armed = performance.now();
        // The timer's waits are whole milliseconds, one or more; nothing else of the page's waits.
        if (!(delay >= 1) || armedByTheStart()) return setTimeoutOfPage.call(this, callback, delay, ...args);
        hold.longest = Math.max(hold.longest, delay + 1);
        if (delay >= 2) {
            // The task that ends a wait: a timeout's callback, or the page's message to itself.
            const task = timeout ?? message;
            const tick = task !== null && task !== lastTick;
            if (tick) lastTick = task;
            window.tickLog.push({at: armed, delay, tick});
            if (tick) {
                window.ticks += 1;
                if (hold.held) hold.waiting -= 1;
                window.onTick?.();
            }
        }
        return setTimeoutOfPage.call(this, function (...passed) {
            // The tick it waits for is due within a millisecond of its end.
            if (hold.held) return void hold.keep(armed + delay + 1, () => callback.apply(this, passed));
            return asTheTimers(() => callback.apply(this, passed));
        }, delay, ...args);
    };
}

// The page's ticks held, let through one by one and let go (watchingTheTicks' tickHold): the page
// must watch its ticks from before the game's Start. While held, nextTicks lets through the ticks
// it waits for, and no more.
export async function holdTicks(page) {
    const held = await page.evaluate(() => {
        if (!window.tickHold) return false;
        window.tickHold.held = true;
        return true;
    });
    if (!held) throw new Error('the page does not watch its ticks, so they cannot be held');
}
export async function freeTicks(page) {
    await page.evaluate(() => window.tickHold.free());
}
// Waits for the next n ticks to have run, the game's handler included: on a held page, the n ticks
// it lets through (and then none came beyond them), otherwise the timer's own.
export async function nextTicks(page, n = 1) {
    const {from, held} = await page.evaluate((n) => {
        const from = window.ticks, held = window.tickHold?.held === true;
        if (held) window.tickHold.let(n);
        return {from, held};
    }, n);
    const seconds = 10 + n;  // a held tick comes two periods after its wait began; a busy machine is slower
    // A tick is counted in the tick's own task, just before its handler, so the handler has run
    // by the time the wait sees the count.
    await page.waitForFunction((until) => window.ticks >= until, {timeout: seconds * 1000}, from + n).catch(async (error) => {
        const came = await page.evaluate(() => window.ticks).catch(() => '?');
        throw new Error(`${n} ${held ? 'held ticks let through' : 'ticks'} of the page's timer did not come within ${seconds} s: ` +
            `${came - from} came (${error.message})`);
    });
    if (held) {
        const came = await page.evaluate(() => window.ticks);
        if (came !== from + n) throw new Error(`${n} held ticks let through, and ${came - from} came`);
    }
}

// What the page must show: the game's facts, as the build's site_gen wrote them from the layout table
// and the rules (facts.json, which the page is rendered from); beside the site the build's own work.
const factsFile = process.env.PIMBOLO_FACTS || path.join(path.dirname(site), 'facts.json');
export const generated = path.join(path.dirname(site), 'web/generated');
// The site as the build puts it together, each file under its own name, before site.py publish
// names them by their content.
export const stage = path.join(generated, 'stage');
export const facts = JSON.parse((await import('node:fs')).readFileSync(factsFile, 'utf8'));
