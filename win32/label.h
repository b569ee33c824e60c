// label.h: an opaque label, text from its top-left corner, lines broken at the game's line breaks.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "pimbolo/form1_layout.h"

namespace win32 {

class Label {
public:
    // font: the window's; a part with a font size of its own gets its own font.
    Label(HWND form, const pimbolo::layout::Part& part, int dpi, HFONT font);
    ~Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    void setCaption(std::string_view utf8);
    void hide() { ShowWindow(hwnd_, SW_HIDE); }
    HWND handle() const { return hwnd_; }

private:
    HFONT ownFont_ = nullptr;
    HWND hwnd_ = nullptr;
    std::wstring text_;
};

// The game's lone carriage returns as CR LF, the line break every Windows control understands.
std::wstring displayText(std::string_view utf8);

}  // namespace win32
