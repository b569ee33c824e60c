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
        if (document.readyState === 'loading') {  // the notice is not on the page yet
            document.addEventListener('DOMContentLoaded', function () { Module.fail(message, detail); });
            return;
        }
        var failure = document.getElementById('failure');
        if (!failure || !failure.hidden) return;
        failure.querySelector('.message').textContent = failure.dataset[Module.reason || message];
        failure.querySelector('.detail').textContent = detail && !Module.reason ? String(detail) : '';
        var form = document.querySelector('main > .window');
        if (form) form.hidden = true;
        var box = document.getElementById('box');
        if (box && box.open) box.close();
        failure.hidden = false;
        document.body.classList.add('ready');
    },
    onAbort: function (what) { Module.fail(Module.calledRun ? 'page' : 'load', what); }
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
if ('serviceWorker' in navigator && !Module.reason) {
    // A returning visitor's page came from the worker's cache. A newer version, once its worker has
    // checked and cached every file, is shown at once unless the page is in use: a game started or
    // a box open, however the player started it (the game itself says).
    var returning = navigator.serviceWorker.controller !== null;
    if (returning) {
        navigator.serviceWorker.addEventListener('controllerchange', function () {
            if (!(Module.inUse && Module.inUse())) location.reload();
        });
    }
    // Where the host no longer has the game (its folder removed or given to another page, the site
    // gone or moved), the worker steps aside: its registration and its caches go, and the next
    // visit is the host's. Asked after the page is up, which this visit still plays from the cache.
    var gone = function () {
        return Promise.all(['sw.js', './'].map(function (file) {
            return fetch(file, {method: 'HEAD', cache: 'no-store', redirect: 'manual'}).then(function (response) {
                return response.status === 404 || response.status === 410 ||
                    (file === 'sw.js' && response.type === 'opaqueredirect');
            }, function () { return false; });  // offline, or the host is down: nothing to conclude
        })).then(function (answers) { return answers[0] || answers[1]; });
    };
    var stepAside = function () {
        return navigator.serviceWorker.getRegistration().then(function (registration) {
            if (!registration) return;
            var prefix = 'pimbolo ' + new URL(registration.scope).pathname + ' ';
            return registration.unregister().then(function () { return caches.keys(); }).then(function (names) {
                return Promise.all(names.filter(function (name) { return name.indexOf(prefix) === 0; })
                    .map(function (name) { return caches.delete(name); }));
            });
        });
    };
    addEventListener('load', function () {
        (returning ? gone() : Promise.resolve(false)).then(function (isGone) {
            if (isGone) return stepAside();
            // Where the host requires Trusted Types, the worker's address goes through a policy.
            var worker = 'sw.js';
            if (window.trustedTypes) {
                worker = trustedTypes.createPolicy('pimbolo', {createScriptURL: function (url) {
                    if (url !== 'sw.js') throw new TypeError(url + ' is not the game\'s worker');
                    return url;
                }}).createScriptURL(worker);
            }
            return navigator.serviceWorker.register(worker).then(function (registration) {
                if (returning) return registration.update().catch(function () {});  // offline: no news
            });
        }).catch(function (error) {
            // The page still plays, only not offline.
            console.warn('The game\'s service worker was refused, so the game will not play offline:', error);
        });
    });
}
