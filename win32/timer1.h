// timer1.h: the game's tick timer on the window's message queue, keeping the period rules the game
// relies on.
#pragma once

#include <windows.h>

#include "pimbolo/timer_rules.h"

namespace win32 {

class Timer1 {
public:
    Timer1(HWND owner, int intervalMs) : owner_(owner), rules_(intervalMs) {}

    void setEnabled(bool enabled) { apply(rules_.setEnabled(enabled)); }
    void setInterval(int milliseconds) { apply(rules_.setInterval(milliseconds)); }
    bool isEnabled() const { return rules_.enabled(); }
    int interval() const { return rules_.interval(); }
    // The owner's WM_TIMER with this id is Timer1's tick.
    static constexpr UINT_PTR kId = 1;

    // For tests: behave as if the system had no timer left to give.
    void refuseTimers(bool refuse) { refuse_ = refuse; }

private:
    void apply(pimbolo::TimerRules::Action action);

    HWND owner_;
    pimbolo::TimerRules rules_;
    bool refuse_ = false;
};

}  // namespace win32
