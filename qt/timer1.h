// timer1.h: the game's tick timer on the event loop: precise, and keeping the period rules the game
// relies on. The system's timer underneath is handed to it, so that a test can hand it one of its own.
#pragma once

#include <functional>
#include <memory>

#include "pimbolo/timer_rules.h"

// What Timer1 needs of the system's timer.
class SystemTimer {
public:
    virtual ~SystemTimer() = default;
    // Ticks every `milliseconds` from now on, in place of any wait begun before; false when the
    // system has no timer to give.
    virtual bool start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual void onTick(std::function<void()> tick) = 0;
};

// The system's own: a precise timer on Qt's event loop.
std::unique_ptr<SystemTimer> systemTimer();

class Timer1 final {
public:
    explicit Timer1(int intervalMs, std::unique_ptr<SystemTimer> system = systemTimer());
    Timer1(const Timer1&) = delete;
    Timer1& operator=(const Timer1&) = delete;
    ~Timer1();

    void onTick(std::function<void()> handler) { tick_ = std::move(handler); }
    // Either may throw pimbolo::OutOfResources when the system has no timer to give.
    void setEnabled(bool enabled);
    void setInterval(int milliseconds);
    bool isEnabled() const { return rules_.enabled(); }
    int interval() const { return rules_.interval(); }
    bool isTicking() const { return ticking_; }

private:
    void apply(pimbolo::TimerRules::Action action);

    std::unique_ptr<SystemTimer> system_;
    std::function<void()> tick_;
    pimbolo::TimerRules rules_;
    bool ticking_ = false;
};
