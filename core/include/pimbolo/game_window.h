// game_window.h: the few things the game rules may ask of the window they play in.
#pragma once

#include <string_view>

namespace pimbolo {

inline constexpr int kBallCount = 9;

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
    // timer runs and is only stored while it does not. Either call may fail in a real window when
    // the system has no timer to give.
    virtual void setTimer1Enabled(bool enabled) = 0;
    virtual void setTimer1Interval(int milliseconds) = 0;

    virtual void setLabel1Text(std::string_view text) = 0;
    virtual void setLabel2Text(std::string_view text) = 0;
    virtual void hideLabel2() = 0;

    // Returns only once the player has dismissed the box.
    virtual void showMessage(std::string_view text) = 0;
};

}  // namespace pimbolo
