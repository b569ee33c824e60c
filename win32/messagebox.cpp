// messagebox.cpp: the modal message box.
#include "messagebox.h"

#include <algorithm>

#include "label.h"
#include "parts.h"

namespace win32 {
namespace {

constexpr int kBoxTextId = 0xFFFF;  // the system box's text control

// The box being opened: the hook that places it, and the font it was given, if any.
HHOOK boxHook = nullptr;
HFONT boxFont = nullptr;

// Grows the box by `grow` and `rise`. The buttons stay centred below the text. Where the text grew
// itself (`grownText`) it and the icon keep their places; otherwise they move to stay centred too.
void growBox(HWND box, LONG grow, LONG rise, HWND grownText) {
    if (grow == 0 && rise == 0) return;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t kind[16] = {};
        GetClassNameW(child, kind, 16);
        const bool button = lstrcmpiW(kind, L"Button") == 0;
        if (!button && grownText != nullptr) continue;
        RECT at;
        GetWindowRect(child, &at);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&at), 2);
        SetWindowPos(child, nullptr, at.left + grow / 2, at.top + (button ? rise : 0), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT frame;
    GetWindowRect(box, &frame);
    SetWindowPos(box, nullptr, 0, 0, frame.right - frame.left + grow, frame.bottom - frame.top + rise,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The system writes the box's text in its own message font. Where that face lacks the game's
// characters (a Windows or Wine with no Japanese font behind it), they would show as empty boxes:
// the text takes the game's face instead, and the box grows to hold it.
void makeReadable(HWND box) {
    const HWND label = GetDlgItem(box, kBoxTextId);
    if (label == nullptr) return;
    wchar_t buffer[1024] = {};
    GetWindowTextW(label, buffer, 1024);
    const std::wstring text = buffer;
    HFONT font = fontThatDraws(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), text);
    if (font == nullptr) return;
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, font);
    RECT have;
    GetWindowRect(label, &have);
    RECT need{0, 0, std::max<LONG>(have.right - have.left, 1), 0};
    const UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    DrawTextW(dc, text.c_str(), -1, &need, format);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    boxFont = font;
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);

    const LONG grow = std::max<LONG>(0, need.right - (have.right - have.left));
    const LONG rise = std::max<LONG>(0, need.bottom - (have.bottom - have.top));
    SetWindowPos(label, nullptr, 0, 0, have.right - have.left + grow, have.bottom - have.top + rise,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    growBox(box, grow, rise, label);
}

// A box narrower than its title would show the title cut short ("P..."): it grows to hold it.
void fitTitle(HWND box) {
    wchar_t title[256] = {};
    GetWindowTextW(box, title, 256);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    // Measured in the caption's face, bold, as window managers draw titles.
    metrics.lfCaptionFont.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, title, lstrlenW(title), &text);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    DeleteObject(font);
    const LONG need = pimbolo::boxWidthForTitle(
        text.cx, {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CXSIZE), GetSystemMetrics(SM_CXFIXEDFRAME)});
    RECT frame;
    GetWindowRect(box, &frame);
    if (frame.right - frame.left < need) growBox(box, need - (frame.right - frame.left), 0, nullptr);
}

// The system lays the box out in its WM_INITDIALOG and puts it over its owner; once it has, the box
// is made readable and moved to the middle of the screen, wholly on it, before it first shows.
LRESULT CALLBACK boxLaidOut(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        const HWND box = call->hwnd;
        makeReadable(box);
        fitTitle(box);
        RECT rc;
        GetWindowRect(box, &rc);
        const POINT at = screenPoint(pimbolo::centredInside(screenBox(rc), screenBox(workAreaAt(rc))));
        SetWindowPos(box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UnhookWindowsHookEx(boxHook);
        boxHook = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void showModalMessage(HWND owner, const std::wstring& title, std::string_view text, UINT icon) {
    boxHook = SetWindowsHookExW(WH_CALLWNDPROCRET, boxLaidOut, nullptr, GetCurrentThreadId());
    // Any answer dismisses it: OK, Enter, Escape and the close button alike.
    MessageBoxW(owner, displayText(text).c_str(), title.c_str(), MB_OK | icon);
    if (boxHook != nullptr) {
        UnhookWindowsHookEx(boxHook);
        boxHook = nullptr;
    }
    if (boxFont != nullptr) {
        DeleteObject(boxFont);
        boxFont = nullptr;
    }
}

}  // namespace win32
