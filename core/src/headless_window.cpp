// headless_window.cpp: the display-less window and its virtual-time timer.
#include "pimbolo/headless_window.h"

namespace pimbolo {

HeadlessWindow::HeadlessWindow() { tops_.fill(kStartTop); }

void HeadlessWindow::setTimer1Enabled(bool enabled) { apply(timer_.setEnabled(enabled)); }
void HeadlessWindow::setTimer1Interval(int milliseconds) { apply(timer_.setInterval(milliseconds)); }

// Only Start touches the virtual clock. A stop leaves elapsed_ alone, since the next enabling
// zeroes it.
void HeadlessWindow::apply(TimerRules::Action action) {
    if (action != TimerRules::Action::Start) return;
    // refuse() switches the timer off and throws, so the reset below is skipped.
    if (refuseTimers_) timer_.refuse();
    elapsed_ = 0;
}

void HeadlessWindow::showMessage(std::string_view text) {
    // The timer's state is recorded before the handler runs, as the handler could change it.
    messages_.push_back({std::string(text), timer_.enabled()});
    if (messageHandler_) messageHandler_();
}

int HeadlessWindow::advance(int milliseconds) {
    int fired = 0;
    // Period and state are read afresh each round because a tick may change them. With period 100
    // and 30 elapsed, advance(250) spends 70, then 100, returns 2 and keeps 80.
    while (timer_.enabled() && timer_.interval() > 0 && elapsed_ + milliseconds >= timer_.interval()) {
        milliseconds -= timer_.interval() - elapsed_;
        elapsed_ = 0;
        ++fired;
        if (tickHandler_) tickHandler_();
    }
    if (timer_.enabled()) elapsed_ += milliseconds;
    return fired;
}

bool HeadlessWindow::tick() {
    if (!timer_.enabled()) return false;
    elapsed_ = 0;
    if (tickHandler_) tickHandler_();
    return true;
}

}  // namespace pimbolo
