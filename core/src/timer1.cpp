// timer1.cpp: Timer1's rules over the platform's timer.
#include "pimbolo/timer1.h"

namespace pimbolo {

void Timer1::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (enabled) {
        startWait();
    } else {
        enabled_ = false;
        system_.stop();
    }
}

void Timer1::setInterval(int milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    if (enabled_) startWait();
}

// Starting a wait replaces any wait begun before. The system had no timer to give: the timer is
// off, not "on" with no ticks coming, and the handler that asked for it ends here.
void Timer1::startWait() {
    enabled_ = system_.start(interval_);
    if (enabled_) return;
    system_.stop();
    throw OutOfResources();
}

}  // namespace pimbolo
