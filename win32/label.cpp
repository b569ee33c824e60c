// label.cpp: the game's labels.
#include "label.h"

#include "parts.h"
#include "pimbolo/display_text.h"
#include "wtext.h"

namespace win32 {

Label::Label(HWND form, const pimbolo::layout::Part& part, int dpi, HFONT font)
    : ownFont_(part.fontPixels != 0 ? gameFont(scaled(part.fontPixels, dpi)) : nullptr),
      hwnd_(createPart(form, part, dpi, L"STATIC",
                       SS_NOTIFY | SS_NOPREFIX | (part.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP), {},
                       ownFont_ != nullptr ? ownFont_ : font)) {
    setCaption(part.caption);
}

Label::~Label() {
    if (ownFont_ != nullptr) DeleteObject(ownFont_);
}

// Every tick writes the count; only a changed text is worth a repaint.
void Label::setCaption(std::string_view utf8) {
    std::wstring text = displayText(utf8);
    if (text == text_ && !text.empty()) return;
    SetWindowTextW(hwnd_, text.c_str());
    text_ = std::move(text);
}

std::wstring displayText(std::string_view utf8) { return widen(pimbolo::displayLines(utf8, "\r\n")); }

}  // namespace win32
