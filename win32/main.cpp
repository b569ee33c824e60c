// main.cpp: Pimbolo's start-up on Windows: the window, the message loop, the end.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "apptitle.h"
#include "form1.h"
#include "wtext.h"

namespace {

// With no display (or a lost one) there is no window to show a box in: the reason goes to the
// error output, where a terminal or a log keeps it, and to the debugger's output.
int cannotStart(DWORD error) {
    wchar_t reason[256] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                   sizeof reason / sizeof reason[0], nullptr);
    std::wstring line = L"Pimbolo: cannot create the game window (error " + std::to_wstring(error);
    if (reason[0] != L'\0') line += L": " + std::wstring(reason);
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r' || line.back() == L' ')) line.pop_back();
    line += L"); start it from a desktop session\r\n";
    OutputDebugStringW(line.c_str());
    const HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        const std::string bytes = win32::narrow(line);
        DWORD written = 0;
        WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    if (!win32::Form1::registerClasses(instance)) return cannotStart(GetLastError());
    win32::Form1 form(instance, win32::runningProgramTitle());
    if (!form.created()) return cannotStart(form.creationError());
    form.show(showCommand);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (form.translateKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
