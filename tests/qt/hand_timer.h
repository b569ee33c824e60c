// hand_timer.h: a system timer for the Qt tests: it ticks only when the test says, so a test plays a
// game tick by tick, and it refuses to start when told to, as a system with no timer left would.
#pragma once

#include <functional>
#include <memory>

#include "timer1.h"

class HandTimer final : public SystemTimer {
public:
    bool start(int milliseconds) override {
        if (refuse) return false;
        running_ = true;
        period_ = milliseconds;
        return true;
    }
    void stop() override { running_ = false; }
    void onTick(std::function<void()> tick) override { tick_ = std::move(tick); }

    // One tick now, as the system would deliver it; false while the timer does not run.
    bool tick() {
        if (!running_ || !tick_) return false;
        tick_();
        return true;
    }
    bool running() const { return running_; }
    int period() const { return period_; }

    bool refuse = false;

private:
    std::function<void()> tick_;
    bool running_ = false;
    int period_ = 0;
};

// A timer for a window under test, and the test's own hold on it (the window owns it).
struct HandTimerFor {
    std::unique_ptr<SystemTimer> owned = std::make_unique<HandTimer>();
    HandTimer* timer = static_cast<HandTimer*>(owned.get());
};
