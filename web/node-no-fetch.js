// node-no-fetch.js: run before a node-run build tool or test: node's fetch cannot read local files,
// so the module reads its WebAssembly from disk instead.
if (typeof process === 'object' && process.versions && process.versions.node) var fetch = undefined;
