// boot.js: the page's start, before the game's module: whatever stops the game, the page says what
// happened and what to do, instead of going blank; after the first visit the page plays offline.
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
    // checked and cached every file, is shown at once if the player has not touched this page yet;
    // a page in use keeps its own version.
    var returning = navigator.serviceWorker.controller !== null;
    var touched = false;
    var touch = function () { touched = true; };
    addEventListener('pointerdown', touch, true);
    addEventListener('keydown', touch, true);
    if (returning) {
        navigator.serviceWorker.addEventListener('controllerchange', function () {
            if (!touched) location.reload();
        });
    }
    addEventListener('load', function () {
        navigator.serviceWorker.register('sw.js').then(function (registration) {
            if (returning) return registration.update();
        }).catch(function () {});  // no worker: the page still plays, only not offline
    });
}
