// headless_window.cpp: the display-less window and its virtual-time timer.
#include "headless_window.h"

namespace pimbolo {

HeadlessWindow::HeadlessWindow() { tops_.fill(kStartTop); }

bool HeadlessWindow::start(int) {
    // The period is ignored because advance() reads it from timer_; even a refused start resets
    // the wait.
    elapsed_ = 0;
    return !refuseTimers_;
}

void HeadlessWindow::showMessage(std::string_view text, Then then) {
    messages_.push_back({std::string(text), timer_.enabled()});
    then_ = then;
    // Runs last, so the handler already finds the message recorded and can take the step.
    if (messageHandler_) messageHandler_();
}

int HeadlessWindow::advance(int milliseconds) {
    int fired = 0;
    // Re-read each round, since a tick may disable the timer or change its interval. With interval
    // 100 and 30 elapsed, advance(250) fires twice and leaves 80.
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
