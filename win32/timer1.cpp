// timer1.cpp: Timer1 over the system's window timers.
#include "timer1.h"

namespace win32 {

WindowTimers& systemTimers() {
    static WindowTimers system;
    return system;
}

// SetTimer on a running timer restarts its wait, and the system never queues more than one
// WM_TIMER.
void Timer1::apply(pimbolo::TimerRules::Action action) {
    if (action == pimbolo::TimerRules::Action::None) return;
    if (action == pimbolo::TimerRules::Action::Stop) {
        timers_->kill(owner_, kId);
        return;
    }
    if (!timers_->set(owner_, kId, static_cast<UINT>(rules_.interval()))) {
        timers_->kill(owner_, kId);
        rules_.refuse();
    }
}

}  // namespace win32
