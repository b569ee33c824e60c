// page_bridge.mjs: the game page in headless Chromium at a device pixel ratio of 1, for the
// comparison: it reads one request a line on stdin (JSON) and answers each with one line on stdout.
// It only does what a player does and sees: real mouse and key events, and screenshots; beyond
// those it reads where the page put the window and the box, and whether the box is open.
//   node page_bridge.mjs PUPPETEER_DIR URL WIDTH HEIGHT PROFILE
import {createInterface} from 'node:readline';
import {createRequire} from 'node:module';
import path from 'node:path';

const [puppeteerDir, url, width, height, profile] = process.argv.slice(2);
const puppeteer = createRequire(path.join(puppeteerDir, 'package.json'))('puppeteer-core');

const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--force-device-scale-factor=1', '--font-render-hinting=none', '--hide-scrollbars'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({
    executablePath: process.env.PIMBOLO_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    pipe: true,  // no debugging port
    userDataDir: profile,
    args,
    defaultViewport: {width: Number(width), height: Number(height), deviceScaleFactor: 1},
});
const page = await browser.newPage();
const errors = [];
let cdp = null;  // the page's own DevTools session, for the real mouse's events at once
page.on('pageerror', (error) => errors.push(String(error)));

const rectOf = (selector) => page.evaluate((selector) => {
    const e = document.querySelector(selector);
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return {x: r.left, y: r.top, w: r.width, h: r.height};
}, selector);

const requests = {
    // The page, up with its face loaded (its own signal); answers where its window stands.
    async open() {
        await page.goto(url, {waitUntil: 'load'});
        await page.waitForFunction(() => document.body.classList.contains('ready') && document.fonts.status === 'loaded');
        return {window: await rectOf('.window')};
    },
    async shot({x, y, w, h}) {
        const png = await page.screenshot({clip: {x, y, width: w, height: h}, encoding: 'base64'});
        return {png};
    },
    // A click as one quick gesture: the pointer's move, press and release sent together, so that
    // the page takes them in one go, as it does a real mouse's, and a moving ball cannot move away
    // between the press and the release while each waits for the last one's answer.
    async click({x, y}) {
        cdp ??= await page.createCDPSession();
        const event = (type, extra) => cdp.send('Input.dispatchMouseEvent', {type, x, y, ...extra});
        const button = {button: 'left', clickCount: 1};
        await Promise.all([event('mouseMoved', {}), event('mousePressed', {...button, buttons: 1}),
            event('mouseReleased', {...button, buttons: 0})]);
        return {};
    },
    async key({name}) {
        await page.keyboard.press(name);
        return {};
    },
    // The box, if open: its outline and, inside it, the part below its caption.
    async box() {
        const open = await page.evaluate(() => document.querySelector('dialog')?.open === true);
        if (!open) return {box: null};
        return {box: await rectOf('dialog'), caption: await rectOf('dialog .caption')};
    },
    async errors() {
        return {errors};
    },
    async close() {
        await browser.close();
        return {};
    },
};

const lines = createInterface({input: process.stdin});
for await (const line of lines) {
    const request = JSON.parse(line);
    let answer;
    try {
        answer = {ok: true, ...await requests[request.op](request)};
    } catch (error) {
        answer = {ok: false, error: String(error)};
    }
    process.stdout.write(JSON.stringify(answer) + '\n');
    if (request.op === 'close') break;
}
await browser.close().catch(() => {});
