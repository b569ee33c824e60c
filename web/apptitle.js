// apptitle.js: the application title as the boxes show it: the first character of the name the game
// cut from the module's file, and the rest in lower case, by the browser's Unicode case mappings.
// The build runs it too (node apptitle.js FACTS OUT), to keep the title's characters in the font.
var shownTitle = function(first, rest) {
    return first + rest.toLowerCase();
};

if (typeof mergeInto === 'function') {
    mergeInto(LibraryManager.library, {
        $AppTitle: {
            title: '',
            shown: shownTitle,
        },

        pimbolo_apptitle_module_file: function(buffer, size) {
            const path = new URL(wasmBinaryFile, location.href).pathname;
            stringToUTF8(decodeURIComponent(path), buffer, size);
        },

        pimbolo_apptitle_set__deps: ['$AppTitle'],
        pimbolo_apptitle_set: function(first, firstLength, rest, restLength) {
            AppTitle.title = AppTitle.shown(UTF8ToString(first, firstLength), UTF8ToString(rest, restLength));
        },
    });
} else {
    const fs = require('fs');
    const title = JSON.parse(fs.readFileSync(process.argv[2], 'utf8')).title;
    fs.writeFileSync(process.argv[3], shownTitle(title.first, title.rest));
}
