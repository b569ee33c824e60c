// label.cpp: the game's labels, drawn by the game so that every front end sets their lines the
// same distance apart.
#include "label.h"

#include "parts.h"
#include "pimbolo/display_text.h"
#include "wtext.h"

namespace win32 {
namespace {

constexpr wchar_t kLabelClass[] = L"TLabel";

// The window's face sets its lines linePixels apart; a label with a face size of its own sets them
// in proportion.
int linePitch(const pimbolo::layout::Part& part, int dpi) {
    const pimbolo::layout::Window& form = pimbolo::layout::kForm1;
    const int pixels = part.fontPixels != 0 ? part.fontPixels : form.fontPixels;
    return scaled(MulDiv(pixels, form.linePixels, form.fontPixels), dpi);
}

}  // namespace

bool Label::registerClass(HINSTANCE instance) {
    const WNDCLASSEXW label = partClass(instance, kLabelClass, windowProc);
    return RegisterClassExW(&label) != 0;
}

Label::Label(HWND form, const pimbolo::layout::Part& part, int dpi, HFONT font)
    : wordWrap_(part.wordWrap),
      linePitch_(linePitch(part, dpi)),
      ownFont_(part.fontPixels != 0 ? gameFont(scaled(part.fontPixels, dpi)) : nullptr),
      font_(ownFont_ != nullptr ? ownFont_ : font) {
    createPart(form, part, dpi, kLabelClass, 0, {}, font_, this);
    setCaption(part.caption);
}

Label::~Label() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (ownFont_ != nullptr) DeleteObject(ownFont_);
}

// The game gives only a text that changed.
void Label::setCaption(std::string_view utf8) {
    text_ = displayText(utf8);
    SetWindowTextW(hwnd_, text_.c_str());
    InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK Label::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Label* label = windowOwner<Label>(hwnd, msg, lParam);
    if (msg == WM_NCCREATE) label->hwnd_ = hwnd;
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (label == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return label->onMessage(msg, wParam, lParam);
}

LRESULT Label::onMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND: return 1;  // painting fills the whole label
    case WM_PAINT: paint(); return 0;
    case WM_SETFONT: return 0;  // the label keeps the font it was made with
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

std::vector<std::wstring> Label::shownLines(HDC dc, int width) const {
    std::vector<std::wstring> lines;
    std::size_t from = 0;
    while (true) {
        const std::size_t end = text_.find(L"\r\n", from);
        std::wstring line = text_.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
        while (wordWrap_ && line.size() > 1) {
            int fit = 0;
            SIZE size{};
            GetTextExtentExPointW(dc, line.c_str(), static_cast<int>(line.size()), width, &fit, nullptr, &size);
            if (fit >= static_cast<int>(line.size()) || fit <= 0) break;
            lines.push_back(line.substr(0, static_cast<std::size_t>(fit)));
            line.erase(0, static_cast<std::size_t>(fit));
        }
        lines.push_back(std::move(line));
        if (end == std::wstring::npos) break;
        from = end + 2;
    }
    return lines;
}

// Drawn through a memory bitmap and put on the screen in one copy: an opaque rectangle of the
// window's background with the text in the system's text colour, a line every linePitch_ pixels.
void Label::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ oldCanvas = SelectObject(buffer, canvas);
    HGDIOBJ oldFont = SelectObject(buffer, font_);
    FillRect(buffer, &rc, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(buffer, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(buffer, TRANSPARENT);
    int top = 0;
    for (const std::wstring& line : shownLines(buffer, rc.right)) {
        RECT at{0, top, rc.right, top + linePitch_};
        DrawTextW(buffer, line.c_str(), static_cast<int>(line.size()), &at, DT_LEFT | DT_TOP | DT_SINGLELINE |
                                                                            DT_NOPREFIX | DT_NOCLIP);
        top += linePitch_;
    }
    BitBlt(dc, 0, 0, rc.right, rc.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, oldFont);
    SelectObject(buffer, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(buffer);
    EndPaint(hwnd_, &ps);
}

std::wstring displayText(std::string_view utf8) { return widen(pimbolo::displayLines(utf8, "\r\n")); }

}  // namespace win32
