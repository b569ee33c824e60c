// timer_rules.h: the rules of Timer1's enabled state and period, shared by every timer that runs
// the game's ticks: each change says what the real timer underneath must do.
#pragma once

#include <stdexcept>
#include <string>

#include "pimbolo/texts.h"

namespace pimbolo {

// The system had no timer to give. It ends the handler that asked for one, as the platform's own
// error would, and the front end shows its text.
class OutOfResources final : public std::runtime_error {
public:
    OutOfResources() : std::runtime_error(std::string(kTimerRefused)) {}
};

class TimerRules {
public:
    enum class Action { None, Start, Stop };  // Start also restarts a running wait

    explicit TimerRules(int intervalMs) : interval_(intervalMs) {}

    // Enabling starts the wait for the first tick; disabling stops it at once.
    Action setEnabled(bool enabled) {
        if (enabled == enabled_) return Action::None;
        enabled_ = enabled;
        return enabled ? Action::Start : Action::Stop;
    }

    // The same period changes nothing; a new one restarts the wait while enabled and is only
    // stored while disabled.
    Action setInterval(int milliseconds) {
        if (milliseconds == interval_) return Action::None;
        interval_ = milliseconds;
        return enabled_ ? Action::Start : Action::None;
    }

    // The system had no timer to give: the timer is off, not "on" with no ticks coming, and the
    // handler that asked for it ends here.
    [[noreturn]] void refuse() {
        enabled_ = false;
        throw OutOfResources();
    }

    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }

private:
    int interval_;
    bool enabled_ = false;
};

}  // namespace pimbolo
