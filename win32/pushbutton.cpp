// pushbutton.cpp: the Start and End buttons.
#include "pushbutton.h"

#include "parts.h"
#include "wtext.h"

namespace win32 {

// BS_NOTIFY: the window hears when a button takes the focus (a click on it does that).
PushButton::PushButton(HWND form, const pimbolo::layout::Part& part, int dpi, HFONT font)
    : hwnd_(createPart(form, part, dpi, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, widen(part.caption),
                       font)) {}

std::optional<KeyPress> gameKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return std::nullopt;
    const bool repeat = (msg.lParam & (1L << 30)) != 0;
    const bool extended = (msg.lParam & (1L << 24)) != 0;  // keypad Enter is Return's extended twin
    switch (msg.wParam) {
    case VK_SPACE: return KeyPress{pimbolo::Key::Space, repeat};
    case VK_RETURN: return KeyPress{extended ? pimbolo::Key::KeypadEnter : pimbolo::Key::Return, repeat};
    case VK_TAB: return KeyPress{GetKeyState(VK_SHIFT) < 0 ? pimbolo::Key::BackTab : pimbolo::Key::Tab, repeat};
    default: return std::nullopt;
    }
}

}  // namespace win32
