// front_end.h: what only a platform can do for the game: draw, take and give the focus, run a
// periodic timer, open a box and close the window. The game (game.h) says when; a front end
// decides nothing, and tells the game what its platform reports: its input, its timer's ticks and
// the closing of a box.
#pragma once

#include <string_view>

#include "pimbolo/midend.h"

namespace pimbolo {

class Game;

enum class Label { Label1, Label2 };  // the count, the instructions

// A message box is the platform's plain box; an error that ended a handler is shown in the
// platform's error box, with its error icon.
enum class BoxKind { Message, Error };

// Why the focus moves: a move by Tab or Shift+Tab makes the platform show its focus mark from then
// on, as a dialog's controls do; a move the game makes itself shows none.
enum class FocusCause { Game, Tab, BackTab };

// The platform's periodic timer, which Timer1 (timer1.h) runs by its rules; a test hands the game
// one it drives by hand.
class SystemTimer {
public:
    virtual ~SystemTimer() = default;
    // Waits `milliseconds` from now, again and again, in place of any wait begun before, and calls
    // elapsed() at the end of each; false when the system has no timer to give.
    virtual bool start(int milliseconds) = 0;
    virtual void stop() = 0;

    // A wait came to its end: Timer1's tick, for the game that runs on this timer. One that comes
    // after the timer was stopped, or under an open box, is no tick.
    void elapsed();

private:
    friend class Game;
    Game* game_ = nullptr;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Ball 1 to 9 is now at this top, in layout pixels: repaint the place it left and the place it
    // now covers in one step.
    virtual void drawBall(int ball, int top) = 0;
    // Only a text that changed is given; lines are joined by a lone carriage return, which the
    // front end shows as its own line break (pimbolo/display_text.h).
    virtual void showLabelText(Label label, std::string_view text) = 0;
    virtual void hideLabel2() = 0;
    virtual void enableButton(Focus button, bool enabled) = 0;

    // Where the platform has the focus now (the window itself when no button has it).
    virtual Focus platformFocus() const = 0;
    // A move by Tab shows the focus mark from then on (Game::focusMarkShown).
    virtual void giveFocus(Focus focus, FocusCause cause) = 0;
    // The platform's own press of the button, as a click on it would be: it comes back to the game
    // as Game::buttonClicked, now or once the key's event has been handled.
    virtual void clickButton(Focus button) = 0;

    // Opens the platform's modal box over the window and returns at once; once the player has
    // closed it, the front end calls Game::boxClosed, from its event loop (never from inside this
    // call). The box takes the window's input meanwhile.
    virtual void showBox(BoxKind kind, std::string_view text) = 0;
    // End: the window closes and the program ends, at any point of a game and without asking.
    virtual void closeWindow() = 0;
};

}  // namespace pimbolo
