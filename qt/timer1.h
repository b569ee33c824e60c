// timer1.h: the system's timer that Timer1 runs on in Qt: a precise timer on the event loop, whose
// every wait's end is the game's tick.
#pragma once

#include <QObject>

#include "pimbolo/front_end.h"

// Qt's precise timers schedule the next tick from now when one comes late, and never queue two.
class PreciseTimer : public QObject, public pimbolo::SystemTimer {
public:
    PreciseTimer() = default;
    PreciseTimer(const PreciseTimer&) = delete;
    PreciseTimer& operator=(const PreciseTimer&) = delete;
    ~PreciseTimer() override;

    bool start(int milliseconds) override;
    void stop() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int id_ = 0;
};
