// host.mjs: a host as the page meets it on the web, in front of the page's own server: its headers,
// the types it gives files, its answers for a site it no longer has, an edge cache that keeps
// files by their extension, and clean addresses without the folder's slash.
import http from 'node:http';
import {serve, stopsWithTheRun} from './harness.mjs';

// A body brought as a slow or broken link brings it; the piece timer ends with the connection.
function paced(response, body, {first, every, parts, until}) {
    response.write(body.subarray(0, first));
    if (until) {
        until.then(() => { if (!response.destroyed) response.end(body.subarray(first)); });
        return;
    }
    if (!every) return;
    const piece = Math.ceil((body.length - first) / parts);
    let at = first;
    const timer = setInterval(() => {
        response.write(body.subarray(at, at + piece));
        at += piece;
        if (at >= body.length) {
            clearInterval(timer);
            response.end();
        }
    }, every);
    response.once('close', () => clearInterval(timer));
}

// Starts serve.py on dir and a host in front of it; resolves to {url, shape, stop}. The shape can be
// changed at any time, and holds:
//   headers   extra headers on every answer, replacing the server's own of the same name
//   type      (path) => a Content-Type to send instead of the file's, or null
//   answer    (path, method) => {status, headers, body} to answer without the server, or null
//   edge      true: an edge cache in front, keeping scripts, styles, pictures and fonts (by their
//             extension, whatever the server says), never HTML or .wasm
//   clean     a folder's address without its slash ('/pimbolo'), answered with that folder's page
//   pace      (path) => how a link slower than the host's own brings the file, or null: its headers
//             and `first` bytes at once, then nothing more (a stalled download), or with `every`
//             ms the rest in `parts` pieces (a slow one that keeps coming), or the rest at once
//             when the promise `until` settles (a file held back while others come)
export async function host(dir, shape = {}) {
    const upstream = await serve(dir);
    const port = new URL(upstream.url).port;
    const edge = new Map();
    const server = http.createServer((request, response) => {
        const path = request.url.split('?')[0];
        const answered = shape.answer?.(path, request.method);
        if (answered) {
            response.writeHead(answered.status, {...shape.headers, ...answered.headers});
            response.end(answered.body ?? '');
            return;
        }
        const kept = shape.edge && request.method === 'GET' && /\.(js|css|png|ico|woff2)$/.test(path);
        if (kept && edge.has(path)) {
            const copy = edge.get(path);
            response.writeHead(copy.status, copy.headers);
            response.end(copy.body);
            return;
        }
        const headers = {...request.headers, host: `127.0.0.1:${port}`};
        if (kept) {  // the edge asks for the whole file, to keep it
            delete headers['if-none-match'];
            delete headers['if-modified-since'];
        }
        const target = shape.clean && path === shape.clean ? shape.clean + '/' : request.url;
        // A connection of its own for each request: none is ever reused just as the server closes it.
        const forwarded = http.request({host: '127.0.0.1', port, path: target, method: request.method, headers, agent: false}, (answer) => {
            const chunks = [];
            answer.on('data', (chunk) => chunks.push(chunk));
            answer.on('end', () => {
                const body = Buffer.concat(chunks);
                const sent = {...answer.headers, ...shape.headers};
                const type = shape.type?.(path);
                if (type) sent['content-type'] = type;
                if (kept && answer.statusCode === 200) edge.set(path, {status: 200, headers: sent, body});
                response.writeHead(answer.statusCode, sent);
                const pace = request.method === 'GET' && answer.statusCode === 200 && shape.pace?.(path);
                if (pace) return paced(response, body, pace);
                response.end(body);
            });
        });
        forwarded.once('error', () => { response.writeHead(502); response.end(); });
        request.pipe(forwarded);
    });
    // The browser's connections stay open for the whole test, as a host's do between a page's
    // requests; none is closed under a request the browser has just sent on it.
    server.keepAliveTimeout = 120000;
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    let stopped;
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        shape,
        stop: stopsWithTheRun(() => {
            stopped ??= Promise.all([
                new Promise((done) => { server.close(done); server.closeAllConnections(); }),
                upstream.stop(),
            ]);
            return stopped;
        }),
    };
}

// A portal on another origin that frames the game at GAME_URL, with a search box of its own that a
// player may type in: its frame has SANDBOX as its sandbox attribute, or none for null. ADDRESS is
// the portal's own (another port of 127.0.0.1 by default; 127.0.0.2 is another site as well).
// Resolves to {url, stop}.
export async function portal(gameUrl, sandbox, {address = '127.0.0.1', width = 760, height = 560} = {}) {
    const page = '<!DOCTYPE html><html lang="en"><meta charset="utf-8"><title>portal</title>' +
        '<p><input id="search" aria-label="search"></p>' +
        `<iframe id="game" src="${gameUrl}" width="${width}" height="${height}"` +
        (sandbox === null ? '' : ` sandbox="${sandbox}"`) + '></iframe>';
    const server = http.createServer((request, response) => {
        response.writeHead(200, {'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store'});
        response.end(page);
    });
    await new Promise((resolve, reject) => { server.once('error', reject); server.listen(0, address, resolve); });
    let stopped;
    return {url: `http://${address}:${server.address().port}/`,
        stop: stopsWithTheRun(() => {
            stopped ??= new Promise((done) => { server.close(() => done()); server.closeAllConnections(); });
            return stopped;
        })};
}
