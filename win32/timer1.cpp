// timer1.cpp: Timer1 over the system's window timers.
#include "timer1.h"

namespace win32 {

// SetTimer on a running timer restarts its wait, and the system never queues more than one
// WM_TIMER.
void Timer1::apply(pimbolo::TimerRules::Action action) {
    if (action == pimbolo::TimerRules::Action::None) return;
    if (action == pimbolo::TimerRules::Action::Stop) {
        KillTimer(owner_, kId);
        return;
    }
    if (refuse_ || SetTimer(owner_, kId, static_cast<UINT>(rules_.interval()), nullptr) == 0) {
        KillTimer(owner_, kId);
        rules_.refuse();
    }
}

}  // namespace win32
