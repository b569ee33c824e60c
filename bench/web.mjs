// web.mjs: the game page's budgets measured in headless Chromium: the first visit's bytes, the
// time to the instructions on screen, Timer1's tick error at each period, and nothing awake at rest.
//   node bench/web.mjs [loads] [--slow-link-only]   (after a build of the web preset; bench/web.sh does both)
// PIMBOLO_SITE names another built site (to compare with an older build).
import {readdirSync, readFileSync, rmSync, statSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const harness = await import(new URL('../tests/web/harness.mjs', import.meta.url));
require('puppeteer-core');  // fails early, with npm's message, where tests/web has not been installed
const {facts, launch, serve, site, watchingTheTicks} = harness;
const {leftButton, mousePointer} = await import(new URL('../tests/web/constants.mjs', import.meta.url));

const loads = Number(process.argv.slice(2).find((a) => /^[0-9]+$/.test(a)) || 15);
const quantile = (values, q) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const kb = (bytes) => (bytes / 1000).toFixed(1) + ' KB';
const ms = (value) => value.toFixed(3) + ' ms';
const results = [];
const report = (figure, value, budget, met) => {
    results.push({figure, value, budget, met});
    console.log(`${figure}: ${value}   budget ${budget}: ${met ? 'met' : 'NOT MET'}`);
};
const partId = (role) => facts.parts.find((p) => p.role === role).name;
const ballIds = facts.parts.filter((p) => p.role === 'Ball').map((p) => p.name);  // ball 1 first

async function readyPage(context, url) {
    const page = await context.newPage();
    await page.goto(url, {waitUntil: 'load'});
    await page.waitForFunction(() => document.body.classList.contains('ready'));
    return page;
}

// 1. The first visit: every byte the server sends to a browser that has never seen the page,
// the service worker's own downloads included.
async function firstVisit() {
    const log = path.join(tmpdir(), `pimbolo-bench-serve-${process.pid}.log`);
    rmSync(log, {force: true});
    process.env.PIMBOLO_SERVE_LOG = log;
    const server = await serve();
    delete process.env.PIMBOLO_SERVE_LOG;
    const browser = await launch();
    try {
        const page = await readyPage(browser.defaultBrowserContext(), server.url);
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.evaluate(() => new Promise((done) => setTimeout(done, 1500)));  // icons, late fetches
    } finally {
        await browser.close();
        await server.stop();
    }
    const served = readFileSync(log, 'utf8').trim().split('\n').map((line) => line.split(' '));
    rmSync(log, {force: true});
    const total = served.reduce((sum, [, size]) => sum + Number(size), 0);
    const sent = served.reduce((sum, [, size, wire]) => sum + Number(wire ?? size), 0);
    const wasm = served.filter(([file]) => file.endsWith('.wasm')).reduce((sum, [, size]) => sum + Number(size), 0);
    console.log('served on the first visit:', served.map(([file, size]) => `${file} ${size}`).join(', '));
    report('first visit, every byte served', `${kb(total)} (${kb(sent)} gzip-compressed as sent)`, '≤ 95 KB', total <= 95000);
    report('of which .wasm', kb(wasm), '≤ 100 KB', wasm <= 100000);
    // The site's files by their names without the content hash (pimbolo.1a2b3c4d.js as pimbolo.js).
    const named = readdirSync(site, {recursive: true}).map(String).filter((f) => !f.startsWith('pictures'));
    const sizes = ['pimbolo.wasm', 'pimbolo.js', 'fonts/pimbolo-gothic.woff2', 'index.html', 'pimbolo.css', 'boot.js', 'sw.js']
        .map((file) => {
            const found = named.find((f) => f.replace(/\.[0-9a-f]{8}\./, '.') === file);
            return `${file} ${found ? statSync(path.join(site, found)).size : 'missing'}`;
        });
    console.log('files:', sizes.join(', '));
}

// 2. From navigation to the instructions drawn in the game's font, cold (a fresh context each
// time) and warm (the page seen before, from the service worker).
const throttled = process.argv.includes('--slow-link-only');
async function timeToInstructions({link} = {}) {
    const server = await serve();
    const browser = await launch();
    const watch = () => {
        window.instructionsShown = new Promise((resolve) => {
            const check = () => {
                const label = document.getElementById('Label2');
                if (!document.body?.classList.contains('ready') || !label?.textContent) return false;
                document.fonts.ready.then(() => requestAnimationFrame(() => resolve(performance.now())));
                return true;
            };
            const observer = new MutationObserver(() => { if (check()) observer.disconnect(); });
            observer.observe(document, {subtree: true, childList: true, attributes: true, characterData: true});
        });
    };
    const cold = [], warm = [];
    try {
        for (let i = 0; i < loads; i++) {
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            if (link) {
                const session = await page.createCDPSession();
                await session.send('Network.enable');
                await session.send('Network.emulateNetworkConditions', {offline: false, latency: link.rtt,
                    downloadThroughput: link.bits / 8, uploadThroughput: link.bits / 8});
            }
            await page.evaluateOnNewDocument(watch);
            await page.goto(server.url);
            cold.push(await page.evaluate(() => window.instructionsShown));
            if (link) {
                await context.close();
                continue;
            }
            await page.evaluate(() => navigator.serviceWorker.ready);
            await page.reload();
            warm.push(await page.evaluate(() => window.instructionsShown));
            await context.close();
        }
    } finally {
        await browser.close();
        await server.stop();
    }
    if (link) {
        report(`the same on a ${link.rtt} ms, ${link.bits / 1e6} Mbit/s link (median of ${loads})`,
            `${ms(quantile(cold, 0.5))} (max ${ms(Math.max(...cold))})`, '≤ 800 ms', quantile(cold, 0.5) <= 800);
        return;
    }
    report(`navigation to the instructions on screen, first visit (median of ${loads})`,
        `${ms(quantile(cold, 0.5))} (max ${ms(Math.max(...cold))})`, '≤ 150 ms', quantile(cold, 0.5) <= 150);
    report(`the same, a later visit (median of ${loads})`,
        `${ms(quantile(warm, 0.5))} (max ${ms(Math.max(...warm))})`, '≤ 150 ms', quantile(warm, 0.5) <= 150);
}

// In the page: a ball click fed to the game's own event entry points, as the pointer would.
// Installed as a function of its own (the page's security policy allows no eval).
// A left mouse press and release on the ball's centre, each a second after the last in the
// pointer's own time: never a double-click.
function installClickBall(ballIds, button, mouse) {
    let time = performance.now();
    window.ballTop = (n) => parseFloat(document.getElementById(ballIds[n - 1]).style.top || '280');
    window.clickBallAt = (n, left, width) => {
        const x = left + width / 2, y = window.ballTop(n) + 16;
        _pimbolo_pointer_press(Page.form, button, x, y, time += 1000, mouse, 1);
        _pimbolo_pointer_release(Page.form, button, x, y, time += 10, mouse, 1);
    };
}

// Each tick's lateness from the page's long timeouts (harness.watchingTheTicks: when each was armed,
// for how many whole milliseconds, and whether a tick armed it). A tick ends the wait armed just
// before it; a wait armed for d ms at t ends at its due, in [t + d - 1, t + d + 1) (the page waits
// out the last fraction, and reads the clock a step before the log does), and the ticks of one run
// of the timer are due on one grid of its period, none before its due. The latest grid all that
// allows gives each tick's lateness, to within what the waits leave open (a fraction of a
// millisecond after a few ticks). A run begins at each wait not armed by a tick (a start, a new
// period), or at a tick that came so late that its next wait begins a grid of its own.
const periods = [100, 80, 60];
function tickLateness(log) {
    const lateness = [];
    let run = null;
    const close = () => {
        if (!run) return;
        for (const {j, at} of run.ticks) lateness.push({period: run.period, error: at - (run.origin[1] + j * run.period)});
    };
    for (const wait of log) {
        const due = [wait.at + wait.delay - 1, wait.at + wait.delay + 1];
        if (run && wait.tick) {
            // The run's k-th tick ends its wait k - 1, due at origin + (k - 1) periods, and arms
            // wait k.
            const k = run.ticks.length + 1, p = run.period;
            run.origin[1] = Math.max(run.origin[0], Math.min(run.origin[1], wait.at - (k - 1) * p));
            run.ticks.push({j: k - 1, at: wait.at});
            const origin = [Math.max(run.origin[0], due[0] - k * p), Math.min(run.origin[1], due[1] - k * p)];
            if (origin[0] <= origin[1]) {
                run.origin = origin;
            } else {
                close();
                run = {period: p, origin: due, ticks: []};
            }
            continue;
        }
        close();
        const period = periods.reduce((best, p) => (Math.abs(p - wait.delay) < Math.abs(best - wait.delay) ? p : best));
        run = {period, origin: due, ticks: []};
    }
    close();
    return lateness;
}

// 3. Timer1's tick error as the page sees it: how late each tick comes after its due time. The
// game is held at each period: every ball is clicked up and clicked again in the one tick it
// spends above the top edge, where it then stays, so no ball falls and none idles; pairs of
// clicks then raise the count to 20 and to 40.
async function tickError() {
    const server = await serve();
    const browser = await launch();
    const errors = {100: [], 80: [], 60: []};
    try {
        const page = await readyPage(await browser.createBrowserContext(), server.url);
        await page.evaluate(installClickBall, ballIds, leftButton, mousePointer);
        await page.evaluate(watchingTheTicks);
        await page.evaluate((balls, periods) => {
            const click = window.clickBallAt;
            window.samples = [];
            window.caught = new Set();
            window.onTick = () => {
                // The period of the run this tick belongs to, from the wait that began it.
                const start = window.tickLog.findLast((wait) => !wait.tick);
                const period = periods.reduce((best, p) => (Math.abs(p - start.delay) < Math.abs(best - start.delay) ? p : best));
                window.samples.push({period});
                // After this tick's handler: catch each ball in its one tick above the top edge.
                queueMicrotask(() => {
                    for (const b of balls) {
                        const top = window.ballTop(b.ball);
                        if (top < 0 && !window.caught.has(b.ball)) {
                            window.caught.add(b.ball);
                            click(b.ball, b.left, b.width);
                        }
                    }
                });
            };
            window.clickBall = (n) => { const b = balls[n - 1]; click(n, b.left, b.width); };
        }, facts.parts.filter((p) => p.role === 'Ball'), periods);
        await page.click('#' + partId('StartButton'));
        await page.evaluate(() => { for (let n = 1; n <= 9; n++) window.clickBall(n); });
        await page.waitForFunction(() => window.caught.size === 9, {timeout: 20000, polling: 50});
        const pairs = async (count) => page.evaluate((count) => {
            for (let i = 0; i < count; i++) { window.clickBall(1 + (i % 9)); window.clickBall(1 + (i % 9)); }
        }, count);
        await pairs(1);  // 18 + 2 = 20 clicks: 80 ms from the next tick
        await page.waitForFunction(() => window.samples.filter((s) => s.period === 80).length >= 60, {timeout: 20000});
        await pairs(10);  // 40 clicks: 60 ms
        await page.waitForFunction(() => window.samples.filter((s) => s.period === 60).length >= 60, {timeout: 20000});
        const log = await page.evaluate(() => window.tickLog);
        const boxes = await page.$eval('#box', (e) => e.open);
        if (boxes) throw new Error('the game stopped during the measurement');
        for (const s of tickLateness(log)) errors[s.period]?.push(s.error);
    } finally {
        await browser.close();
        await server.stop();
    }
    for (const period of [100, 80, 60]) {
        // The first tick of a new period is due a full period after the change, not on the old grid.
        const e = errors[period].slice(1);
        const median = quantile(e, 0.5), p95 = quantile(e, 0.95);
        report(`tick error at ${period} ms (${e.length} ticks)`, `median ${ms(median)}, p95 ${ms(p95)}, max ${ms(Math.max(...e))}`,
            'median ≤ 1 ms, p95 ≤ 4 ms', median <= 1 && p95 <= 4);
    }
}

// 4. Nothing wakes at rest: no timer, interval or animation frame runs while Idle or Stopped.
async function atRest() {
    const server = await serve();
    const browser = await launch();
    const count = () => {
        window.wakeUps = 0;
        const wrap = (name) => {
            const original = window[name];
            window[name] = function (callback, ...rest) {
                return original.call(window, function (...args) { window.wakeUps += 1; return callback.apply(this, args); }, ...rest);
            };
        };
        for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback']) wrap(name);
    };
    const quiet = async (page) => {
        const before = await page.evaluate(() => window.wakeUps);
        await new Promise((done) => setTimeout(done, 5000));
        return (await page.evaluate(() => window.wakeUps)) - before;
    };
    try {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.evaluateOnNewDocument(count);
        await page.goto(server.url, {waitUntil: 'load'});
        await page.waitForFunction(() => document.body.classList.contains('ready'));
        await page.evaluate(() => navigator.serviceWorker.ready);
        await new Promise((done) => setTimeout(done, 1000));
        const idle = await quiet(page);
        report('timers and animation frames run in 5 s while Idle', String(idle), 'none', idle === 0);
        // Stopped: a game stopped by the idle-ball warning, its box closed.
        await page.click('#' + partId('StartButton'));
        await page.evaluate(installClickBall, ballIds, leftButton, mousePointer);
        await page.evaluate((balls) => {
            for (let i = 0; i < 21; i++) { const b = balls[i % 8]; window.clickBallAt(b.ball, b.left, b.width); }
        }, facts.parts.filter((p) => p.role === 'Ball'));
        await page.waitForFunction(() => document.getElementById('box').open, {timeout: 5000});
        await page.keyboard.press('Enter');
        await new Promise((done) => setTimeout(done, 500));
        const stopped = await quiet(page);
        report('timers and animation frames run in 5 s while Stopped', String(stopped), 'none', stopped === 0);
    } finally {
        await browser.close();
        await server.stop();
    }
}

const slowLink = {rtt: 150, bits: 1.6e6};
if (throttled) {
    await timeToInstructions({link: slowLink});
} else {
    await firstVisit();
    await timeToInstructions();
    await timeToInstructions({link: slowLink});
    await tickError();
    await atRest();
}
const missed = results.filter((r) => !r.met);
console.log(missed.length ? `${missed.length} budget(s) not met` : 'every budget met');
process.exitCode = missed.length ? 1 : 0;
