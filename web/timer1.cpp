// timer1.cpp: Timer1 over the page's drift-free timeouts (timer1.js), and its ticks.
#include "timer1.h"

#include <emscripten.h>

#include "form1.h"

extern "C" {
bool pimbolo_timer1_start(int milliseconds);  // false: the page gave no timer
void pimbolo_timer1_stop();
}

void Timer1::apply(pimbolo::TimerRules::Action action) {
    switch (action) {
    case pimbolo::TimerRules::Action::None: return;
    case pimbolo::TimerRules::Action::Stop: pimbolo_timer1_stop(); return;
    case pimbolo::TimerRules::Action::Start:
        if (!pimbolo_timer1_start(rules_.interval())) rules_.refuse();
        return;
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void pimbolo_timer1_tick(Form1* form) { form->game().tick(); }
