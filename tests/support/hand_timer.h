// hand_timer.h: a system timer for tests: it ticks only when the test says, so a test plays a game
// tick by tick, and it refuses to start when told to, as a system with no timer left would.
#pragma once

#include "pimbolo/front_end.h"

class HandTimer final : public pimbolo::SystemTimer {
public:
    bool start(int milliseconds) override {
        if (refuse) return false;
        running_ = true;
        period_ = milliseconds;
        return true;
    }
    void stop() override { running_ = false; }

    // One tick now, as the system would deliver it; false while the timer does not run.
    bool tick() {
        if (!running_) return false;
        elapsed();
        return true;
    }
    bool running() const { return running_; }
    int period() const { return period_; }

    bool refuse = false;

private:
    bool running_ = false;
    int period_ = 0;
};
