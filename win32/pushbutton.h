// pushbutton.h: the Start and End buttons, and the keys that reach them: Space, Return and keypad
// Enter press the focused button, Tab and Shift+Tab move between them, as on the game's home desktop.
#pragma once

#include <windows.h>

#include <optional>

#include "pimbolo/focus_rules.h"
#include "pimbolo/form1_layout.h"

namespace win32 {

class PushButton {
public:
    PushButton(HWND form, const pimbolo::layout::Part& part, int dpi, HFONT font);
    HWND handle() const { return hwnd_; }

private:
    HWND hwnd_;
};

// The game key a key press is, if any. A key held down repeats: one press of Space or Enter is one
// click, so the caller ignores the repeats (and keeps them from the button too).
struct KeyPress {
    pimbolo::Key key;
    bool repeat;
};
std::optional<KeyPress> gameKey(const MSG& msg);

}  // namespace win32
