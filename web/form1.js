// form1.js: the game's window on the page: its element, drawn at a whole number of device pixels
// for each of its pixels, and its events: the pointer, the keys and the focus, each turned into the
// game's call as the browser reports it.
mergeInto(LibraryManager.library, {
    $Form1: {
        element: function() { return document.querySelector('main > .window'); },

        // Where the pointer is, in the window's layout pixels, unrounded. On a screen too small for
        // it the window is drawn smaller; its coordinates stay its own.
        clientPoint: function(event) {
            const element = Form1.element();
            const form = element.getBoundingClientRect();
            return [(event.clientX - form.left) * element.offsetWidth / form.width,
                    (event.clientY - form.top) * element.offsetHeight / form.height];
        },

        // The buttons held now (event.buttons) as the game's bits.
        heldBits: function(buttons) {
            let bits = 0;
            for (const bit in ButtonBits) {
                if (buttons & Number(bit)) bits |= ButtonBits[bit];
            }
            return bits;
        },

        // Every button the browser reports, as the game's; the game decides which of them count.
        button: function(event) {
            return Object.hasOwn(MouseButtons, event.button) ? MouseButtons[event.button] : MouseButtons.Other;
        },

        // A press on a disabled button is one on the window: left to the browser, it would give the
        // focus to the window itself, wherever the game holds it.
        onButton: function(event) {
            return event.target.closest('button:enabled') !== null;
        },

        // Whether the page's focus is on the window or one of its buttons; keys pressed anywhere
        // else on the page are not the game's.
        hasFocus: function() {
            const element = Form1.element();
            return element !== null && element.contains(document.activeElement);
        },

        kind: function(event) {
            return Object.hasOwn(PointerKinds, event.pointerType) ? PointerKinds[event.pointerType] : PointerKinds.mouse;
        },

        // A pointer event as the game takes it: what changed, the point, the event's own time, the
        // pointer's kind and its id.
        send: function(call, first, event) {
            if (!Page.running()) return;
            const at = Form1.clientPoint(event);
            call(Page.form, first, at[0], at[1], event.timeStamp, Form1.kind(event), event.pointerId);
        },

        wirePointer: function(element) {
            element.addEventListener('pointerdown', function(event) {
                // An enabled button keeps the browser's own press: it takes the focus, and the click
                // only when let go on it.
                if (!Form1.onButton(event)) {
                    event.preventDefault();  // no focus the browser picks, no text selection or drag
                    // The window keeps the pointer until it is let go, wherever it goes meanwhile.
                    element.setPointerCapture(event.pointerId);
                    // The keyboard comes to the game all the same, from the page around the window
                    // or from a page that frames it: the game says where.
                    if (Page.running()) _pimbolo_window_pressed(Page.form);
                }
                Form1.send(_pimbolo_pointer_press, Form1.button(event), event);
            });
            element.addEventListener('pointerup', function(event) {
                Form1.send(_pimbolo_pointer_release, Form1.button(event), event);
            });
            // The back and forward buttons do nothing over the window, as over a desktop game's: the
            // browser does not leave the game for the page before it when one is let go there.
            const keepHistory = function(event) {
                if (event.button === 3 || event.button === 4) event.preventDefault();
            };
            element.addEventListener('pointerup', keepHistory);
            element.addEventListener('pointermove', keepHistory);  // one let go while another is held
            // A second button pressed or let go while another is held comes as a move, with the
            // buttons held now; so does a pointer that comes back having been let go elsewhere.
            element.addEventListener('pointermove', function(event) {
                Form1.send(_pimbolo_pointer_move, Form1.heldBits(event.buttons), event);
            });
            // The browser took the pointer over (a touch became a scroll): its press ends.
            element.addEventListener('pointercancel', function(event) {
                if (Page.running()) _pimbolo_pointer_cancel(Page.form, event.pointerId);
            });
            // The capture ends after every release too; only one lost while a button is still held
            // ends a press.
            element.addEventListener('lostpointercapture', function(event) {
                if (Form1.heldBits(event.buttons) && Page.running()) _pimbolo_pointer_cancel(Page.form, event.pointerId);
            });
        },

        // The keys the game has a rule for go to it; it says whether the browser may have the key,
        // and a button it presses is clicked once its call has returned, so that the box the click
        // may open is opened by a call from the page, not from inside another call.
        onKey: function(event) {
            if (!Page.running() || !Form1.hasFocus()) return;
            const name = Object.hasOwn(PageKeys, event.code) ? event.code : event.key;
            if (!Object.hasOwn(PageKeys, name)) return;
            if (_pimbolo_key(Page.form, PageKeys[name], event.repeat, event.shiftKey, event.ctrlKey, event.altKey,
                             event.metaKey)) {
                event.preventDefault();
            }
            PushButton.clickPending();
        },

        // The window's scale: a whole number of device pixels for each of its pixels, so that a
        // ball is crisp and one shape wherever it is. That is the browser's own zoom rounded to a
        // whole number, as far as the window fits the view (a phone's screen draws it smaller);
        // where even one device pixel each does not fit, the page scrolls. The view is measured
        // without scroll bars, whatever the page showed before. Once the scale is applied, the
        // window's data-fitted names the view it was fitted to: its width and height in CSS pixels
        // and the device-pixel ratio, as "800 600 1.5".
        fit: function() {
            const element = Form1.element();
            if (!element) return;
            const width = element.offsetWidth, height = element.offsetHeight;
            const style = element.style, main = element.parentElement.style;
            // The view as it is with nothing of the window in it, so without scroll bars.
            main.minWidth = main.minHeight = '';
            style.position = 'absolute';
            style.left = style.top = '0';
            style.transform = 'scale(0)';
            const view = document.documentElement, viewWidth = view.clientWidth, viewHeight = view.clientHeight;
            const ratio = devicePixelRatio || 1;
            const fits = Math.floor(ratio * Math.min(viewWidth / width, viewHeight / height));
            const pixels = Math.max(1, Math.min(Math.round(ratio), fits));
            const scale = pixels / ratio;
            // A margin around the window as far as the view has room for it, none in a view of the
            // window's own size; a window larger than the view widens the page, which then scrolls.
            const margin = function(room) { return room >= 0 ? Math.min(8, room / 2) : 8; };
            const marginX = margin(viewWidth - width * scale), marginY = margin(viewHeight - height * scale);
            main.minWidth = Math.ceil(width * scale + 2 * marginX) + 'px';
            main.minHeight = Math.max(viewHeight, Math.ceil(height * scale + 2 * marginY)) + 'px';
            if (scale === 1) {
                style.position = style.left = style.top = style.transform = style.transformOrigin = '';
                element.dataset.fitted = innerWidth + ' ' + innerHeight + ' ' + ratio;
                return;
            }
            // On whole device pixels, centred in the view or at the margin of a page that scrolls.
            // A transform places it exactly; layout would round its place to its own units.
            const snap = function(at) { return Math.round(at * ratio) / ratio; };
            style.position = 'absolute';
            style.left = style.top = '0';
            style.transformOrigin = '0 0';
            style.transform = 'translate(' + snap(Math.max(marginX, (viewWidth - width * scale) / 2)) + 'px, ' +
                snap(Math.max(marginY, (viewHeight - height * scale) / 2)) + 'px) scale(' + scale + ')';
            element.dataset.fitted = innerWidth + ' ' + innerHeight + ' ' + ratio;
        },

        watchRatio: function() {
            matchMedia('(resolution: ' + (devicePixelRatio || 1) + 'dppx)').addEventListener('change', function() {
                Form1.fit();
                Form1.watchRatio();
            }, {once: true});
        },

        // A page cannot always close itself; where the browser keeps it open, the game gives way
        // to a notice with a way back in, and nothing of it runs any more.
        end: function() {
            Page.halt();
            window.close();
            if (window.closed) return;
            const notice = document.getElementById('ended');
            Form1.element().replaceWith(notice);
            notice.hidden = false;
            notice.querySelector('a').focus();
        },
    },
    $Form1__deps: ['$Page', '$PushButton', '$Focus', '$MouseButtons', '$ButtonBits', '$PointerKinds', '$PageKeys'],

    pimbolo_form1_show__deps: ['$Form1'],
    pimbolo_form1_show: function(form) {
        Page.form = form;
        const element = Form1.element();
        element.addEventListener('focus', function(event) {
            if (event.target === element && Page.running()) _pimbolo_focus_on(Page.form, Focus.Form);
        });
        Form1.wirePointer(element);
        // Pictures, labels and the window itself take no focus and select nothing when clicked.
        element.addEventListener('mousedown', function(event) {
            if (!event.target.closest('button')) event.preventDefault();
        });
        element.addEventListener('contextmenu', function(event) {
            if (!event.target.closest('button')) event.preventDefault();
        });
        element.addEventListener('dragstart', function(event) { event.preventDefault(); });
        document.addEventListener('keydown', Form1.onKey);
        Module['halt'] = Page.halt;
        Module['inUse'] = Page.inUse;
        Form1.fit();
        // Fitted again whenever the view changes: a resize, a phone turned, or a zoom, which may
        // change only the device-pixel ratio.
        addEventListener('resize', Form1.fit);
        Form1.watchRatio();
        document.body.classList.add('ready');
    },

    pimbolo_form1_focus__deps: ['$Form1'],
    pimbolo_form1_focus: function() {
        const element = Form1.element();
        if (document.activeElement !== element) element.focus();
    },

    pimbolo_form1_has_focus__deps: ['$Form1'],
    pimbolo_form1_has_focus: function() {
        return Form1.hasFocus();
    },

    pimbolo_form1_focused__deps: ['$PushButton', '$Focus'],
    pimbolo_form1_focused: function() {
        const button = PushButton.focusOf(document.activeElement);
        return button === null ? Focus.Form : button;
    },

    pimbolo_form1_end__deps: ['$Form1'],
    pimbolo_form1_end: function() {
        Form1.end();
    },
});
