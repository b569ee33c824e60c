// minify.js: shrinks the linked page script in place. The module's runtime and the page's own scripts come out of
// the linker with their whitespace cut but every name whole; the names are shortened here, all but
// those the start-up script and the benchmarks reach from outside: Module, Page and the module's
// own entry points (_pimbolo_...).
//   node minify.js pimbolo.js
'use strict';
const fs = require('fs');
const {minify} = require('terser');

const file = process.argv[2];
const source = fs.readFileSync(file, 'utf8');
const reserved = ['Module', 'Page', ...new Set(source.match(/\b_pimbolo_[A-Za-z0-9_]+/g))];
minify(source, {
    toplevel: true,
    compress: {passes: 2},
    mangle: {reserved},
    format: {ascii_only: false, comments: false},
}).then(result => {
    fs.writeFileSync(file, result.code);
}, error => {
    console.error(`minify.js: ${file}: ${error.message}`);
    process.exit(1);
});
