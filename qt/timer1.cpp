// timer1.cpp: the system's timer on QObject's precise timers.
#include "timer1.h"

#include <QTimerEvent>

// Runs at most one Qt timer at a time, its id in id_, where 0 means stopped.
PreciseTimer::~PreciseTimer() { PreciseTimer::stop(); }

bool PreciseTimer::start(int milliseconds) {
    // Without this, a restart would overwrite id_ and leave the old timer running.
    stop();
    id_ = startTimer(milliseconds, Qt::PreciseTimer);
    return id_ != 0;
}

void PreciseTimer::stop() {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
}

void PreciseTimer::timerEvent(QTimerEvent* event) {
    if (event->timerId() == id_ && id_ != 0) elapsed();
}
