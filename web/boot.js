// boot.js: the page's start, before the game's module: whatever stops the game, the page says what
// happened and what to do, instead of going blank; after the first visit the page plays offline.
//
// Until this script runs, the page shows its own plain notice (the scripts may have been refused,
// or not found where a page served without its folder's slash looks for them); from here on, the
// failure notice says what went wrong.
document.documentElement.classList.add('started');
var Module = {
    // Set where the game cannot run here at all; it names the notice whatever fails after it.
    reason: typeof WebAssembly !== 'object' ? 'nowasm' : location.protocol === 'file:' ? 'file' : '',
    fail: function (message, detail) {
        if (Module.halt) Module.halt();
        Module.stopped = true;
        if (document.readyState === 'loading') {  // the notice is not on the page yet
            document.addEventListener('DOMContentLoaded', function () { Module.fail(message, detail); });
            return;
        }
        var failure = document.getElementById('failure');
        if (!failure || !failure.hidden) return;
        // A page without an origin of its own (in a frame whose sandbox withholds it, or under the
        // host's sandbox policy) reads its files as another site's, where the host allows it: a
        // start that failed there failed for want of that, and another try fails the same.
        if (message === 'load' && self.origin === 'null' && !Module.reason) message = 'sandboxed';
        failure.querySelector('.message').textContent = failure.dataset[Module.reason || message];
        failure.querySelector('.detail').textContent = detail && !Module.reason ? String(detail) : '';
        failure.querySelector('.again').hidden = message === 'sandboxed';
        var form = document.querySelector('main > .window');
        if (form) form.hidden = true;
        var box = document.getElementById('box');
        if (box && box.open) box.close();
        failure.hidden = false;
        document.body.classList.add('ready');
    },
    onAbort: function (what) { Module.fail(Module.calledRun ? 'page' : 'load', what); },
    // The module, from the download the start watches (see below). The game starts once the
    // page is whole: its window is the page's, and from the worker's cache the script and the
    // module may well be there before the page's body.
    instantiateWasm: function (imports, done) {
        if (Module.stopped) return {};
        var parsed = new Promise(function (whole) {
            if (document.readyState !== 'loading') whole();
            else document.addEventListener('DOMContentLoaded', function () { whole(); });
        });
        Module.download.then(function (bytes) { return WebAssembly.instantiate(bytes, imports); }).then(function (made) {
            return parsed.then(function () {
                if (!Module.stopped) done(made.instance, made.module);
            });
        }, function (error) { Module.fail('load', error); });
        return {};
    }
};
document.addEventListener('DOMContentLoaded', function () {
    document.getElementById('unstarted').hidden = true;
    var main = document.querySelector('main');
    main.hidden = false;
    // The stylesheet runs before this script; where the host's type for it was refused, the page
    // has no layout at all, and says so in its plain form.
    if (getComputedStyle(main).position !== 'relative') {
        Module.fail('load', document.querySelector('link[rel=stylesheet]').href);
    }
});
if (Module.reason) Module.fail(Module.reason);
addEventListener('error', function (event) {
    // A font or an icon that did not come is no failure: the page plays on in the fallback faces.
    var target = event.target;
    if (target && target.tagName === 'LINK' && target.rel !== 'stylesheet') return;
    Module.fail(Module.calledRun ? 'page' : 'load', event.message || (target && (target.src || target.href)));
}, true);
addEventListener('unhandledrejection', function (event) {
    Module.fail(Module.calledRun ? 'page' : 'load', event.reason);
});

