// messagebox.cpp: the modal message box.
#include "messagebox.h"

#include "label.h"
#include "parts.h"

namespace win32 {
namespace {

HHOOK centringHook = nullptr;

// The system puts a box over its owner; this one belongs in the middle of the screen.
LRESULT CALLBACK centreBoxHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        RECT rc;
        GetWindowRect(box, &rc);
        const POINT at = centredOn(workAreaAt(rc), {rc.right - rc.left, rc.bottom - rc.top});
        SetWindowPos(box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        UnhookWindowsHookEx(centringHook);
        centringHook = nullptr;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void showModalMessage(HWND owner, const std::wstring& title, std::string_view text, UINT icon) {
    centringHook = SetWindowsHookExW(WH_CBT, centreBoxHook, nullptr, GetCurrentThreadId());
    // Any answer dismisses it: OK, Enter, Escape and the close button alike.
    MessageBoxW(owner, displayText(text).c_str(), title.c_str(), MB_OK | icon);
    if (centringHook != nullptr) {
        UnhookWindowsHookEx(centringHook);
        centringHook = nullptr;
    }
}

}  // namespace win32
