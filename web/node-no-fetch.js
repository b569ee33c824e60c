// node-no-fetch.js: run before a node-run build tool or test: node's fetch cannot read local files,
// so the module reads its WebAssembly from disk instead.
if (typeof process === 'object' && process.versions && process.versions.node) var fetch = undefined;
// A program's own name comes to it as its first argument; the module's script path cut to its file
// name, because this emscripten fails on a path whose characters take more than one byte each.
if (typeof process === 'object' && process.versions && process.versions.node) Module['thisProgram'] = require('path').basename(process.argv[1] || 'tool');
