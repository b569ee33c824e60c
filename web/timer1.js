// timer1.js: the page's periodic timer on its timeouts, on a grid that never drifts; the end of each
// wait goes to the C++ timer that started it.
mergeInto(LibraryManager.library, {
    $Timer1: {
        timer: 0, handle: 0, due: 0, period: 0, generation: 0, channel: null,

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

        // Each wait carries the number of the run it belongs to: a message already posted cannot be
        // taken back as a timeout can, so one from a wait since stopped or begun again is dropped
        // here, and its grid ends with it.
        fire: function(generation) {
            if (generation !== Timer1.generation) return;
            const now = performance.now();
            if (now < Timer1.due) {
                Timer1.arm();
                return;
            }
            Timer1.due += Timer1.period;
            if (Timer1.due <= now) Timer1.due = now + Timer1.period;
            Timer1.arm();
            if (Page.running()) _pimbolo_timer1_elapsed(Timer1.timer);
        },

        stop: function() {
            if (Timer1.handle > 0) clearTimeout(Timer1.handle);
            Timer1.handle = 0;
            Timer1.generation += 1;
        },
    },
    $Timer1__deps: ['$Page'],

    // Waits `milliseconds` again and again from now, in place of any wait begun before; false where
    // the browser gives no timeout to wait on.
    pimbolo_timer1_start__deps: ['$Timer1'],
    pimbolo_timer1_start: function(timer, milliseconds) {
        Timer1.stop();
        Timer1.timer = timer;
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
