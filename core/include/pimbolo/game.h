// game.h: the game as every front end drives it: the rules, the balls' places, the labels, the
// pointer, the keys, the focus, the timer and the boxes, behind one object. A front end turns its
// platform's events into these calls and carries out what the game asks of it through FrontEnd; it
// keeps no state of the game's and decides nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "pimbolo/front_end.h"
#include "pimbolo/game_window.h"
#include "pimbolo/midend.h"
#include "pimbolo/pointer.h"
#include "pimbolo/tform1.h"
#include "pimbolo/timer1.h"

namespace pimbolo {

class Game final : private GameWindow {
public:
    // Timer1 runs on the platform's timer; a platform with a double-click time of its own passes it.
    Game(FrontEnd& frontEnd, SystemTimer& timer, double doubleClickMs = kDoubleClickMs);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() override;

    // The window has all its parts: FormCreate, before the window is first shown.
    void FormCreate();

    // The platform's events. Timer1's tick comes through its SystemTimer.
    void buttonClicked(Focus button);  // Start or End, by the mouse or the platform's own keys
    // The player closed the box the game opened (FrontEnd::showBox): the handler that opened it
    // goes on. A close with no box open changes nothing.
    void boxClosed();
    // True when the key is the game's: the platform must not see it. False for a key the game has
    // no rule for, for a key the focused button takes itself (Space, clicked when let go), and for
    // every key while a box is open (the box's own).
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
    // hidden until the keyboard is used.
    bool focusMarkShown() const { return focusMarkShown_; }
    bool boxOpen() const { return boxOpen_; }
    int ballTop(int ball) const override { return tops_[index(ball)]; }
    const std::string& labelText(Label label) const { return labels_[static_cast<std::size_t>(label)]; }
    const TForm1& rules() const { return rules_; }

private:
    friend class SystemTimer;
    static std::size_t index(int ball) { return static_cast<std::size_t>(ball - 1); }
    void tick();  // Timer1's tick
    // Runs one event's handler; an error that ended it (a refused timer) is shown in an error box.
    template <typename Handler>
    void run(Handler&& handler);
    void click(int ball);
    void showBox(BoxKind kind, std::string_view text);
    void setLabel(Label label, std::string_view text);

    // The rules' window.
    void setBallTop(int ball, int top) override;
    void setButton1Enabled(bool enabled) override { midend_.setEnabled(Focus::Button1, enabled); }
    void enableButton2() override { midend_.setEnabled(Focus::Button2, true); }
    bool setTimer1Enabled(bool enabled) override { return noteRefusal(timer1_.setEnabled(enabled)); }
    bool setTimer1Interval(int milliseconds) override { return noteRefusal(timer1_.setInterval(milliseconds)); }
    // The platform's error, for run() to show once the handler has ended.
    bool noteRefusal(bool given) {
        timerRefused_ = timerRefused_ || !given;
        return given;
    }
    bool timer1Enabled() const override { return timer1_.enabled(); }
    void setLabel1Text(std::string_view text) override { setLabel(Label::Label1, text); }
    void setLabel2Text(std::string_view text) override { setLabel(Label::Label2, text); }
    void hideLabel2() override;
    void showMessage(std::string_view text, Then then) override;

    FrontEnd& frontEnd_;
    SystemTimer& systemTimer_;
    Timer1 timer1_;
    std::array<int, kBallCount> tops_{};
    std::array<std::string, 2> labels_;
    bool label2Shown_ = true;
    bool boxOpen_ = false;
    bool focusMarkShown_ = false;
    bool timerRefused_ = false;  // in the handler running now
    Then then_ = nullptr;  // the step of the handler that waits in the open box
    TForm1 rules_{*this};
    Midend midend_{frontEnd_};
    Pointer pointer_;
};

}  // namespace pimbolo
