// headless_window.cpp: the display-less window and its virtual-time timer.
#include "pimbolo/headless_window.h"

namespace pimbolo {

HeadlessWindow::HeadlessWindow() { tops_.fill(kStartTop); }

void HeadlessWindow::setTimer1Enabled(bool enabled) {
    if (enabled && !timerEnabled_) elapsed_ = 0;
    timerEnabled_ = enabled;
}

void HeadlessWindow::setTimer1Interval(int milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    elapsed_ = 0;
}

void HeadlessWindow::showMessage(std::string_view text) {
    messages_.push_back({std::string(text), timerEnabled_});
    if (messageHandler_) messageHandler_();
}

int HeadlessWindow::advance(int milliseconds) {
    int fired = 0;
    while (timerEnabled_ && interval_ > 0 && elapsed_ + milliseconds >= interval_) {
        milliseconds -= interval_ - elapsed_;
        elapsed_ = 0;
        ++fired;
        if (tickHandler_) tickHandler_();
    }
    if (timerEnabled_) elapsed_ += milliseconds;
    return fired;
}

bool HeadlessWindow::tick() {
    if (!timerEnabled_) return false;
    elapsed_ = 0;
    if (tickHandler_) tickHandler_();
    return true;
}

}  // namespace pimbolo
