// parts.cpp: fonts, places and the settings shared by every part.
#include "parts.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "wtext.h"

namespace win32 {
namespace {

// Chooses the font for the game's texts, creates the child windows and tooltips of the layout's
// parts, and converts between Win32 rectangles and the placement types. Candidate faces are tried
// against the installed fonts once, and gameFontFace keeps the answer for gameFont, which
// fontThatDraws uses in turn. createPart scales a layout row to the screen, and the child it
// returns can then be given to addHint.
bool installed(const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // The copy stops at 31 characters and the struct starts zeroed, so the name is terminated even
    // when it is cut.
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            // Returning 0 ends the enumeration, as one match settles the question.
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

std::wstring systemGuiFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        return metrics.lfMessageFont.lfFaceName;
    }
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    return gui.lfFaceName;
}

std::wstring chooseFace() {
    const std::wstring own = widen(pimbolo::layout::kForm1.fontFace);
    if (installed(own)) return own;
    for (const std::string_view face : pimbolo::layout::kFallbackFaces) {
        if (std::wstring wide = widen(face); installed(wide)) return wide;
    }
    return systemGuiFace();
}

}  // namespace

const std::wstring& gameFontFace() {
    // Chosen on the first call and kept until the process ends, so a font installed meanwhile is
    // not noticed.
    static const std::wstring face = chooseFace();
    return face;
}

HFONT gameFont(int pixels) {
    // Shift-JIS for the Japanese faces, as the game's texts were made for; the system's face keeps
    // its own character set.
    const bool japanese = gameFontFace() != systemGuiFace();
    // A negative height asks for the character height without internal leading; a positive one
    // would mean the whole cell.
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       gameFontFace().c_str());
}

bool drawsEveryCharacter(HFONT font, const std::wstring& text) {
    std::wstring shown;
    // Line breaks and other control characters have no glyph to find, so they must not count as
    // missing.
    std::copy_if(text.begin(), text.end(), std::back_inserter(shown), [](wchar_t c) { return c >= L' '; });
    std::vector<WORD> glyphs(shown.size());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    const DWORD found =
        GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    // The caller's font has to leave the DC, or it could not be deleted later.
    SelectObject(dc, old);
    DeleteDC(dc);
    if (found == GDI_ERROR) return true;  // not a font that can tell: leave it be
    return std::none_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0xFFFF; });
}

HFONT fontThatDraws(HFONT systemFont, const std::wstring& text) {
    if (drawsEveryCharacter(systemFont, text)) return nullptr;
    LOGFONTW system{};
    GetObjectW(systemFont != nullptr ? systemFont : GetStockObject(DEFAULT_GUI_FONT), sizeof system, &system);
    // A height of -15 gives gameFont(15). Zero, meaning a default size, becomes 12, and a positive
    // cell height of 20 stays 20.
    return gameFont(system.lfHeight < 0 ? -system.lfHeight : std::max<LONG>(system.lfHeight, 12));
}

WNDCLASSEXW partClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW part{};
    part.cbSize = sizeof part;
    part.lpfnWndProc = procedure;
    part.hInstance = instance;
    part.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    part.lpszClassName = name;
    return part;
}

HWND createPart(HWND form, const pimbolo::layout::Part& part, int dpi, const wchar_t* windowClass, DWORD style,
                const std::wstring& text, HFONT font, void* createParam) {
    const pimbolo::layout::Rect& at = part.place;
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form, GWLP_HINSTANCE));
    // At 144 dpi a left of 10 becomes 15. For a child window the menu argument carries its id.
    // createParam reaches the window procedure during this call, which is how Picture learns its
    // handle.
    HWND child =
        CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                        scaled(at.left, dpi), scaled(at.top, dpi), scaled(at.width, dpi), scaled(at.height, dpi), form,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(partId(part))), instance, createParam);
    // The window only borrows the font, so the font must outlive it.
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Later parts cover earlier ones, as the layout's order says, for drawing and for the mouse.
    SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return child;
}

void addHint(HWND tooltip, HWND form, HWND part, std::string_view hint) {
    if (hint.empty()) return;
    std::wstring text = widen(hint);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // uId is read as a window handle, and the tooltip watches that window's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form;
    tool.uId = reinterpret_cast<UINT_PTR>(part);
    tool.lpszText = text.data();
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// A rectangle off every screen gets the nearest one.
RECT workAreaAt(const RECT& window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// Right and bottom lie just outside the rectangle, so 100 to 420 is 320 wide.
pimbolo::Box screenBox(const RECT& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
            static_cast<int>(r.bottom - r.top)};
}
POINT screenPoint(pimbolo::Place p) { return {p.left, p.top}; }

}  // namespace win32
