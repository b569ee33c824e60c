// main.cpp: Pimbolo's start-up on Windows: the window, the message loop, the end.
#include "form1.h"  // first: it brings in windows.h, which commctrl.h needs

#include <commctrl.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    if (!win32::Form1::registerClasses(instance)) return 1;
    win32::Form1 form(instance, win32::runningProgramTitle());
    form.show(showCommand);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (form.translateKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
