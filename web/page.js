// page.js: the page's half of the web front end: the DOM parts, pointer and key events, Timer1's
// ticks and the message box, linked into the module as the C++ window's imports (see page.h).
mergeInto(LibraryManager.library, {
    $Page: {
        form: 0,          // the C++ Form1 the events go to
        balls: [],        // index 1 to 9
        buttons: [],      // index 1 Start, 2 End
        labels: [],       // index 1 count, 2 instructions
        title: '',
        boxOpen: false,
        ended: false,
        lastPress: null,  // for telling the second press of a double-click
        timer: {handle: 0, due: 0, period: 0, generation: 0},

        // The window takes input only while it is up, with no box open.
        live: function() {
            return Page.form !== 0 && !Page.boxOpen && !Page.ended && !ABORT;
        },

        formElement: function() { return document.querySelector('main > .window'); },

        focusElement: function(focus) {
            return focus === 0 ? Page.formElement() : Page.buttons[focus];
        },

        // Pointer buttons as the game knows them: 0 left, 1 middle, 2 right; others are not ours.
        gameButton: function(domButton) {
            return domButton >= 0 && domButton <= 2 ? domButton : -1;
        },

        // Where the pointer is, in the window's client coordinates, unrounded.
        // On a screen too small for it the window is drawn smaller; its coordinates stay its own.
        clientPoint: function(event) {
            const element = Page.formElement();
            const form = element.getBoundingClientRect();
            return [(event.clientX - form.left) * element.offsetWidth / form.width,
                    (event.clientY - form.top) * element.offsetHeight / form.height];
        },

        // The window's scale: a whole number of device pixels for each of its pixels, so that a
        // ball is crisp and one shape wherever it is. That is the browser's own zoom rounded to a
        // whole number, as far as the window fits the view (a phone's screen draws it smaller);
        // where even one device pixel each does not fit, the page scrolls. The view is measured
        // without scroll bars, whatever the page showed before.
        fit: function() {
            const element = Page.formElement();
            if (!element) return;
            const margin = 8;
            const width = element.offsetWidth, height = element.offsetHeight;
            const style = element.style, main = element.parentElement.style;
            // The view as it is with nothing of the window in it, so without scroll bars.
            main.minWidth = main.minHeight = '';
            style.position = 'absolute';
            style.left = style.top = '0';
            style.transform = 'scale(0)';
            const view = document.documentElement, viewWidth = view.clientWidth, viewHeight = view.clientHeight;
            const ratio = devicePixelRatio || 1;
            const fits = Math.floor(ratio * Math.min((viewWidth - 2 * margin) / width, (viewHeight - 2 * margin) / height));
            const pixels = Math.max(1, Math.min(Math.round(ratio), fits));
            const scale = pixels / ratio;
            // A window larger than the view widens the page, which then scrolls.
            main.minWidth = Math.ceil(width * scale + 2 * margin) + 'px';
            main.minHeight = Math.max(viewHeight, Math.ceil(height * scale + 2 * margin)) + 'px';
            if (scale === 1) {
                style.position = style.left = style.top = style.transform = style.transformOrigin = '';
                return;
            }
            // On whole device pixels, centred in the view or at the margin of a page that scrolls.
            // A transform places it exactly; layout would round its place to its own units.
            const snap = function(at) { return Math.round(at * ratio) / ratio; };
            style.position = 'absolute';
            style.left = style.top = '0';
            style.transformOrigin = '0 0';
            style.transform = 'translate(' + snap(Math.max(margin, (viewWidth - width * scale) / 2)) + 'px, ' +
                snap(Math.max(margin, (viewHeight - height * scale) / 2)) + 'px) scale(' + scale + ')';
        },

        // Like the desktop's double-click: a second left press on the same ball, soon and close
        // by. The third press of a triple click is a plain press again.
        isDoublePress: function(ball, event) {
            const last = Page.lastPress;
            const slack = event.pointerType === 'mouse' ? 2 : 8;
            return event.button === 0 && last !== null && !last.double && last.ball === ball &&
                last.button === 0 && event.timeStamp - last.time <= 500 &&
                Math.abs(event.clientX - last.x) <= slack && Math.abs(event.clientY - last.y) <= slack;
        },

        rememberPress: function(ball, event, double) {
            Page.lastPress = {ball: ball, button: event.button, time: event.timeStamp,
                              x: event.clientX, y: event.clientY, double: double};
        },

        wireBall: function(ball, element) {
            let held = 0;  // the pointer's buttons this ball saw pressed, as bits of event.buttons
            const bit = function(domButton) { return [1, 4, 2][domButton] || 0; };
            const press = function(event) {
                held |= bit(event.button);
                const button = Page.gameButton(event.button);
                const double = Page.isDoublePress(ball, event);
                Page.rememberPress(ball, event, double);
                if (button >= 0) _pimbolo_ball_press(Page.form, ball, button, double ? 1 : 0);
            };
            const release = function(event) {
                held &= ~bit(event.button);
                const button = Page.gameButton(event.button);
                if (button < 0) return;
                const at = Page.clientPoint(event);
                _pimbolo_ball_release(Page.form, ball, button, at[0], at[1]);
            };
            element.addEventListener('pointerdown', function(event) {
                event.preventDefault();  // no focus change, text selection or drag
                if (!Page.live()) return;
                // The ball keeps the pointer until release, wherever it goes meanwhile.
                element.setPointerCapture(event.pointerId);
                press(event);
            });
            element.addEventListener('pointerup', function(event) {
                if (Page.live() && (held & bit(event.button))) release(event);
            });
            // A second button pressed or released while another is down arrives as a move; only a
            // real change of that button's state counts (some moves carry a button unchanged).
            element.addEventListener('pointermove', function(event) {
                const mask = bit(event.button);
                if (event.button < 0 || !mask || !Page.live()) return;
                const down = (event.buttons & mask) !== 0;
                if (down === ((held & mask) !== 0)) return;
                if (down) press(event); else release(event);
            });
            const lost = function() {
                held = 0;
                if (Page.live()) _pimbolo_ball_capture_lost(Page.form, ball);
            };
            element.addEventListener('pointercancel', lost);
            element.addEventListener('lostpointercapture', function() {
                // Capture ends after every release too (released buttons are no longer held);
                // only a press still held was lost.
                if (held !== 0) lost();
            });
        },

        // Timer1's ticks come at start + k * period by performance.now(), so they never drift. A
        // tick that comes late (a busy or hidden page) is not made up: the next one is a whole
        // period after it, so there is never a burst and never more than one pending.
        arm: function() {
            const t = Page.timer;
            const wait = t.due - performance.now();
            if (wait >= 1) {
                // Whole milliseconds, rounded down: the last fraction is waited out below.
                t.handle = setTimeout(Page.fire, Math.floor(wait), t.generation);
            } else {
                // A message is the next task at once, where a short timeout after several nested
                // ones would be held back to 4 ms.
                t.handle = -1;
                Page.wake().postMessage(t.generation);
            }
        },

        wake: function() {
            if (!Page.channel) {
                Page.channel = new MessageChannel();
                Page.channel.port1.onmessage = function(event) { Page.fire(event.data); };
            }
            return Page.channel.port2;
        },

        fire: function(generation) {
            const t = Page.timer;
            if (generation !== t.generation || t.handle === 0) return;  // stopped or restarted since
            t.handle = 0;
            const now = performance.now();
            if (now < t.due) {
                Page.arm();
                return;
            }
            if (Module['onTimer1Tick']) Module['onTimer1Tick'](now, t.due);
            t.due += t.period;
            if (t.due <= now) t.due = now + t.period;
            Page.arm();
            if (Page.live()) _pimbolo_tick(Page.form);
        },

        stopTimer: function() {
            const t = Page.timer;
            if (t.handle > 0) clearTimeout(t.handle);
            t.handle = 0;
            t.generation += 1;
        },

        showBox: function(text) {
            const box = document.getElementById('box');
            box.querySelector('.caption').textContent = Page.title;
            box.querySelector('.text').textContent = text;
            const ok = box.querySelector('button');
            // OK is both the default and the cancel button: Enter and Escape close the box wherever
            // the focus is, and a click beside the box leaves the focus on OK.
            const onKey = function(event) {
                if (event.key === 'Tab') {  // the box's one button keeps the focus
                    event.preventDefault();
                    ok.focus();
                    return;
                }
                if (event.key !== 'Enter' && event.key !== 'Escape') return;
                event.preventDefault();
                box.close();
            };
            const keepFocus = function(event) {
                if (!box.contains(event.target)) event.preventDefault();
            };
            Page.boxOpen = true;
            return new Promise(function(resolve) {
                box.addEventListener('close', function() {
                    document.removeEventListener('keydown', onKey, true);
                    document.removeEventListener('mousedown', keepFocus, true);
                    Page.boxOpen = false;
                    resolve();
                }, {once: true});
                document.addEventListener('keydown', onKey, true);
                document.addEventListener('mousedown', keepFocus, true);
                box.showModal();
                ok.focus();
            });
        },

        // A page cannot always close itself; where the browser keeps it open, the game gives way
        // to a notice with a way back in, and nothing of it runs any more.
        end: function() {
            Page.halt();
            window.close();
            if (window.closed) return;
            const notice = document.getElementById('ended');
            Page.formElement().replaceWith(notice);
            notice.hidden = false;
            notice.querySelector('a').focus();
        },

        halt: function() {
            Page.ended = true;
            Page.stopTimer();
        },

        keys: {},  // the browser's key names, as the C++ side binds them, to its numbers

        // What the keys do is the C++ side's to say; it moves the focus itself and names the button
        // to click, if any. A click is left for after it returns, so that the box a click may open
        // is opened by a call from the page, not from inside another call.
        onKey: function(event) {
            if (!Page.live()) return;
            const name = Object.hasOwn(Page.keys, event.code) ? event.code : event.key;
            if (!Object.hasOwn(Page.keys, name)) return;
            const key = Page.keys[name];
            const click = _pimbolo_key(Page.form, key, event.shiftKey, event.ctrlKey, event.altKey, event.metaKey,
                                       event.repeat);
            if (click < 0) return;  // the focused button's own: pressed, and clicked when let go
            event.preventDefault();
            if (click > 0) Page.buttons[click].click();
        },
    },

    pimbolo_page_bind_ball__deps: ['$Page'],
    pimbolo_page_bind_ball: function(ball, name, length) {
        const element = document.getElementById(UTF8ToString(name, length));
        Page.balls[ball] = element;
        Page.wireBall(ball, element);
    },

    pimbolo_page_bind_button__deps: ['$Page'],
    pimbolo_page_bind_button: function(button, name, length) {
        const element = document.getElementById(UTF8ToString(name, length));
        Page.buttons[button] = element;
        element.addEventListener('click', function() {
            if (Page.live()) _pimbolo_button_click(Page.form, button);
        });
        element.addEventListener('focus', function() {
            if (Page.live()) _pimbolo_focus_in(Page.form, button);
        });
    },

    pimbolo_page_bind_key__deps: ['$Page'],
    pimbolo_page_bind_key: function(key, name, length) {
        Page.keys[UTF8ToString(name, length)] = key;
    },

    pimbolo_page_bind_label__deps: ['$Page'],
    pimbolo_page_bind_label: function(label, name, length) {
        Page.labels[label] = document.getElementById(UTF8ToString(name, length));
    },

    pimbolo_page_module_file__deps: ['$Page'],
    pimbolo_page_module_file: function(buffer, size) {
        const path = new URL(wasmBinaryFile, location.href).pathname;
        stringToUTF8(decodeURIComponent(path), buffer, size);
    },

    pimbolo_page_set_title__deps: ['$Page'],
    pimbolo_page_set_title: function(first, firstLength, rest, restLength) {
        Page.title = UTF8ToString(first, firstLength) + UTF8ToString(rest, restLength).toLowerCase();
    },

    pimbolo_page_show__deps: ['$Page'],
    pimbolo_page_show: function(form) {
        Page.form = form;
        const element = Page.formElement();
        element.addEventListener('focus', function(event) {
            if (event.target === element && Page.live()) _pimbolo_focus_in(Page.form, 0);
        });
        // Pictures, labels and the window itself take no focus and select nothing when clicked.
        element.addEventListener('mousedown', function(event) {
            if (!event.target.closest('button')) event.preventDefault();
        });
        element.addEventListener('contextmenu', function(event) {
            if (!event.target.closest('button')) event.preventDefault();
        });
        element.addEventListener('dragstart', function(event) { event.preventDefault(); });
        document.addEventListener('pointerdown', function(event) {
            if (!event.target.closest || !event.target.closest('img')) Page.rememberPress(0, event, false);
        }, true);
        document.addEventListener('keydown', Page.onKey);
        Module['halt'] = Page.halt;
        Page.fit();
        addEventListener('resize', Page.fit);
        document.body.classList.add('ready');
    },

    pimbolo_page_set_top__deps: ['$Page'],
    pimbolo_page_set_top: function(ball, top) {
        Page.balls[ball].style.top = top + 'px';
    },

    pimbolo_page_set_enabled__deps: ['$Page'],
    pimbolo_page_set_enabled: function(button, enabled) {
        Page.buttons[button].disabled = !enabled;
    },

    pimbolo_page_focus__deps: ['$Page'],
    pimbolo_page_focus: function(focus) {
        const element = Page.focusElement(focus);
        if (document.activeElement !== element) element.focus();
    },

    pimbolo_page_set_text__deps: ['$Page'],
    pimbolo_page_set_text: function(label, text, length) {
        const value = UTF8ToString(text, length);
        const element = Page.labels[label];
        if (element.textContent !== value) element.textContent = value;
    },

    pimbolo_page_hide__deps: ['$Page'],
    pimbolo_page_hide: function(label) {
        Page.labels[label].hidden = true;
    },

    pimbolo_page_timer_start__deps: ['$Page'],
    pimbolo_page_timer_start: function(milliseconds) {
        Page.stopTimer();
        if (Module['refuseTimers']) return 0;  // for tests: a system with no timer to give
        Page.timer.period = milliseconds;
        Page.timer.due = performance.now() + milliseconds;
        Page.arm();  // the first tick a whole period from now
        return 1;
    },

    pimbolo_page_timer_stop__deps: ['$Page'],
    pimbolo_page_timer_stop: function() {
        Page.stopTimer();
    },

    // Returns to the C++ caller only once the player has closed the box (ASYNCIFY_IMPORTS).
    pimbolo_page_show_box__deps: ['$Page'],
    pimbolo_page_show_box: function(text, length) {
        return Asyncify.handleAsync(function() {
            return Page.showBox(UTF8ToString(text, length));
        });
    },

    pimbolo_page_end__deps: ['$Page'],
    pimbolo_page_end: function() {
        Page.end();
    },
});
