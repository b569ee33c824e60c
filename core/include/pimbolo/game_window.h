// game_window.h: the few things the game rules may ask of the window they play in.
#pragma once

#include <string_view>

// The game's own names for its parts are kept in PascalCase wherever the code talks of them:
//   Form1         the game's one window (its rules are the class TForm1)
//   Image1-Image9 the nine balls, left to right
//   Image10       the red floor bar
//   Label1        the click count, right of the balls ("回数" until the first tick)
//   Label2        the instructions, hidden by the first Start
//   Button1       Start          Button2  End
//   Timer1        the tick timer; a game runs exactly while it is enabled
// and the handlers are named after the part and its event: Button1Click, Image1Click, Timer1Timer,
// FormCreate. ClickCount, BallStep, BallLaunched and ResultText are the game's state.

namespace pimbolo {

inline constexpr int kBallCount = 9;

class TForm1;

// Balls are numbered 1 to 9, left to right, as Image1 to Image9 show them.
// Multi-line texts join their lines with a single carriage return.
class GameWindow {
public:
    virtual ~GameWindow() = default;

    virtual int ballTop(int ball) const = 0;
    virtual void setBallTop(int ball, int top) = 0;

    virtual void setButton1Enabled(bool enabled) = 0;
    virtual void enableButton2() = 0;

    // Setting the interval it already has changes nothing; a new one restarts the wait while the
    // timer runs and is only stored while it does not. Either call fails in a real window when the
    // system has no timer to give: that is the platform's error, which ends the handler that met it
    // (the rest of the handler does not run), and the window reports it in its error box once the
    // handler has returned. A call that failed returns false.
    [[nodiscard]] virtual bool setTimer1Enabled(bool enabled) = 0;
    [[nodiscard]] virtual bool setTimer1Interval(int milliseconds) = 0;
    virtual bool timer1Enabled() const = 0;

    virtual void setLabel1Text(std::string_view text) = 0;
    virtual void setLabel2Text(std::string_view text) = 0;
    virtual void hideLabel2() = 0;

    // Shows the text in a modal message box and returns at once; once the player has dismissed
    // it, the window runs `then`, the step of the handler that comes after the box (nullptr: none).
    // The text must last until then.
    using Then = void (TForm1::*)();
    virtual void showMessage(std::string_view text, Then then) = 0;
};

}  // namespace pimbolo
