// page.test.mjs: the game page in real headless Chromium and Firefox, driven with real mouse and key events.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {describe} from 'node:test';
import {pixelOf, readKeys, readPointer, states} from '../cases/cases.mjs';
import {after, before, browserFor, endOfRun, facts, freeTicks, generated, holdTicks, it, nextTicks, openGame, root, serve,
    sharedServer, site, viewShown, watchingTheTicks} from './harness.mjs';
import {leftButton, mousePointer} from './constants.mjs';
import {host, portal} from './host.mjs';
import './hosting.mjs';  // the page on a host: deploys, headers, failures to start
import './view.mjs';  // the window as the view changes after load

const codePoints = (text) => [...text].map((c) => 'U+' + c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0'));
const sameText = (actual, expected, what) => assert.deepEqual(codePoints(actual), codePoints(expected), what);
const part = (role, ball = 0) => facts.parts.find((p) => p.role === role && p.ball === ball);
// The box's title: the rules cut it from the module's name, the browser lower-cases its rest.
const boxTitle = facts.title.first + facts.title.rest.toLowerCase();

let server;
before(async () => { server = await sharedServer(); });
after(async () => { await server.stop(); await endOfRun(); });

// Where a part is now, relative to the window, in CSS pixels.
function rectOf(page, id) {
    return page.evaluate((formId, id) => {
        const form = document.getElementById(formId).getBoundingClientRect();
        const r = document.getElementById(id).getBoundingClientRect();
        return {left: r.left - form.left, top: r.top - form.top, width: r.width, height: r.height};
    }, facts.form.name, id);
}

// A point inside a part, in page coordinates; fx and fy are fractions of its size.
async function pointIn(page, id, fx = 0.5, fy = 0.5) {
    return page.evaluate((id, fx, fy) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return {x: r.left + r.width * fx, y: r.top + r.height * fy};
    }, id, fx, fy);
}

async function click(page, id, options) {
    const at = await pointIn(page, id);
    await page.mouse.click(at.x, at.y, options);
}

// Ticks as the page's timer delivers them, counted from its timeouts (watchingTheTicks); held,
// they come only as nextTicks lets them through.
async function watchTicks(page) {
    await page.evaluate(watchingTheTicks);
}

const label1 = (page) => page.$eval('#Label1', (e) => e.textContent);
const countShown = async (page) => parseInt(await label1(page), 10);
const boxOpen = (page) => page.$eval('#box', (e) => e.open);
const enabled = (page, id) => page.$eval('#' + id, (e) => !e.disabled);
const focused = (page) => page.evaluate(() => document.activeElement?.id);
// The desktop's double-click time, which the page keeps as its own.
const kDoubleClickMs = 500;

// Ball 1 sent up and down again, the two clicks 12 px apart (no double-click, however soon the
// second comes) and the ticks held between them, so that the second finds the ball where the
// first left it; let go, it falls within a few ticks and the verdict box opens.
async function endTheGameByAFall(page) {
    await holdTicks(page);
    for (const fy of [0.3, 0.7]) {
        const at = await pointIn(page, part('Ball', 1).name, 0.5, fy);
        await page.mouse.click(at.x, at.y);
    }
    await freeTicks(page);
    return waitForBox(page);
}

async function waitForBox(page, timeout = 20000) {
    await page.waitForFunction(() => document.getElementById('box').open, {timeout});
    return page.evaluate(() => {
        const box = document.getElementById('box');
        const r = box.getBoundingClientRect();
        return {
            caption: box.querySelector('.caption').textContent,
            text: box.querySelector('.text').textContent,
            centre: {x: r.left + r.width / 2, y: r.top + r.height / 2},
            viewport: {x: innerWidth / 2, y: innerHeight / 2},
            button: box.querySelector('button').textContent,
            focused: document.activeElement === box.querySelector('button'),
            icon: (() => {
                const icon = box.querySelector('.icon'), r = icon.getBoundingClientRect();
                return {shown: getComputedStyle(icon).display !== 'none', width: r.width, height: r.height, left: r.left};
            })(),
            textLeft: box.querySelector('.text').getBoundingClientRect().left,
        };
    });
}

// Closes the open box with KEY, as the player does, and returns what the page shows the moment the
// box has taken the key: Label1, and whether a box is open again and with what text. The game goes
// on as its box closes, before anything else of the page runs, so the key's next listener (this
// one, added after the box's own) already finds the tick that opened the box gone on: its count
// written, or its next box open.
async function closeBoxWith(page, key) {
    await page.evaluate(() => {
        const box = document.getElementById('box');
        window.afterBox = new Promise((seen) => {
            document.addEventListener('keydown', () => {
                seen({label: document.getElementById('Label1').textContent, open: box.open,
                      text: box.querySelector('.text').textContent});
            }, {capture: true, once: true});
        });
    });
    await page.keyboard.press(key);
    return page.evaluate(() => window.afterBox);
}

// A watch on the page's timeouts, added before its own scripts: window.armedTimeouts holds those
// armed and neither run nor cleared yet. Only the game's timer arms any, one at a time while it
// runs (or a message to itself, for a wait under a millisecond), so none armed means it stopped.
function watchingTheTimer() {
    const setTimeoutOfPage = window.setTimeout, clearTimeoutOfPage = window.clearTimeout;
    window.armedTimeouts = new Set();
    window.setTimeout = function (callback, ...args) {
        const handle = setTimeoutOfPage.call(this, function (...passed) {
            window.armedTimeouts.delete(handle);
            return callback.apply(this, passed);
        }, ...args);
        window.armedTimeouts.add(handle);
        return handle;
    };
    window.clearTimeout = function (handle) {
        window.armedTimeouts.delete(handle);
        return clearTimeoutOfPage.call(this, handle);
    };
}
const timerStopped = async (page) => (await page.evaluate(() => window.armedTimeouts.size)) === 0;

// A test double for a system with no timer to give, added before the page's own scripts: the next
// timeout the page asks for once window.refuseNextTimer is set is refused, as the browser's call
// would fail.
function refusingTimer() {
    const setTimeoutOfPage = window.setTimeout;
    window.setTimeout = function (...args) {
        if (window.refuseNextTimer) {
            window.refuseNextTimer = false;
            throw new Error('no timer to give');
        }
        return setTimeoutOfPage.apply(this, args);
    };
}

// Pictures as the tests compare them, read by Pillow (tests/picture_reference.py): a PAM file of
// RGBA pixels, rows from the top, after its header's "NAME VALUE" lines.
const python = process.env.PIMBOLO_PYTHON3 || '/usr/bin/python3';
const pictureStep = path.join(root, 'tests/picture_reference.py');
const references = process.env.PIMBOLO_PICTURE_REFERENCES || path.resolve(generated, '../../tests/picture-references');

function readPam(data, what) {
    const end = data.indexOf('ENDHDR\n');
    assert.ok(end > 0, `${what}: a PAM file`);
    const header = Object.fromEntries(data.toString('latin1', 0, end).split('\n').map((line) => line.split(' ')));
    assert.equal(header.TUPLTYPE, 'RGB_ALPHA', what);
    const width = Number(header.WIDTH), height = Number(header.HEIGHT);
    const pixels = data.subarray(end + 'ENDHDR\n'.length);
    assert.equal(pixels.length, width * height * 4, what);
    return {width, height, data: pixels};
}

// A stored picture's pixels as the page must show them: rows of [r, g, b, a] from the top, clear
// (a = 0) where the game draws it see-through.
function storedPicture(file) {
    const picture = readPam(readFileSync(path.join(references, file + '.pam')), file);
    const rows = [];
    for (let y = 0; y < picture.height; y++) {
        const row = [];
        for (let x = 0; x < picture.width; x++) row.push(Array.from(picture.data.subarray((y * picture.width + x) * 4, (y * picture.width + x) * 4 + 4)));
        rows.push(row);
    }
    return rows;
}

// A screenshot of a page rectangle (or of the whole view), as device pixels: the browser's PNG read
// by Pillow.
async function screenPixels(page, clip) {
    const png = Buffer.from(await page.screenshot(clip ? {clip, encoding: 'base64'} : {encoding: 'base64'}), 'base64');
    const read = spawnSync(python, ['-B', pictureStep, '-', '-', 'opaque'], {input: png, maxBuffer: 1 << 28});
    assert.equal(read.status, 0, `the picture step read the screenshot: ${read.stderr}`);
    return readPam(read.stdout, 'a screenshot');
}

