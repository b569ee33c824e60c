// headless_window.h: a window with no display, for tests and benchmarks of the rules alone: it
// remembers what the rules did to it and runs Timer1 on virtual time, so a whole game plays tick by
// tick without a clock.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pimbolo/dispatch.h"
#include "pimbolo/game_window.h"
#include "pimbolo/texts.h"
#include "pimbolo/tform1.h"
#include "pimbolo/timer1.h"

namespace pimbolo {

struct ShownMessage {
    std::string text;
    bool timerWasEnabled;  // the rules promise this is never true
};

// One of the rules' handlers run to its end, each box it opens closed at once, as a player quick
// on the key would: the handler goes on from the step after each box. The window is one that keeps
// the step a box holds back (takeThen).
template <typename Window>
void closeEveryBox(Window& window, TForm1& form, TForm1::Handler handler) {
    (form.*handler)();
    while (const GameWindow::Then then = window.takeThen()) (form.*then)();
}

class HeadlessWindow;

// One of the rules' handlers run as a window runs it: a refused timer ends it, the game stops if the
// error broke it (stopAfterError), and the error's text comes back, for the error box.
template <typename Handler>
std::optional<std::string> runHandler(HeadlessWindow& window, Handler&& handler);

class HeadlessWindow final : public GameWindow, private SystemTimer {
public:
    HeadlessWindow();

    // Calls these handlers when the timer fires or a message box opens (nullptr: none).
    void onTick(std::function<void()> handler) { tickHandler_ = std::move(handler); }
    void whileMessageOpen(std::function<void()> handler) { messageHandler_ = std::move(handler); }

    // Lets virtual time pass; the timer fires whenever a full interval has elapsed since its wait
    // began. Returns the number of ticks fired.
    int advance(int milliseconds);
    // Lets time pass up to the next tick and fires it; false (and no time passes) while disabled.
    bool tick();

    // Behave as a system with no timer left to give: every start or restart of the wait is refused.
    void refuseTimers(bool refuse) { refuseTimers_ = refuse; }

    int ballTop(int ball) const override { return tops_[index(ball)]; }
    void setBallTop(int ball, int top) override { tops_[index(ball)] = top; }
    void setButton1Enabled(bool enabled) override { button1Enabled_ = enabled; }
    void enableButton2() override { button2Enabled_ = true; }
    bool setTimer1Enabled(bool enabled) override { return noteRefusal(timer_.setEnabled(enabled)); }
    bool setTimer1Interval(int milliseconds) override { return noteRefusal(timer_.setInterval(milliseconds)); }
    // Whether the system refused a timer since the last look: the platform's error, which ended the
    // handler that met it.
    bool takeRefusal() { return std::exchange(refused_, false); }
    void setLabel1Text(std::string_view text) override { label1Text_ = text; }
    void setLabel2Text(std::string_view text) override { label2Text_ = text; }
    void hideLabel2() override { label2Visible_ = false; }

    bool button1Enabled() const { return button1Enabled_; }
    bool button2Enabled() const { return button2Enabled_; }
    bool timer1Enabled() const override { return timer_.enabled(); }
    int timer1Interval() const { return timer_.interval(); }
    int elapsedInWait() const { return elapsed_; }
    const std::string& label1Text() const { return label1Text_; }
    const std::string& label2Text() const { return label2Text_; }
    bool label2Visible() const { return label2Visible_; }
    const std::vector<ShownMessage>& messages() const { return messages_; }
    // The step of the handler that waits in the open box, taken as the box closes.
    Then takeThen() { return std::exchange(then_, nullptr); }

private:
    static std::size_t index(int ball) { return static_cast<std::size_t>(ball - 1); }
    bool noteRefusal(bool given) {
        refused_ = refused_ || !given;
        return given;
    }
    void showMessage(std::string_view text, Then then) override;
    // The virtual-time timer under Timer1.
    bool start(int milliseconds) override;
    void stop() override {}

    std::array<int, kBallCount> tops_{};
    bool button1Enabled_ = true;
    bool button2Enabled_ = true;
    Timer1 timer_{*this, kPeriodAtStart};
    int elapsed_ = 0;  // of the current wait
    bool refuseTimers_ = false;
    bool refused_ = false;
    std::string label1Text_ = "回数";
    std::string label2Text_;
    bool label2Visible_ = true;
    std::vector<ShownMessage> messages_;
    Then then_ = nullptr;
    std::function<void()> tickHandler_;
    std::function<void()> messageHandler_;
};

template <typename Handler>
std::optional<std::string> runHandler(HeadlessWindow& window, Handler&& handler) {
    handler();
    if (!window.takeRefusal()) return std::nullopt;
    stopAfterError(window);
    return std::string(kTimerRefused);
}

}  // namespace pimbolo
