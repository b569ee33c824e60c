// first_tick.mjs URL: the released site as a player meets it, in a headless Chromium: the page
// comes up with no error, a real click on Start and one on the first ball (at rest), and then the
// ball moves, tick by tick. Exit status 0 when it does; otherwise the reason on stderr.
import {launch, openGame} from '../web/harness.mjs';

const url = process.argv[2];
const browser = await launch({browser: 'chromium'});
let failure = null;
try {
    const {page, errors} = await openGame(browser, url);
    const centre = (id) => page.$eval(`#${id}`, (e) => {
        const r = e.getBoundingClientRect();
        return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    let at = await centre('Button1');
    await page.mouse.click(at.x, at.y);
    at = await centre('Image1');
    const before = await page.$eval('#Image1', (e) => e.getBoundingClientRect().top);
    await page.mouse.click(at.x, at.y);
    try {
        await page.waitForFunction((y) => document.getElementById('Image1').getBoundingClientRect().top !== y,
            {timeout: 10000}, before);
    } catch (error) {
        throw new Error(`the first ball did not move within 10 s of its click (${error.message})`);
    }
    if (errors.length) throw new Error(`the page reported: ${errors.join('; ')}`);
} catch (error) {
    failure = error;
} finally {
    await browser.close();
}
if (failure) {
    console.error(String(failure));
    process.exit(1);
}
console.log('the first ball moved after its click');
