// pushbutton.h: the Start and End buttons. Their keys (Space, Enter, keypad Enter, Tab) are the
// window's to decide, by the game's focus rules (see Form1).
#pragma once

#include <windows.h>

#include "pimbolo/form1_layout.h"

namespace win32 {

class PushButton {
public:
    PushButton(HWND form, const pimbolo::layout::Part& part, int dpi, HFONT font);
    HWND handle() const { return hwnd_; }

private:
    HWND hwnd_;
};

}  // namespace win32
