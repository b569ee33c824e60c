// timer1.cpp: Timer1 over QObject's precise timers.
#include "timer1.h"

#include <QTimerEvent>

Timer1::Timer1(int intervalMs, QObject* parent) : QObject(parent), interval_(intervalMs) {}

Timer1::~Timer1() {
    if (id_ != 0) killTimer(id_);
}

void Timer1::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    restart();
}

void Timer1::setInterval(int milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    if (enabled_) restart();
}

// A timer the system refused leaves Timer1 disabled: "enabled" with no ticks coming would leave a
// game that can never end nor be started again.
void Timer1::restart() {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
    if (!enabled_) return;
    if (!refuse_) id_ = startTimer(interval_, Qt::PreciseTimer);
    if (id_ == 0) {
        enabled_ = false;
        throw OutOfResources("タイマーを取得できません");
    }
}

// Qt's precise timers schedule the next tick from now when one comes late, and never queue two.
void Timer1::timerEvent(QTimerEvent* event) {
    if (event->timerId() != id_ || id_ == 0) return;
    if (tick_) tick_();
}
