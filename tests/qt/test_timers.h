// test_timers.h: the timers a Qt test hands its window: the tests' hand timer, which ticks only when
// the test says, and the system's precise timer watched, for a game at its real pace.
#pragma once

#include <QTimerEvent>
#include <functional>
#include <memory>

#include "hand_timer.h"
#include "timer1.h"

// The system's own timer, whether it runs now, and each of its ticks as it comes, told to the test
// before the game takes it.
class WatchedTimer final : public PreciseTimer {
public:
    std::function<void()> onTick;

    bool start(int milliseconds) override {
        running_ = PreciseTimer::start(milliseconds);
        return running_;
    }
    void stop() override {
        running_ = false;
        PreciseTimer::stop();
    }
    bool running() const { return running_; }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (onTick) onTick();
        PreciseTimer::timerEvent(event);
    }

private:
    bool running_ = false;
};

// A timer for a window under test, and the test's own hold on it (the window owns it).
template <typename Timer>
struct TimerFor {
    std::unique_ptr<pimbolo::SystemTimer> owned = std::make_unique<Timer>();
    Timer* timer = static_cast<Timer*>(owned.get());
};
