// parts.h: what every part of the window takes from its layout row (place, font, hint), the game's
// font, and where a window may stand on the screen.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "pimbolo/form1_layout.h"
#include "pimbolo/placement.h"

namespace win32 {

// The object a window belongs to: passed to CreateWindowExW and kept in the window from its
// WM_NCCREATE on.
template <typename Owner>
Owner* windowOwner(HWND hwnd, UINT msg, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        return owner;
    }
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Layout pixels, laid out for 96 pixels per inch, on a screen of `dpi` pixels per inch.
inline int scaled(int pixels, int dpi) { return MulDiv(pixels, dpi, 96); }

// The face the game's texts are drawn in: the game's own where it is installed, else the first
// installed Japanese UI face that has Latin letters too, else the system's GUI face, so the texts
// never show as empty boxes.
const std::wstring& gameFontFace();
HFONT gameFont(int pixels);  // the caller deletes it
// Whether the font has a glyph for every character of the text (line breaks aside): a system font
// without Japanese letters would show the game's texts as empty boxes.
bool drawsEveryCharacter(HFONT font, const std::wstring& text);
// For text the system shows in a font of its own (the tooltips', the message box's): nullptr where
// that font draws every character, else the game's face at the system font's size (the caller
// deletes it).
HFONT fontThatDraws(HFONT systemFont, const std::wstring& text);

// A part's child window id: its row in the layout table, from 1.
inline int partId(const pimbolo::layout::Part& part) {
    return static_cast<int>(&part - pimbolo::layout::kParts.data()) + 1;
}

// The window class of one kind of part, run by its own procedure, with the arrow cursor.
WNDCLASSEXW partClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure);

// The child window of a part at its place on this screen, above every part made before it.
HWND createPart(HWND form, const pimbolo::layout::Part& part, int dpi, const wchar_t* windowClass, DWORD style,
                const std::wstring& text, HFONT font, void* createParam = nullptr);
void addHint(HWND tooltip, HWND form, HWND part, std::string_view hint);

// The work area of the screen that holds most of this rectangle.
RECT workAreaAt(const RECT& window);
// Screen rectangles and places between Win32 and the game's placement rules (pimbolo/placement.h).
pimbolo::Box screenBox(const RECT& r);
POINT screenPoint(pimbolo::Place p);

}  // namespace win32
