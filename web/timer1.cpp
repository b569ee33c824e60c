// timer1.cpp: Timer1 over the page's drift-free timeouts (page.js).
#include "timer1.h"

#include "page.h"

void Timer1::apply(pimbolo::TimerRules::Action action) {
    switch (action) {
    case pimbolo::TimerRules::Action::None: return;
    case pimbolo::TimerRules::Action::Stop: pimbolo_page_timer_stop(); return;
    case pimbolo::TimerRules::Action::Start:
        if (!pimbolo_page_timer_start(rules_.interval())) rules_.refuse();
        return;
    }
}
