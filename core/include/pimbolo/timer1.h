// timer1.h: Timer1, the game's tick timer: its rules kept once, over whatever periodic timer the
// platform has (SystemTimer, front_end.h).
#pragma once

#include <stdexcept>
#include <string>

#include "pimbolo/front_end.h"
#include "pimbolo/texts.h"

namespace pimbolo {

// The system had no timer to give. It ends the handler that asked for one, as the platform's own
// error would, and the front end shows its text.
class OutOfResources final : public std::runtime_error {
public:
    OutOfResources() : std::runtime_error(std::string(kTimerRefused)) {}
};

class Timer1 {
public:
    Timer1(SystemTimer& system, int intervalMs) : system_(system), interval_(intervalMs) {}

    // Enabling starts the wait for the first tick; disabling stops it at once. Either may throw
    // OutOfResources.
    void setEnabled(bool enabled);
    // The same period changes nothing; a new one restarts the wait while enabled and is only
    // stored while disabled.
    void setInterval(int milliseconds);
    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }

private:
    void startWait();

    SystemTimer& system_;
    int interval_;
    bool enabled_ = false;
};

}  // namespace pimbolo
