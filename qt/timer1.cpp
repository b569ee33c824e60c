// timer1.cpp: Timer1 over QObject's precise timers.
#include "timer1.h"

#include <QTimerEvent>

Timer1::Timer1(int intervalMs, QObject* parent) : QObject(parent), rules_(intervalMs) {}

Timer1::~Timer1() {
    if (id_ != 0) killTimer(id_);
}

void Timer1::setEnabled(bool enabled) { apply(rules_.setEnabled(enabled)); }
void Timer1::setInterval(int milliseconds) { apply(rules_.setInterval(milliseconds)); }

void Timer1::apply(pimbolo::TimerRules::Action action) {
    if (action == pimbolo::TimerRules::Action::None) return;
    if (id_ != 0) killTimer(id_);
    id_ = 0;
    if (action == pimbolo::TimerRules::Action::Stop) return;
    if (!refuse_) id_ = startTimer(rules_.interval(), Qt::PreciseTimer);
    if (id_ == 0) rules_.refuse();
}

// Qt's precise timers schedule the next tick from now when one comes late, and never queue two.
void Timer1::timerEvent(QTimerEvent* event) {
    if (event->timerId() != id_ || id_ == 0) return;
    if (tick_) tick_();
}
