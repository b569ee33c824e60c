// view.mjs: the window in views that change after the page is up (a resize, a zoom, a phone turned)
// and in a view of exactly its own size. Its suites run in page.test.mjs's browsers.
import assert from 'node:assert/strict';
import {describe} from 'node:test';
import {after, before, browserFor, facts, it, openGame, serve, viewShown} from './harness.mjs';

// Where the window is and whether the page scrolls, in CSS pixels.
const placed = (page, id) => page.evaluate((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    const view = document.documentElement;
    return {left: r.left, top: r.top, width: r.width, height: r.height, viewWidth: view.clientWidth, viewHeight: view.clientHeight,
        scrolls: view.scrollWidth > innerWidth || view.scrollHeight > innerHeight};
}, id);

// Views one after another, each given after the page is up. pixels: device pixels for each of the
// window's pixels; margin: the window's distance from the view's left and top edges, where fixed.
const viewRows = [
    {what: 'a view of the window\'s own size', view: {width: facts.form.width, height: facts.form.height, deviceScaleFactor: 1}, pixels: 1, margin: 0},
    {what: 'two pixels wider and higher', view: {width: facts.form.width + 2, height: facts.form.height + 2, deviceScaleFactor: 1}, pixels: 1, margin: 1},
    {what: 'a large view', view: {width: 1200, height: 780, deviceScaleFactor: 1}, pixels: 1},
    {what: 'that view zoomed to 175 %', view: {width: 686, height: 446, deviceScaleFactor: 1.75}, pixels: 2},
    {what: 'zoomed to 200 % in a view of twice the window\'s size', view: {width: facts.form.width, height: facts.form.height, deviceScaleFactor: 2}, pixels: 2, margin: 0},
    {what: 'a phone upright', view: {width: 390, height: 844, deviceScaleFactor: 3}, pixels: 2},
    {what: 'the phone turned', view: {width: 844, height: 390, deviceScaleFactor: 3}, pixels: 3},
    {what: 'back to zoom 100 %', view: {width: 800, height: 600, deviceScaleFactor: 1}, pixels: 1},
    // Only the ratio changes, as on a window moved to a denser screen: no resize. Chromium's
    // emulated ratio changes without telling the page (no resize, no change of its media queries).
    {what: 'the same view at a device-pixel ratio of 1.5', view: {width: 800, height: 600, deviceScaleFactor: 1.5}, pixels: 2, only: 'firefox'},
];

// Returns once the page says it has fitted the window to ROW's view; fails naming the view, and
// the one the page last fitted to, when it has not within the deadline.
async function fitted(page, row, seconds = 10) {
    const {width, height, deviceScaleFactor} = row.view;
    try {
        await page.waitForFunction((id, width, height, ratio) => {
            const [w, h, r] = (document.getElementById(id).dataset.fitted || '').split(' ').map(Number);
            return w === width && h === height && Math.abs(r - ratio) < 1e-6;
        }, {timeout: seconds * 1000, polling: 'mutation'}, facts.form.name, width, height, deviceScaleFactor);
    } catch (error) {
        if (error.name !== 'TimeoutError') throw error;
        const last = await page.evaluate((id) => document.getElementById(id).dataset.fitted, facts.form.name);
        throw new Error(`${row.what}: the page did not fit the window to the view ${width} × ${height} at a ratio of ` +
            `${deviceScaleFactor} within ${seconds} s (it last fitted to ${last === undefined ? 'no view' : JSON.stringify(last)})`);
    }
}

let server;
before(async () => { server = await serve(); });
after(async () => { await server.stop(); });

for (const browserName of ['chromium', 'firefox']) describe(`the window in ${browserName} as the view changes`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    it('fits each view it is given after load, with no margin or scroll bar at its own size', async () => {
        const {page, errors} = await openGame(browser, server.url, {viewport: {width: 800, height: 600, deviceScaleFactor: 1}});
        for (const row of viewRows.filter((r) => !r.only || r.only === browserName)) {
            await page.setViewport(row.view);
            await viewShown(page, row.view);
            // The page refits on the view's own events, whenever the browser sends them, and then
            // names the view it fitted to on the window (data-fitted): waited for as the attribute
            // changes, until it names this view.
            await fitted(page, row);
            const scale = row.pixels / row.view.deviceScaleFactor;
            const at = await placed(page, facts.form.name);
            assert.ok(Math.abs(at.width - facts.form.width * scale) < 0.01, `${row.what}: the window ${at.width} CSS px wide, not ${facts.form.width * scale}`);
            assert.equal(at.scrolls, false, `${row.what}: no scroll bars`);
            assert.ok(at.left >= 0 && at.top >= 0 && at.left + at.width <= at.viewWidth + 0.01 && at.top + at.height <= at.viewHeight + 0.01,
                `${row.what}: inside the view ${JSON.stringify(at)}`);
            if (row.margin !== undefined) {
                assert.ok(Math.abs(at.left - row.margin) < 0.01 && Math.abs(at.top - row.margin) < 0.01, `${row.what}: at ${at.left}, ${at.top}`);
            }
        }
        assert.deepEqual(errors, []);
        await page.close();
    });
});
