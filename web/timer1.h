// timer1.h: the game's tick timer on the page, keeping the period rules the game relies on.
#pragma once

#include "pimbolo/timer_rules.h"

class Timer1 {
public:
    explicit Timer1(int intervalMs) : rules_(intervalMs) {}

    // Either may throw pimbolo::OutOfResources when the page gives no timer.
    void setEnabled(bool enabled) { apply(rules_.setEnabled(enabled)); }
    void setInterval(int milliseconds) { apply(rules_.setInterval(milliseconds)); }
    bool isEnabled() const { return rules_.enabled(); }

private:
    void apply(pimbolo::TimerRules::Action action);

    pimbolo::TimerRules rules_;
};
