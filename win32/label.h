// label.h: an opaque label, text from its top-left corner, lines broken at the game's line breaks
// and set the layout's line pitch apart, whatever the face would set them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "pimbolo/form1_layout.h"

namespace win32 {

class Label {
public:
    static bool registerClass(HINSTANCE instance);

    // font: the window's; a part with a font size of its own gets its own font.
    Label(HWND form, const pimbolo::layout::Part& part, int dpi, HFONT font);
    ~Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    void setCaption(std::string_view utf8);
    void hide() { ShowWindow(hwnd_, SW_HIDE); }
    HWND handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void paint();
    // The lines as shown: the text's own, and for a word-wrapped label each cut where it would run
    // past the label's right edge.
    std::vector<std::wstring> shownLines(HDC dc, int width) const;

    bool wordWrap_;
    int linePitch_;  // device pixels from one line's top to the next
    HFONT ownFont_ = nullptr;
    HFONT font_;
    HWND hwnd_ = nullptr;
    std::wstring text_;
};

// The game's lone carriage returns as CR LF, the line break every Windows control understands.
std::wstring displayText(std::string_view utf8);

}  // namespace win32
