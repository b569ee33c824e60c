// timer1.cpp: the page's timer over its timeouts (timer1.js), whose ends come back as the timer's
// ticks.
#include "timer1.h"

#include <emscripten.h>

extern "C" {
bool pimbolo_timer1_start(PageTimer* timer, int milliseconds) noexcept;  // false: the page gave no timer
void pimbolo_timer1_stop() noexcept;
}

bool PageTimer::start(int milliseconds) { return pimbolo_timer1_start(this, milliseconds); }
void PageTimer::stop() { pimbolo_timer1_stop(); }

// A wait came to its end (timer1.js).
extern "C" EMSCRIPTEN_KEEPALIVE void pimbolo_timer1_elapsed(PageTimer* timer) { timer->elapsed(); }
