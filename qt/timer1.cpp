// timer1.cpp: Timer1 over QObject's precise timers.
#include "timer1.h"

#include <QObject>
#include <QTimerEvent>

namespace {

// Qt's precise timers schedule the next tick from now when one comes late, and never queue two.
class PreciseTimer final : public QObject, public SystemTimer {
public:
    ~PreciseTimer() override { stop(); }

    bool start(int milliseconds) override {
        stop();
        // startTimer gives 0 when it fails, the same value id_ holds while no timer runs.
        id_ = startTimer(milliseconds, Qt::PreciseTimer);
        return id_ != 0;
    }
    // Clearing id_ makes a second stop harmless and lets timerEvent turn away a tick from the
    // killed timer.
    void stop() override {
        if (id_ != 0) killTimer(id_);
        id_ = 0;
    }
    void onTick(std::function<void()> tick) override { tick_ = std::move(tick); }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == id_ && id_ != 0 && tick_) tick_();
    }

private:
    std::function<void()> tick_;
    int id_ = 0;
};

}  // namespace

std::unique_ptr<SystemTimer> systemTimer() { return std::make_unique<PreciseTimer>(); }

Timer1::Timer1(int intervalMs, std::unique_ptr<SystemTimer> system) : system_(std::move(system)), rules_(intervalMs) {
    // tick_ is looked up at each tick, so a handler can be set or replaced after construction.
    system_->onTick([this] {
        if (tick_) tick_();
    });
}

// The callback holds this, and system_, declared first, is destroyed after tick_; it is cleared
// here so that no late tick reaches a dead member.
Timer1::~Timer1() { system_->onTick(nullptr); }

void Timer1::setEnabled(bool enabled) { apply(rules_.setEnabled(enabled)); }
void Timer1::setInterval(int milliseconds) { apply(rules_.setInterval(milliseconds)); }

// None leaves a wait in progress untouched; otherwise the old timer stops before a new one starts.
void Timer1::apply(pimbolo::TimerRules::Action action) {
    if (action == pimbolo::TimerRules::Action::None) return;
    system_->stop();
    ticking_ = false;
    if (action == pimbolo::TimerRules::Action::Stop) return;
    ticking_ = system_->start(rules_.interval());
    // ticking_ is already false here, so it stays right even if refuse() throws.
    if (!ticking_) rules_.refuse();
}
