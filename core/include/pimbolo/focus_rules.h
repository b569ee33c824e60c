// focus_rules.h: where the keyboard focus goes and what the keys do, as on the game's home desktop.
#pragma once

namespace pimbolo {

enum class Focus { Form, Button1, Button2 };  // the buttons in their tab order
enum class Key { Space, Return, KeypadEnter, Tab, BackTab };

struct KeyOutcome {
    enum class Action { Nothing, Press, MoveFocus };
    Action action;
    Focus target;

    friend bool operator==(const KeyOutcome&, const KeyOutcome&) = default;
};

// A disabled button gives the focus to the window itself, not to the next button: Start disables
// itself at every Start, and a focus that jumped to End would let the next Space or Enter end the
// game. On the window Space and Enter do nothing; Tab reaches End on purpose.
class FocusRules {
public:
    Focus focus() const { return focus_; }
    // The platform moved the focus: a click on a button, or a Tab carried out.
    void focusOn(Focus focus) { focus_ = focus; }

    // Returns where the focus is now.
    Focus setEnabled(Focus button, bool enabled);
    bool enabled(Focus part) const;

    // What a key pressed now does; the front end carries it out.
    KeyOutcome key(Key key) const;

    // A message box takes the focus while it is open; when it closes the focus goes back where it
    // was, or to the window if that button is disabled by then.
    void boxOpening() { beforeBox_ = focus_; }
    Focus boxClosed();

private:
    Focus next(int direction) const;

    Focus focus_ = Focus::Button1;  // first in tab order
    Focus beforeBox_ = Focus::Button1;
    bool button1Enabled_ = true;
    bool button2Enabled_ = true;
};

}  // namespace pimbolo
