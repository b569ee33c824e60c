// timer1.h: the game's tick timer on the event loop: precise, and keeping the period rules the game
// relies on.
#pragma once

#include <QObject>
#include <functional>

#include "pimbolo/timer_rules.h"

class Timer1 final : public QObject {
    Q_OBJECT
public:
    explicit Timer1(int intervalMs, QObject* parent = nullptr);
    ~Timer1() override;

    void onTick(std::function<void()> handler) { tick_ = std::move(handler); }
    void setEnabled(bool enabled);
    void setInterval(int milliseconds);
    bool isEnabled() const { return rules_.enabled(); }
    int interval() const { return rules_.interval(); }
    bool isTicking() const { return id_ != 0; }

    // For tests: behave as if the system had no timer left to give.
    void refuseTimers(bool refuse) { refuse_ = refuse; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void apply(pimbolo::TimerRules::Action action);

    std::function<void()> tick_;
    pimbolo::TimerRules rules_;
    int id_ = 0;
    bool refuse_ = false;
};
