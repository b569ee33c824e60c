// timer1.h: the game's tick timer on the window's message queue, keeping the period rules the game
// relies on.
#pragma once

#include <windows.h>

#include "pimbolo/timer_rules.h"

namespace win32 {

// The system's window timers, as Timer1 asks for them; a test that needs a system with no timer
// left to give passes one that refuses.
class WindowTimers {
public:
    virtual ~WindowTimers() = default;
    // False when the system has no timer to give.
    virtual bool set(HWND owner, UINT_PTR id, UINT milliseconds) {
        return SetTimer(owner, id, milliseconds, nullptr) != 0;
    }
    virtual void kill(HWND owner, UINT_PTR id) { KillTimer(owner, id); }
};

WindowTimers& systemTimers();

class Timer1 {
public:
    Timer1(HWND owner, int intervalMs, WindowTimers& timers) : owner_(owner), timers_(&timers), rules_(intervalMs) {}

    void setEnabled(bool enabled) { apply(rules_.setEnabled(enabled)); }
    void setInterval(int milliseconds) { apply(rules_.setInterval(milliseconds)); }
    bool isEnabled() const { return rules_.enabled(); }
    int interval() const { return rules_.interval(); }
    // The owner's WM_TIMER with this id is Timer1's tick.
    static constexpr UINT_PTR kId = 1;

private:
    void apply(pimbolo::TimerRules::Action action);

    HWND owner_;
    WindowTimers* timers_;
    pimbolo::TimerRules rules_;
};

}  // namespace win32
