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
    // On a returning visit the worker is told once the page is up: it checks for a newer version,
    // and steps aside where the host no longer has the game (see sw.js). A first visit registers it,
    // through a policy where the host requires Trusted Types.
    addEventListener('load', function () {
        if (returning) {
            var controller = navigator.serviceWorker.controller;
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
            navigator.serviceWorker.register(worker).catch(refused);
        } catch (error) {
            refused(error);
        }
    });
    // The page still plays, only not offline.
    var refused = function (error) {
        console.warn('The game\'s service worker was refused, so the game will not play offline:', error);
    };
}
