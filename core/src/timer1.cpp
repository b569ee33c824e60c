// timer1.cpp: Timer1's rules over the platform's timer.
#include "pimbolo/timer1.h"

namespace pimbolo {

bool Timer1::setEnabled(bool enabled) {
    if (enabled == enabled_) return true;
    if (enabled) return startWait();
    enabled_ = false;
    system_.stop();
    return true;
}

bool Timer1::setInterval(int milliseconds) {
    if (milliseconds == interval_) return true;
    interval_ = milliseconds;
    return !enabled_ || startWait();
}

// Starting a wait replaces any wait begun before.
bool Timer1::startWait() {
    enabled_ = system_.start(interval_);
    if (!enabled_) system_.stop();
    return enabled_;
}

}  // namespace pimbolo
