// midend.h: the glue between a front end's window and the rules that no front end decides on its
// own: what a key does, where the focus goes around a message box and when a button is disabled.
#pragma once

namespace pimbolo {

enum class Focus { Form, Button1, Button2 };  // the buttons in their tab order

// The keys the game has a rule for. A platform that reports Shift+Tab as a key of its own gives
// BackTab; one that reports Tab with Shift held gives Tab and shift, and both mean the same.
enum class Key { Space, Return, KeypadEnter, Tab, BackTab };

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool system = false;  // the Windows, Super or Command key
};

struct KeyPress {
    Key key;
    bool repeat = false;  // the key is held down and the system repeats it
    Modifiers modifiers{};
};

struct KeyOutcome {
    enum class Action {
        Nothing,  // the key is the game's and does nothing: no button may see it
        Press,  // press the target button now
        PressOnRelease,  // the focused target button's own: shown pressed, clicked when let go
        MoveFocus,  // give the focus to the target
    };
    Action action;
    Focus target;

    friend bool operator==(const KeyOutcome&, const KeyOutcome&) = default;
};

class FrontEnd;

// The keys, as on the game's home desktop, decided once for every front end:
// - Space presses the focused button when it is let go, as every platform's button does (so the
//   front end lets the button have it); Return and keypad Enter press it at once.
// - A held Space or Enter presses once: its repeats do nothing. A held Tab moves on at every
//   repeat, as it does between a dialog's controls.
// - Modifiers: a button takes Space with Shift or Control held, as a plain Space; Enter presses only
//   on its own (with Shift or Control it does nothing). Shift turns Tab into BackTab; Control+Tab,
//   the key of tabbed pages, moves nothing. With Alt or the system key held a key is the system's
//   (the window menu, the task switcher), so the game's keys do nothing.
// - A disabled button gives the focus to the window itself, not to the next button: Start disables
//   itself at every Start, and a focus that jumped to End would let the next Space or Enter end the
//   game. On the window Space and Enter do nothing; Tab reaches End on purpose.
// - A message box takes the focus while it is open; when it closes the focus goes back where it
//   was, or to the window if that button is disabled by then.
class Midend {
public:
    explicit Midend(FrontEnd& window) : window_(window) {}

    // Where the game holds the focus to be. A front end whose platform forgets the focus while the
    // window is inactive gives this back on activation.
    Focus focus() const { return focus_; }
    // The platform moved the focus: a click on a button, or the window activated.
    void focusOn(Focus focus) { focus_ = focus; }

    // What a key pressed now does, where the platform has the focus; the front end carries it out.
    KeyOutcome key(KeyPress press);

    // The focus leaves a button before it is disabled: platforms would pass it on to the next button
    // (Qt), or leave it nowhere so that no key works (Windows).
    void setEnabled(Focus button, bool enabled);
    bool enabled(Focus part) const;

    // The focus steps around a box: where it was as the box opened, and back there once it has
    // closed.
    void boxOpening();
    void boxClosed();

private:
    Focus next(int direction) const;

    void giveFocus(Focus focus);

    FrontEnd& window_;
    Focus focus_ = Focus::Button1;  // first in tab order
    Focus beforeBox_ = Focus::Form;
    bool button1Enabled_ = true;
    bool button2Enabled_ = true;
};

}  // namespace pimbolo