for (const browserName of ['chromium', 'firefox']) describe(`the page in ${browserName}`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    it('builds the window from the layout table: places, stacking, captions, hints and fonts', async () => {
        const {page, errors} = await openGame(browser, server.url);
        sameText(await page.title(), facts.caption, 'document title');
        // The icon under its name with its content's hash: pimbolo.ico as pimbolo.1a2b3c4d.ico.
        const [iconStem, iconKind] = facts.form.icon.split('.');
        assert.match(await page.$eval('link[rel=icon]', (e) => e.getAttribute('href')), new RegExp(`/${iconStem}\\.[0-9a-f]{8}\\.${iconKind}$`));
        const form = await page.$eval('#' + facts.form.name, (e) => {
            const probe = document.createElement('div');
            probe.style.background = 'ButtonFace';
            document.body.append(probe);
            const buttonFace = getComputedStyle(probe).backgroundColor;
            probe.remove();
            const r = e.getBoundingClientRect();
            return {width: r.width, height: r.height, background: getComputedStyle(e).backgroundColor, buttonFace};
        });
        assert.deepEqual([form.width, form.height], [facts.form.width, facts.form.height]);
        assert.equal(form.background, form.buttonFace);

        const kinds = {Ball: 'IMG', FloorBar: 'IMG', CountLabel: 'DIV', InstructionsLabel: 'DIV', StartButton: 'BUTTON', EndButton: 'BUTTON'};
        let layers = [];
        for (const p of facts.parts) {
            assert.deepEqual(await rectOf(page, p.name), {left: p.left, top: p.top, width: p.width, height: p.height}, p.name);
            const e = await page.$eval('#' + p.name, (e) => ({
                tag: e.tagName, z: Number(getComputedStyle(e).zIndex), hint: e.getAttribute('title') ?? '',
                font: getComputedStyle(e).fontSize, family: getComputedStyle(e).fontFamily, parent: e.parentElement.id,
            }));
            assert.equal(e.tag, kinds[p.role], p.name);
            assert.equal(e.parent, facts.form.name, p.name);
            sameText(e.hint, p.hint, p.name + ' hint');
            assert.equal(e.font, p.fontPixels + 'px', p.name);
            assert.ok(e.family.startsWith(`"${facts.pageFace}"`), `${p.name}: ${e.family}`);
            layers.push({name: p.name, z: e.z, button: e.tag === 'BUTTON'});
        }
        // Later parts above earlier ones, and the buttons above every picture and label.
        for (let i = 1; i < layers.length; i++) assert.ok(layers[i].z > layers[i - 1].z, layers[i].name);
        const topOfRest = Math.max(...layers.filter((l) => !l.button).map((l) => l.z));
        for (const l of layers.filter((l) => l.button)) assert.ok(l.z > topOfRest, l.name);
        // The floor bar covers a ball that sank behind it.
        const covered = await page.evaluate((ball, floor) => {
            const b = document.getElementById(ball);
            b.style.top = '330px';
            const r = b.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + 16, r.top + 20).id;
            b.style.top = '280px';
            return hit;
        }, part('Ball', 9).name, part('FloorBar').name);
        assert.equal(covered, part('FloorBar').name);
        assert.ok(await page.evaluate((face, text) => document.fonts.check(`12px "${face}"`, text), facts.pageFace,
            part('CountLabel').caption));
        // No context menu, dragging or text selection on the pictures.
        const pictures = await page.evaluate((ids) => ids.map((id) => {
            const e = document.getElementById(id);
            const refused = (type, Kind) => {
                const event = new Kind(type, {bubbles: true, cancelable: true});
                e.dispatchEvent(event);
                return event.defaultPrevented;
            };
            return [refused('contextmenu', MouseEvent), refused('dragstart', DragEvent), getComputedStyle(e).userSelect];
        }), facts.parts.filter((p) => p.role === 'Ball' || p.role === 'FloorBar').map((p) => p.name));
        for (const p of pictures) assert.deepEqual(p, [true, true, 'none']);
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('shows the game texts exactly, breaking lines only at the game\'s line breaks', async () => {
        const {page, errors} = await openGame(browser, server.url);
        for (const p of facts.parts.filter((p) => p.role !== 'Ball' && p.role !== 'FloorBar')) {
            const expected = p.role === 'InstructionsLabel' ? facts.instructions : p.caption;
            sameText(await page.$eval('#' + p.name, (e) => e.textContent), expected, p.name);
        }
        // One rendered line per line of text, none wider than its label.
        const lines = await page.evaluate((ids) => ids.map((id) => {
            const e = document.getElementById(id);
            const range = document.createRange();
            range.selectNodeContents(e);
            const rects = [...range.getClientRects()].filter((r) => r.width > 0);
            const box = e.getBoundingClientRect();
            const tops = [...new Set(rects.map((r) => r.top))].sort((a, b) => a - b);
            return {id, lines: tops.length, pitches: [...new Set(tops.slice(1).map((top, i) => top - tops[i]))],
                    inside: rects.every((r) => r.right <= box.right + 0.5 && r.bottom <= box.bottom + 0.5)};
        }), [part('CountLabel').name, part('InstructionsLabel').name]);
        // The instructions' lines stand the window's line pitch apart, as in every front end.
        assert.deepEqual(lines, [
            {id: part('CountLabel').name, lines: 1, pitches: [], inside: true},
            {id: part('InstructionsLabel').name, lines: facts.instructions.split('\n').length,
             pitches: [facts.form.linePixels], inside: true},
        ]);
        // A three-digit count still fits on one line.
        const wide = await page.$eval('#' + part('CountLabel').name, (e, text) => {
            const old = e.textContent;
            e.textContent = text;
            const fits = e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight;
            e.textContent = old;
            return fits;
        }, facts.countTexts[80].replace('80', '888'));
        assert.ok(wide);
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('plays a whole game to its verdict box; the box is modal, centred and closed by Enter', async () => {
        const {page, errors} = await openGame(browser, server.url, {beforeLoad: watchingTheTimer});
        await watchTicks(page);
        await click(page, part('StartButton').name);
        assert.equal(await enabled(page, part('StartButton').name), false);
        await click(page, part('Ball', 1).name);
        const box = await waitForBox(page);
        sameText(box.caption, boxTitle, 'box caption');
        sameText(box.text, facts.verdicts[1], 'verdict');
        assert.equal(box.button, facts.page.ok);
        assert.ok(box.focused, 'OK has the focus');
        assert.equal(box.icon.shown, false, 'the plain box shows no icon');
        assert.ok(Math.abs(box.centre.x - box.viewport.x) <= 1 && Math.abs(box.centre.y - box.viewport.y) <= 1,
            JSON.stringify(box));
        // Tab and Shift+Tab keep the focus on OK: the browser never takes it to its own toolbar,
        // from where Enter and Escape would no longer reach the box.
        await page.evaluate(() => {
            window.tabsKept = [];
            addEventListener('keydown', (event) => { if (event.key === 'Tab') window.tabsKept.push(event.defaultPrevented); });
        });
        await page.keyboard.press('Tab');
        await page.keyboard.down('Shift'); await page.keyboard.press('Tab'); await page.keyboard.up('Shift');
        assert.deepEqual(await page.evaluate(() => window.tabsKept), [true, true], 'Tab and Shift+Tab stay in the box');
        assert.equal(await page.evaluate(() => document.activeElement === document.querySelector('#box button')), true, 'OK keeps the focus');
        // While the box is open the window takes no input.
        await click(page, part('StartButton').name);
        await click(page, part('Ball', 2).name);
        await page.keyboard.press('Enter');
        assert.equal(await boxOpen(page), false);
        assert.ok(await timerStopped(page), 'no game started behind the box');
        assert.equal(await enabled(page, part('StartButton').name), true);
        assert.equal(await enabled(page, part('EndButton').name), true);
        sameText(await label1(page), facts.countTexts[1], 'Label1');
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('stops a game with the idle-ball warning at the 21st click; Escape closes it', async () => {
        const {page, errors} = await openGame(browser, server.url);
        await watchTicks(page);
        await click(page, part('StartButton').name);
        // Balls 1 to 8 sent up, then clicked down and up again a tick apart, so that none falls;
        // ball 9 idles. The ticks are held, so each click finds its ball where it is. Clicks on one
        // ball land 12 px apart: a ball sent down and up again is back where it was, and two clicks
        // on one spot within the double-click time are a double-click.
        await holdTicks(page);
        for (let n = 1; n <= 8; n++) await click(page, part('Ball', n).name);
        for (let n = 9; n <= 21; n++) {
            if (n % 2 === 0 || n === 9) await nextTicks(page);
            const at = await pointIn(page, part('Ball', 1 + (Math.floor((n - 9) / 2) % 8)).name, n % 2 ? 0.3 : 0.7);
            await page.mouse.click(at.x, at.y);
        }
        // The warning comes with the next tick.
        await nextTicks(page);
        const box = await waitForBox(page, 5000);
        sameText(box.text, facts.idleBallWarning, 'warning');
        sameText(box.caption, boxTitle, 'box caption');
        const after = await closeBoxWith(page, 'Escape');
        assert.equal(after.open, false, 'closed');
        sameText(after.label, facts.countTexts[21], 'Label1 as the box closes');
        assert.equal(await enabled(page, part('StartButton').name), true);
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('shows the warning and then the verdict when both come in one tick', async () => {
        const {page, errors} = await openGame(browser, server.url);
        await click(page, part('StartButton').name);
        // Clicks fed to the game's own event entry points, at the exact tick they are needed: ball 1
        // sent down until it has passed the fall limit, then 19 clicks on balls 2 to 8 before the
        // tick that sees it, so that tick finds both an idle ball and a fallen one.
        await page.evaluate((balls, button, mouse) => {
            // A left mouse press and release on the ball's centre, each a second after the last:
            // no double-click.
            let time = performance.now();
            const topOf = (b) => parseFloat(document.getElementById(b.name).style.top || b.top);
            const clickBall = (b) => {
                const x = b.left + b.width / 2, y = topOf(b) + b.height / 2;
                _pimbolo_pointer_press(Page.form, button, x, y, time += 1000, mouse, 1);
                _pimbolo_pointer_release(Page.form, button, x, y, time += 10, mouse, 1);
            };
            clickBall(balls[0]);
            clickBall(balls[0]);
            // Told of ball 1's move once the tick that made it has run, before the next tick.
            const fell = new MutationObserver(() => {
                if (topOf(balls[0]) <= 300) return;
                fell.disconnect();
                for (let i = 0; i < 19; i++) clickBall(balls[1 + (i % 7)]);
            });
            fell.observe(document.getElementById(balls[0].name), {attributes: true, attributeFilter: ['style']});
        }, facts.parts.filter((p) => p.role === 'Ball'), leftButton, mousePointer);
        const first = await waitForBox(page, 5000);
        sameText(first.text, facts.idleBallWarning, 'first the warning');
        // The tick goes on as the warning closes, to the verdict's box.
        const between = await closeBoxWith(page, 'Enter');
        assert.equal(between.open, true, 'the verdict open as the warning closes');
        sameText(between.text, facts.verdicts[21], 'then the verdict');
        const second = await waitForBox(page, 5000);
        sameText(second.text, facts.verdicts[21], 'then the verdict');
        const after = await closeBoxWith(page, 'Enter');
        assert.equal(after.open, false, 'closed');
        sameText(after.label, facts.countTexts[21], 'Label1 as the verdict closes');
        assert.equal(await enabled(page, part('StartButton').name), true);
        assert.deepEqual(errors, []);
        await page.close();
    });

    // The pointer table's rows are the desktop's (below); these are the page's own: a finger's taps,
    // and the browser's double-click sent as one.
    it('counts taps and the browser\'s own double-click by the desktop\'s gesture rules', async () => {
        const {page, errors} = await openGame(browser, server.url);
        await watchTicks(page);
        await click(page, part('StartButton').name);
        // Held, so that the second press of a double finds its ball where the first did.
        await holdTicks(page);
        const mouse = page.mouse;
        const cases = [
            {what: 'a quick double-click counts once', ball: 4, counts: 1, act: async (c) => { await mouse.click(c.x, c.y, {count: 2}); }},
            {what: 'a tap on a touch screen', ball: 8, counts: 1, act: async (c) => { await page.touchscreen.tap(c.x, c.y); }},
            // A finger lands less exactly than a mouse: a second tap 5 px beside the first is a double tap.
            {what: 'a quick double tap counts once', ball: 9, counts: 1, act: async (c) => {
                await page.touchscreen.tap(c.x, c.y); await page.touchscreen.tap(c.x + 5, c.y); }},
        ];
        for (const c of cases) {
            await nextTicks(page);
            const before = await countShown(page);
            await c.act(await pointIn(page, part('Ball', c.ball).name));
            await nextTicks(page);
            assert.equal(await countShown(page) - before, c.counts, c.what);
        }
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('ends the game with End: the page closes, or gives way to a notice where it may not', async () => {
        // Opened by the game's own page, the window may close itself.
        const {page: opener, errors} = await openGame(browser, server.url, {beforeLoad: watchingTheTimer});
        const popupOpened = new Promise((resolve) => opener.once('popup', resolve));
        await opener.evaluate((url) => { window.game = window.open(url, '_blank', 'popup'); }, server.url);
        const popup = await within(20000, 'the game\'s own window opening', popupOpened);
        // Watched from the opener, through the window it holds: the popup starts on a blank page
        // and only then loads the game, and a wait run in the popup itself may stay with that blank
        // page for good (Firefox's, where the popup was not yet loading when the wait began).
        await opener.waitForFunction(() => window.game.document.body?.classList.contains('ready'));
        const closed = new Promise((resolve) => popup.once('close', resolve));
        await click(popup, part('StartButton').name);
        // The window may be gone before the mouse button's release is acknowledged.
        await click(popup, part('EndButton').name).catch((error) => {
            if (!/Target closed/i.test(String(error))) throw error;
        });
        await within(20000, 'the game\'s window closing itself at End', closed);

        // With history behind it, the browser keeps it open: a notice, and nothing runs on.
        const page = opener;
        await page.goto(server.url + '?again', {waitUntil: 'load'});
        await page.waitForFunction(() => document.body.classList.contains('ready'));
        await watchTicks(page);
        await click(page, part('StartButton').name);
        await nextTicks(page);
        await click(page, part('EndButton').name);
        const notice = await page.$eval('#ended', (e) => ({hidden: e.hidden, text: e.textContent, link: e.querySelector('a').getAttribute('href')}));
        assert.equal(notice.hidden, false);
        assert.ok(notice.text.includes(facts.page.ended) && notice.text.includes(facts.page.playAgain));
        assert.equal(notice.link, './');
        assert.equal(await page.$('#' + facts.form.name), null, 'the game area is gone');
        assert.equal(await boxOpen(page), false, 'no verdict');
        assert.ok(await timerStopped(page), 'the timer stopped');
        assert.deepEqual(errors.filter((e) => !/Scripts may close only the windows/.test(e)), []);
        await page.close();
    });

    it('holds its ticks for a test: none comes while held, and each one let through is one tick of the game', async () => {
        const {page, errors} = await openGame(browser, server.url);
        await watchTicks(page);
        await click(page, part('StartButton').name);
        await holdTicks(page);
        const ball = part('Ball', 1), step = facts.startSteps[0];
        await click(page, ball.name);  // launched: it moves at every tick from here on
        // Each move of the ball, with the tick it came in.
        const from = await page.evaluate((id) => {
            window.moves = [];
            const picture = document.getElementById(id);
            new MutationObserver(() => window.moves.push({top: parseFloat(picture.style.top), tick: window.ticks}))
                .observe(picture, {attributes: true, attributeFilter: ['style']});
            return window.ticks;
        }, ball.name);
        // The timer's wait for the next tick ends, and is held; four periods after it was due, no
        // tick has come and the ball has not moved.
        await page.waitForFunction(() => window.tickHold.kept.length > 0 &&
            performance.now() > window.tickHold.kept[0].due + 4 * window.tickHold.longest, {timeout: 10000}).catch(() => {
            throw new Error("the timer's wait for its next tick did not end, held, four periods before the deadline");
        });
        assert.deepEqual(await page.evaluate(() => ({moves: window.moves, ticks: window.ticks})), {moves: [], ticks: from}, 'nothing moved while held');
        assert.equal(parseFloat(await page.$eval('#' + ball.name, (e) => getComputedStyle(e).top)), ball.top);
        // Three let through: three ticks, one move of one step in each.
        await nextTicks(page, 3);
        assert.deepEqual(await page.evaluate(() => window.moves),
            [1, 2, 3].map((k) => ({top: ball.top - k * step, tick: from + k})));
        // Let go, the timer runs on by itself.
        await freeTicks(page);
        await nextTicks(page, 2);
        assert.ok((await page.evaluate(() => window.moves.length)) >= 5, 'the ball moves on');
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('ticks on a fixed grid that never drifts, and never makes up a late tick in a burst', async () => {
        const {page, errors} = await openGame(browser, server.url);
        await watchTicks(page);
        await click(page, part('StartButton').name);
        // Ball 1 launched: it moves at every tick from then on (far longer than the test runs), so
        // its moves are the ticks as the player sees them, a made-up tick included.
        await click(page, part('Ball', 1).name);
        await page.evaluate((id) => {
            window.moves = [];
            new MutationObserver(() => window.moves.push(performance.now()))
                .observe(document.getElementById(id), {attributes: true, attributeFilter: ['style']});
        }, part('Ball', 1).name);
        await page.waitForFunction(() => window.moves.length >= 5, {timeout: 20000});
        // The page is held up for five periods, as a busy or hidden page would be.
        await page.evaluate(() => { const until = performance.now() + 500; while (performance.now() < until); });
        await page.waitForFunction(() => window.moves.length >= 10, {timeout: 20000});
        const {log, moves} = await page.evaluate(() => ({log: window.tickLog, moves: window.moves}));
        const period = 100;
        const gaps = moves.slice(1).map((m, i) => m - moves[i]);
        const late = gaps.findIndex((gap) => gap > 3 * period);
        assert.ok(late >= 0, `one tick came late: ${gaps}`);
        // After it, the next tick a period later: none made up. A made-up tick would come at once,
        // in the same few milliseconds; the moves are seen a moment after each tick, and on a busy
        // machine that moment varies by a few milliseconds (the waits' own delays are checked
        // exactly below).
        assert.ok(gaps[late + 1] >= period / 2, `a burst after the late tick: ${gaps}`);
        // Every long wait ends where the grid says: between a millisecond before the time it was
        // armed for (the clock's step) and a millisecond after (the page waits out the fraction).
        // The waits of one run point at one grid, whatever each tick's lateness: a timer that
        // drifted would leave no origin they all agree on. A tick that came a whole period late
        // starts a grid of its own, a period after it.
        let origin = null, k = 0, regrids = 0;
        for (const wait of log) {
            const due = [wait.at + wait.delay - 1, wait.at + wait.delay + 1];
            k += 1;
            const onGrid = origin && [Math.max(origin[0], due[0] - k * period), Math.min(origin[1], due[1] - k * period)];
            if (onGrid && onGrid[0] <= onGrid[1]) {
                origin = onGrid;
                continue;
            }
            assert.ok(!origin || wait.at > origin[1] + (k - 1) * period + period - 2, `the wait armed at ${wait.at} off the grid`);
            if (origin) {
                regrids += 1;
                assert.ok(wait.delay >= period - 2, 'after a tick a whole period late, the next one a period after it');
            }
            origin = due;
            k = 0;
        }
        assert.ok(regrids >= 1, 'a new grid after the late tick');
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('fits a phone\'s screen, shrunk, with taps landing where the balls are drawn', {skip: browserName !== 'chromium' && 'phone emulation is Chromium\'s'}, async () => {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
        await page.goto(server.url, {waitUntil: 'load'});
        await page.waitForFunction(() => document.body.classList.contains('ready'));
        await watchTicks(page);
        const form = await page.$eval('#' + facts.form.name, (e) => e.getBoundingClientRect().toJSON());
        assert.ok(form.left >= 0 && form.right <= 390 && form.width < facts.form.width, JSON.stringify(form));
        const tap = async (id, fx, fy) => { const at = await pointIn(page, id, fx, fy); await page.touchscreen.tap(at.x, at.y); };
        await tap(part('StartButton').name, 0.5, 0.5);
        await nextTicks(page);
        assert.equal(await enabled(page, part('StartButton').name), false);
        await tap(part('Ball', 3).name, 1.05, 0.5);  // just right of the drawn ball
        await nextTicks(page);
        sameText(await label1(page), facts.countTexts[0], 'beside the ball');
        await tap(part('Ball', 3).name, 0.95, 0.5);  // just inside its right edge
        await nextTicks(page);
        sameText(await label1(page), facts.countTexts[1], 'on the ball');
        await context.close();
    });

    it('shows a refused timer in the error box, with the error icon, and lets the player start again', async () => {
        const {page, errors} = await openGame(browser, server.url, {beforeLoad: refusingTimer});
        await watchTicks(page);
        const start = part('StartButton').name;
        // Start pressed with the mouse, then from the keyboard: the box opens from the key's press too.
        const presses = [
            {how: 'a click', press: () => click(page, start)},
            {how: 'Enter', press: async () => {
                await page.$eval('#' + start, (e) => e.focus());
                await page.keyboard.press('Enter');
            }},
        ];
        for (const {how, press} of presses) {
            await page.evaluate(() => { window.refuseNextTimer = true; });
            await press();
            const box = await waitForBox(page, 5000);
            sameText(box.text, facts.timerRefused, `error text after ${how}`);
            sameText(box.caption, boxTitle, 'box caption');
            assert.ok(box.icon.shown && box.icon.width === 32 && box.icon.height === 32, `the error icon: ${JSON.stringify(box.icon)}`);
            assert.ok(box.icon.left < box.textLeft, 'the icon stands before the text');
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => !document.getElementById('box').open);
            assert.equal(await enabled(page, start), true, `Start after ${how}`);
            assert.equal(await enabled(page, part('EndButton').name), true);
        }
        await click(page, start);
        await nextTicks(page);
        assert.equal(await enabled(page, part('StartButton').name), false, 'the next Start plays');
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('says so on the page when the game cannot load or fails, never a blank page', async () => {
        const page = await (await browser.createBrowserContext()).newPage();
        await page.setRequestInterception(true);
        page.on('request', (request) => (request.url().endsWith('.wasm') ? request.abort() : request.continue()));
        await page.goto(server.url, {waitUntil: 'load'});
        await page.waitForSelector('#failure:not([hidden])', {visible: true});
        sameText(await page.$eval('#failure .message', (e) => e.textContent), facts.page.loadFailed, 'load failure');
        await page.close();

        const {page: running} = await openGame(browser, server.url, {beforeLoad: watchingTheTimer});
        await watchTicks(running);
        await click(running, part('StartButton').name);
        await running.evaluate(() => setTimeout(() => { throw new Error('a fault in the page'); }, 0));
        await running.waitForSelector('#failure:not([hidden])', {visible: true});
        sameText(await running.$eval('#failure .message', (e) => e.textContent), facts.page.pageFailed, 'page failure');
        assert.ok(await timerStopped(running), 'the game stopped');
        await running.close();
    });
});

describe('the page offline and as an app', () => {
    let browser;
    before(async () => { browser = await browserFor('chromium'); });

    it('plays offline after its first visit, and can be installed', async () => {
        const own = await serve();
        const {page, errors} = await openGame(browser, own.url, {ownProfile: true});
        await page.evaluate(() => navigator.serviceWorker.ready);
        const session = await page.createCDPSession();
        const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
        const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
        assert.equal(manifest.start_url, './');
        assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
        // Each icon is served at the size the manifest gives it.
        const served = await page.evaluate((icons) => Promise.all(icons.map(async (icon) => {
            const picture = new Image();
            picture.src = icon.src;
            await picture.decode();
            return picture.naturalWidth + 'x' + picture.naturalHeight;
        })), manifest.icons);
        assert.deepEqual(served, manifest.icons.map((i) => i.sizes));
        await own.stop();  // the server is gone: only the service worker can answer now
        await page.reload({waitUntil: 'load'});
        await page.waitForFunction(() => document.body.classList.contains('ready') && document.fonts.status === 'loaded');
        assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
        sameText(await page.$eval('#' + part('InstructionsLabel').name, (e) => e.textContent), facts.instructions, 'offline');
        await watchTicks(page);
        await click(page, part('StartButton').name);
        await nextTicks(page);
        assert.equal(await enabled(page, part('StartButton').name), false, 'a game runs offline');
        const pictures = await page.$$eval('img', (all) => all.every((i) => i.complete && i.naturalWidth > 0));
        assert.ok(pictures, 'every picture came from the cache');
        assert.deepEqual(errors, []);
        await page.close();
    });
});

for (const [browserName, scale] of [['chromium', 1], ['chromium', 2], ['firefox', 1], ['firefox', 2]]) {
    describe(`the pictures in ${browserName} at a device-pixel ratio of ${scale}`, () => {
        let browser;
        before(async () => { browser = await browserFor(browserName); });

        it('draws every ball pixel exactly, white see-through, and the floor solid', async () => {
            const {page, errors} = await openGame(browser, server.url, {viewport: {width: 800, height: 600, deviceScaleFactor: scale}});
            const origin = await page.$eval('#' + facts.form.name, (e) => { const r = e.getBoundingClientRect(); return {x: r.left, y: r.top}; });
            const background = (await screenPixels(page, {x: origin.x + 2, y: origin.y + 2, width: 1, height: 1})).data.slice(0, 3);
            for (const p of facts.parts.filter((p) => p.role === 'Ball' || p.role === 'FloorBar')) {
                const stored = storedPicture(p.picture);
                const shot = await screenPixels(page, {x: origin.x + p.left, y: origin.y + p.top, width: p.width, height: p.height});
                assert.deepEqual([shot.width, shot.height], [p.width * scale, p.height * scale]);
                let wrong = 0, first = '';
                for (let y = 0; y < shot.height; y++) {
                    for (let x = 0; x < shot.width; x++) {
                        // Stretched pictures map each device pixel back to its source pixel.
                        const sx = Math.floor(x / scale * stored[0].length / p.width);
                        const sy = Math.floor(y / scale * stored.length / p.height);
                        const source = stored[sy][sx];
                        const expected = source[3] === 0 ? background : source.slice(0, 3);
                        const at = (y * shot.width + x) * 4;
                        const got = Array.from(shot.data.slice(at, at + 3));
                        if (got.join() !== expected.join()) {
                            if (!wrong) first = `${p.name} (${x},${y}): ${got} for ${expected}`;
                            wrong++;
                        }
                    }
                }
                assert.equal(wrong, 0, first);
            }
            assert.deepEqual(errors, []);
            await page.close();
        });
    });
}

// Zoom as the browser does it (its device-pixel ratio and, with it, a view of fewer CSS pixels in
// a 1200×780 window) and small views: the window is drawn with a whole number of device pixels
// for each of its pixels, so every ball is crisp and one shape at any height.
const zoomRows = [
    {what: 'zoomed to 110 %', zoom: 1.1, pixels: 1},
    {what: 'zoomed to 175 %', zoom: 1.75, pixels: 2},
    {what: 'zoomed to 250 %', zoom: 2.5, pixels: 2},
    {what: 'a phone\'s screen', view: {width: 390, height: 844, deviceScaleFactor: 3}, pixels: 2},
    {what: 'a narrow view at a device-pixel ratio of 2', view: {width: 360, height: 640, deviceScaleFactor: 2}, pixels: 1},
    {what: 'a window smaller than the game', view: {width: 400, height: 300, deviceScaleFactor: 1}, pixels: 1, scrolls: true},
    // High contrast: the window keeps its edge and the balls their outlines.
    {what: 'forced colours', view: {width: 800, height: 600, deviceScaleFactor: 1}, pixels: 1, forced: true},
];

for (const browserName of ['chromium', 'firefox']) describe(`the window in ${browserName} at any zoom`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    for (const row of zoomRows) it(`${row.what}: ${row.pixels} device pixels for each pixel of the balls`, {
        skip: row.forced && browserName !== 'chromium' && 'forced colours are emulated through Chromium\'s DevTools protocol',
    }, async () => {
        const viewport = row.view ?? {width: Math.round(1200 / row.zoom), height: Math.round(780 / row.zoom), deviceScaleFactor: row.zoom};
        const {page, errors} = await openGame(browser, server.url, {viewport});
        if (row.forced) {
            const session = await page.createCDPSession();
            await session.send('Emulation.setEmulatedMedia', {features: [{name: 'forced-colors', value: 'active'}]});
            assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches));
        }
        const ratio = viewport.deviceScaleFactor;
        const form = await page.$eval('#' + facts.form.name, (e) => e.getBoundingClientRect().toJSON());
        const scale = row.pixels / ratio;
        assert.ok(Math.abs(form.width - facts.form.width * scale) < 0.01, `window ${form.width} CSS px wide`);
        const scrolls = await page.evaluate(() => document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight);
        assert.equal(scrolls, Boolean(row.scrolls), 'the page scrolls only where the window does not fit');
        if (!row.scrolls) {
            assert.ok(form.left >= 0 && form.top >= 0 && form.right <= viewport.width && form.bottom <= viewport.height, JSON.stringify(form));
            // Centred in the whole view: measured without a scroll bar.
            const view = await page.evaluate(() => document.documentElement.clientWidth);
            assert.ok(Math.abs(form.left - (view - form.right)) <= 1 / ratio + 0.01, `margins ${form.left} and ${view - form.right}`);
        }
        const balls = facts.parts.filter((p) => p.role === 'Ball');
        for (const shift of [0, 1]) {
            // Every ball at a height of its own between the instructions and the floor, then all one
            // pixel lower; a page that scrolls is scrolled to them.
            await page.evaluate((balls, shift) => {
                for (const b of balls) document.getElementById(b.name).style.top = (120 + 19 * b.ball + shift) + 'px';
                scrollTo(0, document.documentElement.scrollHeight);
            }, balls, shift);
            const shot = await screenPixels(page, null);
            const pixel = (x, y) => Array.from(shot.data.slice((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3)).join();
            const rects = await page.evaluate((ids) => ids.map((id) => document.getElementById(id).getBoundingClientRect().toJSON()),
                [facts.form.name, ...balls.map((b) => b.name)]);
            const formAt = {x: rects[0].left * ratio, y: rects[0].top * ratio};
            assert.ok(Math.abs(formAt.x - Math.round(formAt.x)) < 0.02 && Math.abs(formAt.y - Math.round(formAt.y)) < 0.02,
                `the window starts on a device pixel: ${JSON.stringify(formAt)}`);
            const background = pixel(Math.round(formAt.x) + 2 * row.pixels, Math.round(formAt.y) + 2 * row.pixels);
            assert.equal(pixel(Math.round(formAt.x) - 1, Math.round(formAt.y) + 40), '44,62,71', 'the window\'s edge');
            balls.forEach((b, i) => {
                const r = rects[i + 1];
                const x0 = Math.round(r.left * ratio), y0 = Math.round(r.top * ratio);
                assert.ok(Math.abs(r.left * ratio - x0) < 0.02 && Math.abs(r.top * ratio - y0) < 0.02, `${b.name} on device pixels`);
                const stored = storedPicture(b.picture);
                let wrong = 0, first = '';
                for (let y = 0; y < b.height * row.pixels; y++) {
                    for (let x = 0; x < b.width * row.pixels; x++) {
                        const source = stored[Math.floor(y / row.pixels)][Math.floor(x / row.pixels)];
                        const expected = source[3] === 0 ? background : source.slice(0, 3).join();
                        const got = pixel(x0 + x, y0 + y);
                        if (got !== expected) {
                            if (!wrong) first = `${b.name} at top ${120 + 19 * b.ball + shift} (${x},${y}): ${got} for ${expected}`;
                            wrong++;
                        }
                    }
                }
                assert.equal(wrong, 0, first);
            });
        }
        // The pointer still lands where the ball is drawn, the page scrolled to what it clicks.
        await watchTicks(page);
        await page.evaluate((balls) => { for (const b of balls) document.getElementById(b.name).style.top = b.top + 'px'; }, balls);
        const seen = (id) => page.$eval('#' + id, (e) => e.scrollIntoView({block: 'nearest', inline: 'nearest'}));
        await seen(part('StartButton').name);
        await click(page, part('StartButton').name);
        await nextTicks(page);
        await seen(part('Ball', 3).name);
        await click(page, part('Ball', 3).name);
        await nextTicks(page);
        sameText(await label1(page), facts.countTexts[1], 'a click on the drawn ball');
        assert.deepEqual(errors, []);
        await page.close();
    });
});

// What a player feels, event by event: the desktop's double-click time, Space let go, and the focus
// and keys around a box. Real mouse and keys; the rules behind them are the core's.
for (const browserName of ['chromium', 'firefox']) describe(`the page's events in ${browserName}`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    it('takes a second click on a ball within the double-click time as the second press of a double-click', async () => {
        const {page, errors} = await openGame(browser, server.url);
        await watchTicks(page);
        await click(page, part('StartButton').name);
        // The ticks held, the ball stays under the pointer between the two clicks.
        await holdTicks(page);
        const cases = [
            {what: 'two clicks 200 ms apart count once', ball: 3, gap: 200, counts: 1},
            {what: 'two clicks 600 ms apart count twice', ball: 6, gap: 600, counts: 2},
        ];
        await page.evaluate(() => {
            window.presses = [];
            addEventListener('pointerdown', (event) => { window.presses.push(event.timeStamp); }, true);
        });
        for (const c of cases) {
            await nextTicks(page);
            const before = await countShown(page);
            const at = await pointIn(page, part('Ball', c.ball).name);
            await page.mouse.click(at.x, at.y);
            await new Promise((done) => setTimeout(done, c.gap));  // the gap itself, not a wait for the page
            await page.mouse.click(at.x, at.y);
            await nextTicks(page);
            // The gap the browser stamped on the presses is the one the game saw: on a busy machine
            // 200 ms asked for may come out longer than the double-click time, and then it is two clicks.
            const [first, second] = (await page.evaluate(() => window.presses)).slice(-2);
            const counts = second - first < kDoubleClickMs ? 1 : 2;
            if (c.counts === 2) assert.ok(second - first >= kDoubleClickMs, `${c.what}: ${second - first} ms apart`);
            assert.equal(await countShown(page) - before, counts, `${c.what}: ${second - first} ms apart`);
        }
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('shows no focus mark on Start until a key moves the focus, as a desktop', async () => {
        const {page, errors} = await openGame(browser, server.url);
        const marked = () => page.evaluate(() => document.activeElement.matches(':focus-visible'));
        assert.equal(await focused(page), part('StartButton').name, 'the focus starts on Start');
        assert.equal(await marked(), false, 'no mark before any key');
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), part('EndButton').name);
        assert.equal(await marked(), true, 'Tab shows the mark');
        await page.keyboard.down('Shift');
        await page.keyboard.press('Tab');
        await page.keyboard.up('Shift');
        assert.equal(await focused(page), part('StartButton').name);
        assert.equal(await marked(), true, 'and it stays');
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('keeps the focus mark on OK when the player clicks beside the box', async () => {
        const {page, errors} = await openGame(browser, server.url);
        await click(page, part('StartButton').name);
        await endTheGameByAFall(page);
        const clip = await page.$eval('#box button', (e) => {
            const r = e.getBoundingClientRect();
            return {x: Math.floor(r.left) - 4, y: Math.floor(r.top) - 4, width: Math.ceil(r.width) + 8, height: Math.ceil(r.height) + 8};
        });
        const okPixels = async () => Buffer.from((await screenPixels(page, clip)).data);
        await page.mouse.move(4, 4);  // beside the box, over nothing of the game
        const opened = await okPixels();
        await page.mouse.click(4, 4);
        assert.equal(await page.evaluate(() => document.activeElement === document.querySelector('#box button')), true, 'OK keeps the focus');
        assert.ok((await okPixels()).equals(opened), 'OK looks as it did, its focus mark included');
        await page.$eval('#box button', (e) => e.blur());
        assert.ok(!(await okPixels()).equals(opened), 'OK showed a focus mark');
        assert.equal(await boxOpen(page), true, 'the click beside the box left it open');
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('tells two fingers on two balls apart: each tap counts, after any number of touches the browser took over', async () => {
        const {page, errors} = await openGame(browser, server.url);
        await watchTicks(page);
        await click(page, part('StartButton').name);
        if (browserName === 'chromium') {
            // Touches that became scrolls, each a finger of its own: they hold nothing any more, so
            // they leave the game room for every finger after them.
            const session = await page.createCDPSession();
            const beside = await pointIn(page, facts.form.name, 0.5, 0.45);
            for (let n = 0; n < 12; n++) {
                await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [beside]});
                await session.send('Input.dispatchTouchEvent', {type: 'touchCancel', touchPoints: []});
            }
        }
        await nextTicks(page);
        const before = await countShown(page);
        const a = await pointIn(page, part('Ball', 2).name), b = await pointIn(page, part('Ball', 5).name);
        const first = await page.touchscreen.touchStart(a.x, a.y);
        const second = await page.touchscreen.touchStart(b.x, b.y);
        await first.end();
        await second.end();
        await nextTicks(page);
        assert.equal(await countShown(page) - before, 2);
        assert.deepEqual(errors, []);
        await page.close();
    });
});

// ---- the keyboard after a click, and the box on a small view

// Waits, within a deadline, for FN to hold in TARGET (a page or a frame); a failure names WHAT did
// not happen.
async function waitUntil(target, what, fn, ...args) {
    await target.waitForFunction(fn, {timeout: 15000, polling: 50}, ...args).catch((error) => {
        throw new Error(`${what} did not happen: ${error.message}`);
    });
}

// PROMISE, or a failure naming WHAT once MS have passed.
function within(ms, what, promise) {
    let timer;
    const deadline = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error(`${what} did not happen within ${ms} ms`)), ms);
    });
    return Promise.race([promise, deadline]).finally(() => clearTimeout(timer));
}

// Presses KEY, which ends the game: the page closes itself, or gives way to its notice where the
// browser keeps it open (a framed game's always). Resolves to whether the page closed.
async function pressToEnd(page, game, key, what) {
    const closed = new Promise((resolve) => page.once('close', () => resolve(true)));
    await page.keyboard.press(key).catch((error) => {  // the page may be gone before the key is let go
        if (!/no such frame|detached|target closed|session closed/i.test(String(error))) throw error;
    });
    // A closed page's frame refuses the wait at once, before it is a promise.
    const notice = (async () => game.waitForSelector('#ended:not([hidden])', {timeout: 15000}))().then(() => false, () => closed);
    return within(20000, `${what} ending the game`, Promise.race([closed, notice]));
}

// The game on a host that lets other sites frame it (its own policy, without frame-ancestors),
// framed by a portal on another site (127.0.0.2) with SANDBOX as its frame's sandbox attribute, or
// none for null. Resolves to {url, game, stop}.
async function framedGame(sandbox) {
    const game = await host(site);
    try {
        const answer = await fetch(game.url, {signal: AbortSignal.timeout(10000)});
        await answer.arrayBuffer();
        const policy = answer.headers.get('content-security-policy') ?? '';
        game.shape.headers = {'content-security-policy':
            policy.split(';').filter((directive) => !/^\s*frame-ancestors\b/.test(directive)).join(';')};
        const framing = await portal(game.url, sandbox,
            {address: '127.0.0.2', width: facts.form.width + 40, height: facts.form.height + 40});
        return {url: framing.url, game: game.url, stop: async () => { await framing.stop(); await game.stop(); }};
    } catch (error) {
        await game.stop();
        throw error;
    }
}

// Opens the game where a row says: on its own page, or framed by a portal. Resolves to {page, game,
// errors, away, stop}: game is the game's document (the page or its frame), and away() puts the
// page's focus outside the game as the player would, on the page's margin or in the portal's box.
async function openWhere(browser, browserName, where) {
    if (where.frame === undefined) {
        const {page, errors} = await openGame(browser, server.url);
        const away = async () => {
            await page.mouse.click(4, 4);  // the page's margin, beside the window
            assert.equal(await page.evaluate(() => document.activeElement === document.body), true, 'the focus on the page\'s body');
            // A key pressed there is not the game's: it presses nothing, and the game keeps where its
            // focus was.
            await page.keyboard.press(keyName(browserName, 'Return'));
        };
        return {page, game: page.mainFrame(), errors, away, stop: async () => {}};
    }
    const framing = await framedGame(where.frame);
    try {
        const page = await (await browser.createBrowserContext()).newPage();
        page.once('close', () => { page.browserContext().close().catch(() => {}); });
        const errors = [];
        page.on('pageerror', (error) => errors.push(String(error)));
        await page.goto(framing.url, {waitUntil: 'load'});
        const game = page.frames().find((frame) => frame.url().startsWith(framing.game));
        assert.ok(game, `the portal frames the game: ${page.frames().map((frame) => frame.url())}`);
        await waitUntil(game, 'the framed game coming up',
            () => document.body.classList.contains('ready') && document.fonts.status === 'loaded');
        let typed = '';
        const away = async () => {
            await page.click('#search');
            await page.keyboard.type('ab');
            typed += 'ab';
            assert.equal(await page.$eval('#search', (e) => [document.activeElement === e, e.value].join()), `true,${typed}`,
                'the portal\'s box has the focus and what was typed');
        };
        // The portal's box has only what the player typed into it: no key of the game's.
        const boxKept = async () => assert.equal(await page.$eval('#search', (e) => e.value), typed, 'the portal\'s box');
        return {page, game, errors, away, boxKept, stop: async () => { await page.close(); await framing.stop(); }};
    } catch (error) {
        await framing.stop();
        throw error;
    }
}

// Where a part of the game is on the page's screen, in CSS pixels: inside the frame, where framed.
async function pointInGame(page, game, id, fx = 0.5, fy = 0.5) {
    const at = await game.$eval('#' + id, (e, fx, fy) => {
        const r = e.getBoundingClientRect();
        return {x: r.left + r.width * fx, y: r.top + r.height * fy};
    }, fx, fy);
    if (game === page.mainFrame()) return at;
    const frame = await page.$eval('#game', (e) => {
        const r = e.getBoundingClientRect();
        return {x: r.left + e.clientLeft, y: r.top + e.clientTop};
    });
    return {x: frame.x + at.x, y: frame.y + at.y};
}

// The key table's rows hold for a window that has the focus; these press on the window while the
// focus is elsewhere on the page, or in the page that frames it, as a player comes back to the game.
const wheres = [
    {what: 'on its own page, after a click on the page\'s margin'},
    {what: 'framed by another site, after typing in its box', frame: null},
    {what: 'framed in a sandbox with scripts and an origin of its own, after typing in the portal\'s box', frame: 'allow-scripts allow-same-origin'},
];
// Each at the start, where the focus is on Start, and then in a game, where it is on the window
// itself, or on End where Tab took it (onEnd).
const pressRows = [
    {part: 'InstructionsLabel', key: 'Space', inAGame: 'CountLabel'},
    {part: 'Ball', key: 'Return', inAGame: 'StartButton', onEnd: true},  // Start disabled in a game
    {part: 'FloorBar', key: 'Enter', inAGame: 'FloorBar'},
];

for (const browserName of ['chromium', 'firefox']) describe(`the keys after a click on the window in ${browserName}`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    for (const where of wheres) for (const row of pressRows) it(`${where.what}: a press on ${row.part}, then ${row.key}, and in a game on ${row.inAGame}, then ${row.onEnd ? 'Return on End' : 'Tab'}, go to the game`, async () => {
        const {page, game, errors, away, boxKept, stop} = await openWhere(browser, browserName, where);
        try {
            const start = part('StartButton').name, end = part('EndButton').name;
            const pressed = part(row.part, row.part === 'Ball' ? 5 : 0).name;
            await away();
            // A press that moves before it is let go, as a hand does: it selects nothing and drags
            // nothing, and the focus goes back to Start, unmarked.
            const from = await pointInGame(page, game, pressed, 0.3, 0.5), to = await pointInGame(page, game, pressed, 0.9, 0.6);
            await page.mouse.move(from.x, from.y);
            await page.mouse.down();
            await page.mouse.move(to.x, to.y, {steps: 4});
            await page.mouse.up();
            const after = await game.evaluate(() => ({
                focus: document.activeElement?.id, marked: document.activeElement.matches(':focus-visible'),
                selected: String(getSelection()), windowOutline: getComputedStyle(document.querySelector('main > .window')).outlineStyle,
            }));
            assert.deepEqual(after, {focus: start, marked: false, selected: '', windowOutline: 'none'}, 'after the press');
            await page.keyboard.press(keyName(browserName, row.key));
            await waitUntil(game, `${row.key} starting a game`, (id) => document.getElementById(id).disabled, start);
            await boxKept?.();
            // The game runs with the focus on the window itself, or on End where Tab takes it; away
            // again, and a press on the window gives it back there. Tab goes on from the window to
            // End, which shows its mark now that a key moved it; Return on End ends the game.
            const focusOn = () => game.evaluate(() => [document.activeElement?.id, document.activeElement.matches(':focus-visible')]);
            // The window draws no mark of its own, whatever the browser's heuristics say of it.
            assert.equal((await focusOn())[0], facts.form.name, 'the focus on the window in a game');
            if (row.onEnd) {
                await page.keyboard.press('Tab');
                assert.deepEqual(await focusOn(), [end, true], 'Tab moved the focus to End, marked');
            }
            await away();
            const inAGame = await pointInGame(page, game, part(row.inAGame).name);
            await page.mouse.click(inAGame.x, inAGame.y);
            if (row.onEnd) {
                assert.deepEqual(await focusOn(), [end, true], `after the press on ${row.inAGame}, End has the focus and its mark`);
                if (await pressToEnd(page, game, keyName(browserName, 'Return'), 'Return on End')) return;
            } else {
                assert.equal((await focusOn())[0], facts.form.name, `after the press on ${row.inAGame}, the window has the focus`);
                await page.keyboard.press('Tab');
                await waitUntil(game, 'Tab moving the focus to End', (id) => document.activeElement?.id === id, end);
                assert.equal(await game.evaluate(() => document.activeElement.matches(':focus-visible')), true, 'End shows its mark');
            }
            await boxKept?.();
            assert.deepEqual(errors, []);
        } finally {
            await stop();
            if (!page.isClosed()) await page.close();
        }
    });

    it('on its own page, a box that opens while the focus is on the page\'s margin gives it back to End as it closes', async () => {
        const {page, errors} = await openGame(browser, server.url);
        try {
            const end = part('EndButton').name;
            await click(page, part('StartButton').name);
            await page.keyboard.press('Tab');
            assert.equal(await focused(page), end);
            await page.mouse.click(4, 4);
            assert.equal(await page.evaluate(() => document.activeElement === document.body), true, 'the focus on the page\'s body');
            await verdictAfter(page, 2);
            await page.keyboard.press('Escape');
            await waitUntil(page, 'Escape closing the box', () => !document.getElementById('box').open);
            assert.equal(await focused(page), end, 'the focus back where it was in the game');
            assert.deepEqual(errors, []);
        } finally {
            await page.close();
        }
    });
});

// The verdict after CLICKS clicks in a game started, fed to the game's own event entry points (so
// that the page's focus stays where it is): ball 1 sent up and down again, so that it falls within
// a few ticks, and every other ball clicked on the way, so that none idles. Resolves once the box
// is open.
async function verdictAfter(page, clicks) {
    await page.evaluate((balls, button, mouse, clicks) => {
        let time = performance.now();
        const clickBall = (b) => {
            const x = b.left + b.width / 2, y = parseFloat(document.getElementById(b.name).style.top || b.top) + b.height / 2;
            _pimbolo_pointer_press(Page.form, button, x, y, time += 1000, mouse, 1);
            _pimbolo_pointer_release(Page.form, button, x, y, time += 10, mouse, 1);
        };
        clickBall(balls[0]);
        clickBall(balls[0]);
        for (let i = 0; i < clicks - 2; i++) clickBall(balls[1 + (i % (balls.length - 1))]);
    }, facts.parts.filter((p) => p.role === 'Ball'), leftButton, mousePointer, clicks);
    await waitUntil(page, 'the verdict box opening', () => document.getElementById('box').open);
}

// The box as the player sees it: inside the view or not, its text whole, on how many lines, and OK
// within reach.
function boxSeen(page) {
    return page.evaluate(() => {
        const box = document.getElementById('box'), text = box.querySelector('.text'), ok = box.querySelector('button');
        const view = {width: document.documentElement.clientWidth, height: document.documentElement.clientHeight};
        const inside = (r, o) => r.left >= o.left - 0.01 && r.top >= o.top - 0.01 && r.right <= o.right + 0.01 && r.bottom <= o.bottom + 0.01;
        const viewRect = {left: 0, top: 0, right: view.width, bottom: view.height};
        const range = document.createRange();
        range.selectNodeContents(text);
        const lines = [...range.getClientRects()].filter((r) => r.width > 0);
        const boxRect = box.getBoundingClientRect(), okRect = ok.getBoundingClientRect();
        const centre = {x: okRect.left + okRect.width / 2, y: okRect.top + okRect.height / 2};
        return {
            text: text.textContent, lines: new Set(lines.map((r) => Math.round(r.top))).size,
            boxInView: inside(boxRect, viewRect), okInView: inside(okRect, viewRect),
            textWhole: lines.every((r) => inside(r, text.getBoundingClientRect()) && inside(r, boxRect)) &&
                text.scrollWidth <= text.clientWidth && box.scrollWidth <= box.clientWidth,
            okReached: document.elementFromPoint(centre.x, centre.y) === ok, ok: centre,
            width: boxRect.width, rect: JSON.stringify(boxRect),
        };
    });
}

// Views a player opens the game in, and then turns the phone to with the box open. wraps: whether
// the longest verdict must take more than its one line there.
const boxViewRows = [
    {what: 'a phone at a device-pixel ratio of 2, upright, then turned', phone: true,
     views: [{width: 320, height: 480, deviceScaleFactor: 2, wraps: true}, {width: 480, height: 320, deviceScaleFactor: 2, wraps: false}]},
    {what: 'a phone at a device-pixel ratio of 3.5, turned, then upright', phone: true,
     views: [{width: 480, height: 320, deviceScaleFactor: 3.5, wraps: false}, {width: 320, height: 480, deviceScaleFactor: 3.5, wraps: true}]},
    {what: 'a window of 1280×720 zoomed to 400 %', views: [{width: 320, height: 180, deviceScaleFactor: 4, wraps: true}]},
    {what: 'a wide view', views: [{width: 800, height: 600, deviceScaleFactor: 1, wraps: false}]},
];

for (const browserName of ['chromium', 'firefox']) describe(`the box on any view in ${browserName}`, () => {
    let browser;
    before(async () => { browser = await browserFor(browserName); });

    for (const row of boxViewRows) it(`${row.what}: the longest verdict whole, and OK inside the view`, async () => {
        // A phone's page is laid out for its screen's width; Firefox emulates no phone.
        const asPhone = row.phone && browserName === 'chromium' ? {isMobile: true, hasTouch: true} : {};
        const view = ({wraps, ...size}) => ({...size, ...asPhone});
        const {page, errors} = await openGame(browser, server.url, {viewport: view(row.views[0])});
        try {
            await click(page, part('StartButton').name);
            await verdictAfter(page, 81);
            let seen;
            for (const [n, shown] of row.views.entries()) {
                if (n > 0) {
                    await page.setViewport(view(shown));
                    await viewShown(page, shown);
                }
                seen = await boxSeen(page);
                const what = `${shown.width}×${shown.height} at ${shown.deviceScaleFactor}: ${seen.rect}`;
                sameText(seen.text, facts.verdicts[81], what);
                assert.deepEqual([seen.boxInView, seen.okInView, seen.okReached, seen.textWhole], [true, true, true, true],
                    `${what}: the box and OK inside the view, OK on top, the text whole`);
                assert.equal(seen.lines > 1, shown.wraps, `${what}: ${seen.lines} lines`);
            }
            // A wide view shows the box as the game's line breaks alone lay it out.
            if (row.views.at(-1).width >= 800) assert.equal(seen.lines, facts.verdicts[81].split('\n').length);
            // OK, where it is, closes the box.
            if (asPhone.hasTouch) await page.touchscreen.tap(seen.ok.x, seen.ok.y);
            else await page.mouse.click(seen.ok.x, seen.ok.y);
            await waitUntil(page, 'OK closing the box', () => !document.getElementById('box').open);
            assert.deepEqual(errors, []);
        } finally {
            await page.close();
        }
    });
});

// ---- the shared tables of cases (tests/cases), each row in a page of its own

const keyRows = readKeys(path.join(root, 'tests/cases/keys.tsv'));
const pointerRows = readPointer(path.join(root, 'tests/cases/pointer.tsv'));

// Every row of a table is a case of the page's, as the build counts the table's rows apart from the
// reader (PIMBOLO_KEYS_ROWS, PIMBOLO_POINTER_ROWS): a reader or a test that left rows out would pass
// on fewer. Each case of a row takes its name from caseName, which counts it.
function everyRowIsACase(table) {
    const made = new Set();
    it(`has a case for every row of ${table}`, () => {
        const variable = {'keys.tsv': 'PIMBOLO_KEYS_ROWS', 'pointer.tsv': 'PIMBOLO_POINTER_ROWS'}[table];
        assert.match(process.env[variable] ?? '', /^\d+$/, `${variable}, the table's own count, is given`);
        assert.equal(made.size, Number(process.env[variable]), `the rows of ${table} that are cases here`);
    });
    return (row) => {
        made.add(row.line);
        return `${table}:${row.line}: ${row.text.replace(/\s+/g, ' ')}`;
    };
}

// A key as puppeteer's keyboard names it in each browser: through WebDriver, Firefox's 'Enter' is
// the keypad's, and its own keys name Return and keypad Enter apart.
function keyName(browserName, key) {
    const firefox = browserName === 'firefox';
    return {Space: ' ', Return: firefox ? '\uE006' : 'Enter', Enter: firefox ? '\uE007' : 'NumpadEnter',
            Tab: 'Tab', BackTab: 'Tab', Escape: 'Escape'}[key];
}
const modifierKeys = {shift: 'Shift', control: 'Control', alt: 'Alt', system: 'Meta'};

// Brings a fresh page to a row's state as a player would.
async function reachState(page, state) {
    const start = part('StartButton').name, end = part('EndButton').name;
    if (state === 'idle') return;
    if (state === 'running') {
        await page.keyboard.press(' ');
        assert.equal(await enabled(page, start), false, 'Space on the focused Start started a game');
        return;
    }
    await click(page, start);
    if (state === 'running-end' || state === 'box-end') {
        await page.keyboard.press('Tab');
        assert.equal(await focused(page), end);
    }
    if (state.startsWith('running')) return;
    await endTheGameByAFall(page);
    if (state === 'stopped') {
        await watchTheBoxClose(page);
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => window.boxClosed);
    }
}

// What a player sees of the game, in one look: where the focus is, whether Start is enabled, the
// timer stopped, the box open and the game ended.
function snapshot(page) {
    return page.evaluate((start) => ({
        focus: document.activeElement?.id, start: !document.getElementById(start)?.disabled,
        stopped: window.armedTimeouts.size === 0, box: document.getElementById('box').open,
        ended: !document.getElementById('ended').hidden,
    }), part('StartButton').name);
}

// Whether the key the box closed on has closed it for the game too: the dialog's close event has
// come, and with it the game's return from the box (its focus moves included).
async function watchTheBoxClose(page) {
    await page.evaluate(() => {
        window.boxClosed = false;
        document.getElementById('box').addEventListener('close', () => { window.boxClosed = true; }, {once: true});
    });
}

// One page for all the rows of a table, each row on a fresh load of the game (its errors counted
// from the load on); a row that left the game where the next row starts goes on from there.
class TablePage {
    constructor(browser) { this.browser = browser; this.page = null; this.errors = []; this.state = null; }

    async fresh() {
        this.state = null;
        if (!this.page || this.page.isClosed()) {
            ({page: this.page, errors: this.errors} = await openGame(this.browser, server.url, {beforeLoad: watchingTheTimer}));
            // Its worker active first: a page that a newly active worker takes over reloads itself
            // while untouched, and the next load would do so under a row's keys.
            await this.page.evaluate(async () => { await navigator.serviceWorker.ready; });
        } else {
            await this.page.goto(server.url, {waitUntil: 'load'});
            await this.page.waitForFunction(() => document.body.classList.contains('ready'));
        }
        this.errors.length = 0;
        return this.page;
    }

    // The page in the row's state, reused where the last row left it there.
    async inState(state) {
        if (this.state === state && !this.page.isClosed()) {
            this.state = null;  // until this row has passed
            return this.page;
        }
        const page = await this.fresh();
        await reachState(page, state);
        return page;
    }

    async close() { if (this.page && !this.page.isClosed()) await this.page.close(); }
}

for (const browserName of ['chromium', 'firefox']) describe(`the key table in ${browserName}`, () => {
    let browser, table;
    before(async () => { browser = await browserFor(browserName); table = new TablePage(browser); });
    after(async () => { await table.close(); });

    // Each row's modifiers down, its key down, its repeats (the same key down again, which the
    // browser flags as a repeat), its release and the modifiers up, on a page in the row's state.
    // The rows run state by state, so that a row that changed nothing hands its page on.
    const byState = [...keyRows].sort((a, b) => states.indexOf(a.state) - states.indexOf(b.state));
    const caseName = everyRowIsACase('keys.tsv');
    for (const row of byState) it(caseName(row), async () => {
        const page = await table.inState(row.state);
        const start = part('StartButton').name, end = part('EndButton').name;
        const inABox = row.state.startsWith('box');
        if (inABox) await watchTheBoxClose(page);
        const before = await snapshot(page);
        const held = Object.keys(modifierKeys).filter((m) => row.modifiers[m] || (m === 'shift' && row.key === 'BackTab'));
        const key = keyName(browserName, row.key);
        let startedAtTheRelease = false;
        // A key event; where it closed the box, the game has returned from the box before the next.
        let boxOpenNow = before.box;
        const send = async (event) => {
            await event();
            if (boxOpenNow && !(boxOpenNow = await boxOpen(page))) await page.waitForFunction(() => window.boxClosed);
        };
        try {
            for (const m of held) await send(() => page.keyboard.down(modifierKeys[m]));
            for (let n = 0; n <= row.repeats; n++) await send(() => page.keyboard.down(key));
            startedAtTheRelease = !(await snapshot(page)).start;
            await send(() => page.keyboard.up(key));
            for (const m of held.reverse()) await send(() => page.keyboard.up(modifierKeys[m]));
        } catch (error) {
            if (row.outcome !== 'end') throw error;  // End takes the window away on the way
        }
        if (row.outcome === 'end') {
            // The page closes itself, or gives way to its notice where the browser keeps it open.
            if (!page.isClosed()) await page.waitForSelector('#ended:not([hidden])').catch(() => assert.ok(page.isClosed()));
            return;
        }
        const now = await snapshot(page);
        const expected = {
            'start-at-press': {focus: facts.form.name, start: false, stopped: false, box: false, ended: false},
            'start-at-release': {focus: facts.form.name, start: false, stopped: false, box: false, ended: false},
            // The focus back where it was before the box, and no game started.
            'close-box': {focus: row.state === 'box-end' ? end : facts.form.name, start: true, stopped: true, box: false, ended: false},
            'focus-end': {...before, focus: end},
            'focus-start': {...before, focus: start},
            'nothing': before,
        }[row.outcome];
        assert.deepEqual(now, expected);
        if (row.outcome.startsWith('start')) {
            assert.equal(startedAtTheRelease, row.outcome === 'start-at-press', 'a game had started before the key was let go');
        }
        assert.deepEqual(table.errors, []);
        if (row.outcome === 'nothing') table.state = row.state;
    });
});

for (const browserName of ['chromium', 'firefox']) describe(`the pointer table in ${browserName}`, () => {
    let browser, table;
    before(async () => { browser = await browserFor(browserName); table = new TablePage(browser); });
    after(async () => { await table.close(); });

    // Each row's steps with the real mouse, on a fresh game just after a click on Start; the balls
    // it clicked are the count at the next tick and the balls that have moved by then. The ticks
    // are held from before Start in every row, so that no step depends on when a tick comes and
    // a row's ticks are exactly its own: a ball is where the row's ticks have put it, as in the
    // rules' test, which ticks by hand.
    // No real input makes a browser take the mouse from a page while it is held, so the rows
    // with such a step are the other front ends' (the page's pointercancel is its touch test's).
    const caseName = everyRowIsACase('pointer.tsv');
    for (const row of pointerRows) it(caseName(row), {
        skip: row.steps.some((step) => step.action === 'lost') && 'no real input takes the mouse from a page',
    }, async () => {
        const page = await table.fresh();
        await watchTicks(page);
        await holdTicks(page);
        await click(page, part('StartButton').name);
        const form = await page.$eval('#' + facts.form.name, (e) => e.getBoundingClientRect().toJSON());
        assert.ok(Number.isInteger(form.left) && Number.isInteger(form.top), `the window on whole pixels: ${JSON.stringify(form)}`);
        let pointer = null;  // where the mouse is
        for (const step of row.steps) {
            if (step.at) {
                const at = pixelOf(step.at, (ball) => part('Ball', ball));
                pointer = {x: form.left + at.x, y: form.top + at.y};
            }
            switch (step.action) {
            case 'press': await page.mouse.move(pointer.x, pointer.y); await page.mouse.down({button: step.button}); break;
            case 'release': await page.mouse.move(pointer.x, pointer.y); await page.mouse.up({button: step.button}); break;
            case 'move': await page.mouse.move(pointer.x, pointer.y); break;
            case 'ticks': await nextTicks(page, step.ticks); break;
            case 'hold': assert.equal(await page.evaluate(() => window.tickHold.held), true, 'the ticks held'); break;
            }
        }
        await nextTicks(page);
        const ticked = row.steps.reduce((sum, step) => sum + (step.action === 'ticks' ? step.ticks : 0), 1);
        assert.equal(await page.evaluate(() => window.ticks), ticked, "the row's ticks, and no other");
        // Where the row's ball sank so far that this tick ended the game, its verdict is open, and
        // the tick writes the count once the player has closed it.
        if (await boxOpen(page)) {
            await page.keyboard.press('Enter');
            await page.waitForFunction(() => !document.getElementById('box').open, {timeout: 10000}).catch(() => {
                throw new Error('the verdict box did not close on Enter');
            });
        }
        sameText(await label1(page), facts.countTexts[row.clicks.length], 'the count');
        const moved = await page.evaluate((balls) => balls.filter((b) => parseFloat(getComputedStyle(document.getElementById(b.name)).top) !== b.top)
            .map((b) => b.ball), facts.parts.filter((p) => p.role === 'Ball'));
        assert.deepEqual(moved, [...new Set(row.clicks)].sort(), 'the balls clicked are the ones that moved');
        assert.deepEqual(table.errors, []);
    });
});
