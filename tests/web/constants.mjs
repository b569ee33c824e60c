// constants.mjs: the numbers the page's script and the module pass each other, as the build wrote
// them from the game's enums (constants.js, web/page_constants.cpp), under the names the page's
// script uses: MouseButtons maps the browser's event.button to the game's button, PointerKinds the
// browser's pointerType to the game's kind, and so on. Tests that call the module's entry points
// themselves take their numbers from here, never a copy of the enums.
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {generated} from './harness.mjs';

// The file is an emscripten library: one mergeInto call whose object has each table as $NAME.
function read(file) {
    let added = {};
    new Function('mergeInto', 'LibraryManager', readFileSync(file, 'utf8'))(
        (library, tables) => { added = tables; }, {library: {}});
    return Object.fromEntries(Object.entries(added).map(([name, table]) => [name.replace(/^\$/, ''), table]));
}

export const constants = read(process.env.PIMBOLO_PAGE_CONSTANTS || path.join(generated, 'constants.js'));
// What a test's own left-button press of a mouse passes the module.
export const leftButton = constants.MouseButtons['0'];
export const mousePointer = constants.PointerKinds.mouse;
