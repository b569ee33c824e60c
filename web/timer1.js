// timer1.js: Timer1's ticks on the page's timeouts, on a grid that never drifts.
mergeInto(LibraryManager.library, {
    $Timer1: {
        handle: 0, due: 0, period: 0, generation: 0, channel: null,

        // Ticks come at start + k * period by performance.now(), so they never drift. A tick that
        // comes late (a busy or hidden page) is not made up: the next one is a whole period after it,
        // so there is never a burst and never more than one pending.
        arm: function() {
            const wait = Timer1.due - performance.now();
            if (wait >= 1) {
                // Whole milliseconds, rounded down: the last fraction is waited out below.
                Timer1.handle = setTimeout(Timer1.fire, Math.floor(wait), Timer1.generation);
            } else {
                // A message is the next task at once, where a short timeout after several nested
                // ones would be held back to 4 ms.
                Timer1.handle = -1;
                Timer1.wake().postMessage(Timer1.generation);
            }
        },

        wake: function() {
            if (!Timer1.channel) {
                Timer1.channel = new MessageChannel();
                Timer1.channel.port1.onmessage = function(event) { Timer1.fire(event.data); };
            }
            return Timer1.channel.port2;
        },

        fire: function(generation) {
            if (generation !== Timer1.generation || Timer1.handle === 0) return;  // stopped or restarted since
            Timer1.handle = 0;
            const now = performance.now();
            if (now < Timer1.due) {
                Timer1.arm();
                return;
            }
            // The page's signal that a tick came, for whoever watches the page (its tests and benchmarks).
            if (Module['onTimer1Tick']) Module['onTimer1Tick'](now, Timer1.due, Timer1.period);
            Timer1.due += Timer1.period;
            if (Timer1.due <= now) Timer1.due = now + Timer1.period;
            Timer1.arm();
            if (Page.running()) _pimbolo_timer1_tick(Page.form);
        },

        stop: function() {
            if (Timer1.handle > 0) clearTimeout(Timer1.handle);
            Timer1.handle = 0;
            Timer1.generation += 1;
        },
    },
    $Timer1__deps: ['$Page'],

    // False where the browser gives no timeout to wait on.
    pimbolo_timer1_start__deps: ['$Timer1'],
    pimbolo_timer1_start: function(milliseconds) {
        Timer1.stop();
        Timer1.period = milliseconds;
        Timer1.due = performance.now() + milliseconds;
        try {
            Timer1.arm();  // the first tick a whole period from now
        } catch (refused) {
            Timer1.stop();
            return 0;
        }
        return 1;
    },

    pimbolo_timer1_stop__deps: ['$Timer1'],
    pimbolo_timer1_stop: function() {
        Timer1.stop();
    },
});
