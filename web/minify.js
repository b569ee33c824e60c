// minify.js: shortens the page's scripts with terser, for site.py render (node minify.js KIND SOURCE OUT...).
//   module  the script the linker writes beside the module: the module's runtime and the page's own
//           parts come out of the linker with their whitespace cut but every name whole; the names
//           are shortened here, top-level ones too, all but those the start-up script and the
//           benchmarks reach from outside: Module, Page and the module's own entry points (_pimbolo_...).
//   script  a script of its own (the start-up script, the worker): shortened inside, its top-level
//           names kept, as other scripts and the tests may name them.
'use strict';
const fs = require('fs');
const {minify} = require('terser');

async function shorten(kind, file, out) {
    const source = fs.readFileSync(file, 'utf8');
    const reserved = ['Module', 'Page', ...new Set(source.match(/\b_pimbolo_[A-Za-z0-9_]+/g))];
    const result = await minify(source, {
        toplevel: kind === 'module',
        compress: {passes: 2},
        mangle: kind === 'module' ? {reserved} : true,
        format: {ascii_only: false, comments: false},
    });
    fs.writeFileSync(out, result.code);
}

(async () => {
    const jobs = process.argv.slice(2);
    if (jobs.length === 0 || jobs.length % 3 !== 0) {
        console.error('usage: node minify.js module|script SOURCE OUT [module|script SOURCE OUT]...');
        process.exit(2);
    }
    for (let i = 0; i < jobs.length; i += 3) {
        const [kind, file, out] = jobs.slice(i, i + 3);
        if (kind !== 'module' && kind !== 'script') {
            console.error(`minify.js: ${kind}: neither module nor script`);
            process.exit(2);
        }
        try {
            await shorten(kind, file, out);
        } catch (error) {
            console.error(`minify.js: ${file}: ${error.message}`);
            process.exit(1);
        }
    }
})();
