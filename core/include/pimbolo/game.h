// game.h: the game as every front end drives it: the rules, the balls' places, the labels, the
// pointer, the keys and the focus, behind one object. A front end turns its platform's events into
// these calls and carries out what the game asks of it through FrontEnd; it keeps no state of the
// game's and decides nothing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "pimbolo/front_end.h"
#include "pimbolo/game_window.h"
#include "pimbolo/midend.h"
#include "pimbolo/pointer.h"
#include "pimbolo/tform1.h"

namespace pimbolo {

class Game final : private GameWindow, private FocusWindow {
public:
    // A platform with a double-click time of its own passes it.
    explicit Game(FrontEnd& frontEnd, double doubleClickMs = kDoubleClickMs);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The window has all its parts: FormCreate, before the window is first shown.
    void FormCreate();

    // The platform's events.
    void buttonClicked(Focus button);  // Start or End, by the mouse or the platform's own keys
    void tick();  // Timer1's tick
    // True when the key is the game's: the platform must not see it. False for a key the game has
    // no rule for, and for a key the focused button takes itself (Space, clicked when let go).
    bool key(KeyPress press);
    void focusOn(Focus focus) { midend_.focusOn(focus); }  // the platform moved the focus
    void setScale(double devicePixelsPerLayoutPixel) { pointer_.setScale(devicePixelsPerLayoutPixel); }
    void pointerPress(const PointerEvent& event);
    void pointerRelease(const PointerEvent& event);
    void pointerMove(const PointerEvent& event, unsigned heldButtons);
    void pointerCancel(int pointer) { pointer_.cancel(pointer); }
    void captureLost() { pointer_.captureLost(); }  // another window took the mouse

    // Where the game holds the focus to be; a front end whose platform forgets it while the window
    // is inactive gives it back on activation.
    Focus focus() const { return midend_.focus(); }
    // Whether the focus mark shows: once a key has moved the focus, as on a desktop, where it stays
    // hidden until the keyboard is used. A platform that keeps no such state of its own asks this.
    bool focusMarkShown() const { return focusMarkShown_; }
    bool boxOpen() const { return boxOpen_; }
    int ballTop(int ball) const override { return tops_[index(ball)]; }
    bool label2Shown() const { return label2Shown_; }
    const std::string& labelText(Label label) const { return labels_[static_cast<std::size_t>(label)]; }
    const TForm1& rules() const { return rules_; }
    const Pointer& pointer() const { return pointer_; }

private:
    static std::size_t index(int ball) { return static_cast<std::size_t>(ball - 1); }
    // Runs one event's handler; an error it raises ends that handler and is shown in an error box.
    template <typename Handler>
    void run(Handler&& handler);
    void click(int ball);
    void showBox(BoxKind kind, std::string_view text);
    void setLabel(Label label, std::string_view text);

    // The rules' window.
    void setBallTop(int ball, int top) override;
    void setButton1Enabled(bool enabled) override { midend_.setEnabled(Focus::Button1, enabled); }
    void enableButton2() override { midend_.setEnabled(Focus::Button2, true); }
    void setTimer1Enabled(bool enabled) override { frontEnd_.setTimer1Enabled(enabled); }
    void setTimer1Interval(int milliseconds) override { frontEnd_.setTimer1Interval(milliseconds); }
    bool timer1Enabled() const override { return frontEnd_.timer1Enabled(); }
    void setLabel1Text(std::string_view text) override { setLabel(Label::Label1, text); }
    void setLabel2Text(std::string_view text) override { setLabel(Label::Label2, text); }
    void hideLabel2() override;
    void showMessage(std::string_view text) override { showBox(BoxKind::Message, text); }

    // The midend's window.
    Focus platformFocus() const override { return frontEnd_.platformFocus(); }
    void giveFocus(Focus focus) override { frontEnd_.giveFocus(focus, FocusCause::Game); }
    void enableButton(Focus button, bool enabled) override { frontEnd_.enableButton(button, enabled); }

    FrontEnd& frontEnd_;
    std::array<int, kBallCount> tops_{};
    std::array<std::string, 2> labels_;
    bool label2Shown_ = true;
    bool boxOpen_ = false;
    bool focusMarkShown_ = false;
    TForm1 rules_{*this};
    Midend midend_{*this};
    Pointer pointer_;
};

}  // namespace pimbolo
