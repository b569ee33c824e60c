// pushbutton.cpp: the Start and End buttons.
#include "pushbutton.h"

#include "parts.h"
#include "wtext.h"

namespace win32 {

PushButton::PushButton(HWND form, const pimbolo::layout::Part& part, int dpi, HFONT font)
    : hwnd_(createPart(form, part, dpi, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, widen(part.caption), font)) {}

}  // namespace win32
