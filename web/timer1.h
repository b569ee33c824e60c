// timer1.h: the page's periodic timer, on its drift-free timeouts (timer1.js): the system timer that
// the game runs Timer1 on.
#pragma once

#include "pimbolo/front_end.h"

class PageTimer final : public pimbolo::SystemTimer {
public:
    PageTimer() = default;
    PageTimer(const PageTimer&) = delete;
    PageTimer& operator=(const PageTimer&) = delete;

    bool start(int milliseconds) override;  // false: the page gave no timer
    void stop() override;
};
