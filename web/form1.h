// form1.h: Form1, the game's one window on the page: bound to the page's elements by the layout
// table's roles, it carries out the rules' window operations and passes clicks, keys and ticks to
// the rules.
#pragma once

#include <array>
#include <string_view>

#include "pimbolo/click_gesture.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/game_window.h"
#include "pimbolo/midend.h"
#include "pimbolo/tform1.h"
#include "timer1.h"

class Form1 final : public pimbolo::GameWindow {
public:
    Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Runs FormCreate and puts the window on the page.
    void show();

    int ballTop(int ball) const override { return tops_[index(ball)]; }
    void setBallTop(int ball, int top) override;
    void setButton1Enabled(bool enabled) override;
    void enableButton2() override;
    void setTimer1Enabled(bool enabled) override { timer1_.setEnabled(enabled); }
    void setTimer1Interval(int milliseconds) override { timer1_.setInterval(milliseconds); }
    bool timer1Enabled() const override { return timer1_.isEnabled(); }
    void setLabel1Text(std::string_view text) override;
    void setLabel2Text(std::string_view text) override;
    void hideLabel2() override;
    void showMessage(std::string_view text) override;

    // The page's events.
    void ballPress(int ball, pimbolo::MouseButton button, bool secondOfDoubleClick);
    void ballRelease(int ball, pimbolo::MouseButton button, pimbolo::PointF at);
    void ballCaptureLost(int ball) { gestures_[index(ball)].captureLost(); }
    void buttonClick(pimbolo::Focus button);
    void focusIn(pimbolo::Focus focus) { focus_.focused = focus; }
    // Returns the button (1 or 2) the page is to click, 0 for none, or -1 where the key is the
    // focused button's own (the page lets the browser have it).
    int key(pimbolo::KeyPress press);
    void timer1Tick();

private:
    static std::size_t index(int ball) { return static_cast<std::size_t>(ball - 1); }
    // Runs one event's handler; an error it raises ends that handler and is shown in the box.
    template <typename Handler>
    void run(Handler&& handler);
    void Button2Click();

    pimbolo::TForm1 rules_{*this};
    Timer1 timer1_{pimbolo::layout::kTimer1.intervalMs};
    // The page's side of the focus rules. A member rather than a second base class: a class with two
    // bases brings the runtime's multiple-inheritance type support into the module, 3 KB of it.
    struct PageFocus final : pimbolo::FocusWindow {
        pimbolo::Focus platformFocus() const override { return focused; }
        void giveFocus(pimbolo::Focus focus) override;
        void enableButton(pimbolo::Focus button, bool enabled) override;
        pimbolo::Focus focused{};  // as the page's focus events report it; the midend's at first
    } focus_;
    pimbolo::Midend midend_{focus_};
    std::array<pimbolo::ClickGesture, pimbolo::kBallCount> gestures_{};
    std::array<const pimbolo::layout::Part*, pimbolo::kBallCount> balls_{};
    std::array<int, pimbolo::kBallCount> tops_{};
};
