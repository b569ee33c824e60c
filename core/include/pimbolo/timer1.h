// timer1.h: Timer1, the game's tick timer: its rules kept once, over whatever periodic timer the
// platform has (SystemTimer, front_end.h).
#pragma once

#include "pimbolo/front_end.h"

namespace pimbolo {

class Timer1 {
public:
    Timer1(SystemTimer& system, int intervalMs) : system_(system), interval_(intervalMs) {}

    // Enabling starts the wait for the first tick; disabling stops it at once. Either returns false
    // when the system has no timer to give: the timer is then off, not "on" with no ticks coming.
    [[nodiscard]] bool setEnabled(bool enabled);
    // The same period changes nothing; a new one restarts the wait while enabled and is only
    // stored while disabled.
    [[nodiscard]] bool setInterval(int milliseconds);
    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }

private:
    bool startWait();

    SystemTimer& system_;
    int interval_;
    bool enabled_ = false;
};

}  // namespace pimbolo