// The start's two downloads, the game's script and its module, are watched: where neither has
// brought anything new for kStalled ms, the start has stalled, and the notice names what did not
// arrive. A slow link that still brings bytes is waited for however long it takes. The module's
// bytes are counted as they come; the script is seen only once it is whole.
var kStalled = 10000;
(function () {
    var moduleLink = document.querySelector('link[rel=preload][as=fetch]');
    var waiting = {};  // what has not arrived yet, by its address
    var stall = 0;
    var scriptCame = false;
    var moved = function () {
        clearTimeout(stall);
        stall = Object.keys(waiting).length && !Module.stopped ? setTimeout(stalled, kStalled) : 0;
    };
    var arrived = function (url) {
        delete waiting[url];
        moved();
    };
    var stalled = function () {
        // What still hangs is given up, so that another try asks afresh instead of queueing
        // behind it in the browser's cache.
        if (Module.giveUp) Module.giveUp();
        window.stop();
        try {
            sessionStorage.setItem('pimbolo stalled', '');
        } catch (error) {}
        Module.fail('stalled', Object.keys(waiting).map(function (url) { return url.split('/').pop(); }).join(', '));
    };
    if (Module.reason || !moduleLink) return;
    var moduleUrl = moduleLink.href;
    waiting[moduleUrl] = true;
    // The game's script is the page's own: its address is known once the page has it.
    var script = function () { return document.querySelector('script[src][async]'); };
    document.addEventListener('DOMContentLoaded', function () {
        var element = script();
        if (element && !scriptCame) {
            waiting[element.src] = true;
            moved();
        }
    });
    // A resource's load comes to the document, never to the window.
    document.addEventListener('load', function (event) {
        if (event.target !== script()) return;
        scriptCame = true;
        arrived(event.target.src);
    }, true);
    // The same request as the preload's, which it takes over, read whole as it comes whether or not
    // the script is there yet. A try after a stall asks the host afresh and replaces what the browser's cache kept of the
    // stalled file (Chromium keeps its first part, and would wait on the rest again), apart from
    // the preload, which is that same wait.
    var again = false;
    try {
        again = sessionStorage.getItem('pimbolo stalled') !== null;
        sessionStorage.removeItem('pimbolo stalled');
    } catch (error) {}  // a page without storage
    var abort = window.AbortController ? new AbortController() : null;
    Module.giveUp = function () { if (abort) abort.abort(); };
    Module.download = fetch(moduleUrl, {credentials: 'same-origin', mode: again ? 'same-origin' : 'cors', cache: again ? 'reload' : 'default',
                                       signal: abort && abort.signal}).then(function (response) {
        if (!response.ok) throw new Error(moduleUrl + ': ' + response.status + ' ' + response.statusText);
        var reader = response.body.getReader();
        var parts = [];
        var read = function () {
            return reader.read().then(function (part) {
                if (part.done) {
                    arrived(moduleUrl);
                    return new Blob(parts).arrayBuffer();
                }
                parts.push(part.value);
                moved();
                return read();
            });
        };
        return read();
    });
    moved();
})();

if ('serviceWorker' in navigator && !Module.reason) (function () {
    // A frame without an origin has no worker; the page plays, only not offline.
    var refused = function (error) {
        console.warn('The game\'s service worker was refused, so the game will not play offline:', error);
    };
    var workers;
    try {
        workers = navigator.serviceWorker;
        var controlled = workers.controller !== null;
    } catch (error) {
        return refused(error);
    }
    // A returning visitor's page came from the worker's cache. A newer version, once its worker
    // has checked and cached every file, is shown at once unless the page is in use: a game started
    // or a box open, however the player started it (the game itself says). A page in use takes it
    // at its next idle moment, when its box has been closed with no game running. So does a page
    // whose worker has found the game gone from the host: the host's own page comes instead.
    var takeWhenIdle = function () {
        if (!(Module.inUse && Module.inUse())) location.reload();
        else document.getElementById('box').addEventListener('close', takeWhenIdle, {once: true});
    };
    var returning = controlled;
    workers.addEventListener('controllerchange', function () {
        // A first visit's own worker taking the page over is no new version.
        if (!controlled) {
            controlled = true;
            return;
        }
        takeWhenIdle();
    });
    workers.addEventListener('message', function (event) {
        if (event.data === 'gone') takeWhenIdle();
    });
    // On a returning visit the worker is told once the page is up: it checks for a newer version,
    // and steps aside where the host no longer has the game (see sw.js). A first visit registers it,
    // through a policy where the host requires Trusted Types.
    addEventListener('load', function () {
        if (returning) {
            var controller = workers.controller;
            if (controller) controller.postMessage('visited');
            return;
        }
        try {
            var worker = 'sw.js';
            if (window.trustedTypes) {
                worker = trustedTypes.createPolicy('pimbolo', {createScriptURL: function (url) {
                    if (url !== 'sw.js') throw new TypeError(url + ' is not the game\'s worker');
                    return url;
                }}).createScriptURL(worker);
            }
            workers.register(worker).catch(refused);
        } catch (error) {
            refused(error);
        }
    });
})();
