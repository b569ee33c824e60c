// driver.cpp: plays the real Pimbolo.exe through window messages and reads its window back: places,
// texts, buttons, ball positions, message boxes, the title rule and the ways the program ends.
// Usage: driver.exe PATH\TO\Pimbolo.exe
#include "form1.h"  // first: it brings in windows.h

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

int passed = 0, failed = 0;

void check(bool ok, const char* what, const std::wstring& detail = {}) {
    (ok ? passed : failed)++;
    std::printf("%s: %s", ok ? "ok" : "FAIL", what);
    if (!ok && !detail.empty()) std::printf(" (%ls)", detail.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (condition()) return true;
        Sleep(10);
    }
    return condition();
}

std::wstring textOf(HWND hwnd) {
    wchar_t buffer[512] = {};
    GetWindowTextW(hwnd, buffer, 512);
    return buffer;
}

enum Part { Image1 = 1, Image10 = 10, Label1, Label2, Button1, Button2 };

struct Game {
    PROCESS_INFORMATION process{};
    HWND form = nullptr;

    HWND part(int id) const { return GetDlgItem(form, id); }
    HWND ball(int n) const { return part(Image1 + n - 1); }
    RECT place(int id) const {
        RECT rc;
        GetWindowRect(part(id), &rc);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    int top(int ballNumber) const { return place(Image1 + ballNumber - 1).top; }
    void click(int ballNumber, int x = 16, int y = 16) const {
        PostMessageW(ball(ballNumber), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(ball(ballNumber), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void press(int id) const { PostMessageW(part(id), BM_CLICK, 0, 0); }
    // A click of the real mouse at a point of the client area: the system picks the window under
    // the pointer, so what covers what and what is disabled count.
    void mouseClick(POINT at) const {
        ClientToScreen(form, &at);
        INPUT input[3] = {};
        input[0].type = INPUT_MOUSE;
        input[0].mi.dx = MulDiv(at.x, 65536, GetSystemMetrics(SM_CXSCREEN));
        input[0].mi.dy = MulDiv(at.y, 65536, GetSystemMetrics(SM_CYSCREEN));
        input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        input[1].type = INPUT_MOUSE;
        input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[2].type = INPUT_MOUSE;
        input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(3, input, sizeof(INPUT));
        Sleep(30);
    }
    void settle() const { Sleep(50); }

    // The visible message box of this program, if one is open.
    HWND box() const {
        struct Search {
            DWORD pid;
            HWND found;
        } search{process.dwProcessId, nullptr};
        EnumWindows(
            [](HWND hwnd, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                wchar_t cls[32] = {};
                GetClassNameW(hwnd, cls, 32);
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                if (pid == s->pid && std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
                    s->found = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    bool exitedWith0(int ms = 5000) const {
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return false;
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        return code == 0;
    }
};

Game start(const std::wstring& exe) {
    Game game;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &game.process)) {
        check(false, "the program starts", exe);
        return game;
    }
    waitFor([&] {
        HWND hwnd = nullptr;
        while ((hwnd = FindWindowExW(nullptr, hwnd, win32::kFormClass, nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == game.process.dwProcessId && IsWindowVisible(hwnd)) game.form = hwnd;
        }
        return game.form != nullptr;
    }, 20000);
    return game;
}

// What an open box shows: its caption, text, visible buttons and whether it has an icon.
struct BoxView {
    std::wstring caption, text;
    std::vector<std::wstring> buttons;
    bool icon = false;
    bool centred = false;
};

BoxView view(HWND box) {
    BoxView v{textOf(box), {}, {}, false, false};
    wchar_t text[512] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    v.text = text;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, 32);
        if (!IsWindowVisible(child)) continue;
        if (std::wstring(cls) == L"Button") v.buttons.push_back(textOf(child));
        if (std::wstring(cls) == L"Static" && SendMessageW(child, STM_GETICON, 0, 0) != 0) v.icon = true;
    }
    RECT rc, work;
    GetWindowRect(box, &rc);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    v.centred = std::abs((rc.left + rc.right) - (work.left + work.right)) <= 2 &&
                std::abs((rc.top + rc.bottom) - (work.top + work.bottom)) <= 2;
    return v;
}

void windowAsLaidOut(const Game& g) {
    check(textOf(g.form) == L"Pimbolo\u3000by\u3000Kesaru", "caption", textOf(g.form));
    RECT client, outer;
    GetClientRect(g.form, &client);
    GetWindowRect(g.form, &outer);
    check(client.right == 508 && client.bottom == 370, "client area 508x370");
    check(outer.left == 223 && outer.top == 108, "outer corner at 223,108",
          std::to_wstring(outer.left) + L"," + std::to_wstring(outer.top));
    const LONG style = GetWindowLongW(g.form, GWL_STYLE);
    check((style & WS_THICKFRAME) == 0 && (style & WS_MINIMIZEBOX) && (style & WS_MAXIMIZEBOX) && (style & WS_SYSMENU),
          "fixed border with system menu, minimise and maximise");
    struct Expected {
        int id;
        RECT place;
    };
    const Expected parts[] = {{1, {8, 280, 40, 312}},     {2, {48, 280, 80, 312}},   {3, {88, 280, 120, 312}},
                              {4, {128, 280, 160, 312}},  {5, {168, 280, 200, 312}}, {6, {208, 280, 240, 312}},
                              {7, {256, 280, 288, 312}},  {8, {296, 280, 328, 312}}, {9, {336, 280, 368, 312}},
                              {10, {0, 336, 401, 369}},   {11, {392, 144, 489, 193}}, {12, {24, 16, 337, 113}},
                              {13, {392, 40, 489, 73}},   {14, {392, 88, 489, 121}}};
    bool placed = true;
    for (const Expected& e : parts) {
        const RECT r = g.place(e.id);
        placed = placed && r.left == e.place.left && r.top == e.place.top && r.right == e.place.right &&
                 r.bottom == e.place.bottom;
    }
    check(placed, "every part in its place");
    check(textOf(g.part(Label1)) == L"回数", "Label1 shows its caption");
    check(textOf(g.part(Label2)) ==
              L"遊び方\r\n \u2460動きのよいマウスを使ってください\r\n \u2461始めるにはStartボタンを押してください\r\n"
              L" \u2462ボールをクリックして落ちないようにしてください",
          "Label2 shows the instructions in four lines", textOf(g.part(Label2)));
    check(textOf(g.part(Button1)) == L"Start" && textOf(g.part(Button2)) == L"End", "button captions");
    check(waitFor([&] {
              GUITHREADINFO gui{};
              gui.cbSize = sizeof gui;
              return GetGUIThreadInfo(g.process.dwThreadId, &gui) && gui.hwndFocus == g.part(Button1);
          }),
          "the keyboard focus starts on Start");
}

void playAGame(const std::wstring& exe) {
    Game g = start(exe);
    check(g.form != nullptr, "the window appears");
    if (g.form == nullptr) return;
    windowAsLaidOut(g);

    g.press(Button1);
    check(waitFor([&] { return !IsWindowEnabled(g.part(Button1)); }), "Start disables itself");
    check(!IsWindowVisible(g.part(Label2)), "Start hides the instructions");
    g.mouseClick({8 + 1, 280 + 1});  // a see-through corner of ball 1
    check(waitFor([&] { return g.top(1) < 280 - 14; }), "a ball clicked with the mouse rises", std::to_wstring(g.top(1)));

    HWND ball2 = g.ball(2);
    PostMessageW(ball2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(16, 16));
    PostMessageW(ball2, WM_LBUTTONUP, 0, MAKELPARAM(16, 16));
    PostMessageW(ball2, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(16, 16));
    PostMessageW(ball2, WM_LBUTTONUP, 0, MAKELPARAM(16, 16));
    PostMessageW(g.ball(3), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(16, 16));
    PostMessageW(g.ball(3), WM_RBUTTONUP, 0, MAKELPARAM(16, 16));
    PostMessageW(g.ball(4), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(16, 16));
    PostMessageW(g.ball(4), WM_LBUTTONUP, 0, MAKELPARAM(40, 16));
    check(waitFor([&] { return textOf(g.part(Label1)) == L"2 回"; }),
          "a double-click counts once; right button and release outside count nothing", textOf(g.part(Label1)));
    check(g.top(3) == 280 && g.top(4) == 280 && g.top(2) < 280, "only the clicked balls move");

    g.click(5);
    g.click(5);  // up, then down again: it falls past the limit within five ticks
    HWND box = nullptr;
    check(waitFor([&] { return (box = g.box()) != nullptr; }), "a fall ends the game with a box");
    if (box != nullptr) {
        const BoxView v = view(box);
        check(v.caption == L"Pimbolo", "the box carries the application title", v.caption);
        check(v.text == L"わざと失敗しましたね", "the verdict for four clicks", v.text);
        std::wstring buttons;
        for (const std::wstring& b : v.buttons) buttons += b + L"|";
        check(v.buttons == std::vector<std::wstring>{L"OK"} && !v.icon, "one OK button and no icon",
              buttons + (v.icon ? L" icon" : L""));
        check(v.centred, "the box is centred on the screen");
        check(!IsWindowEnabled(g.form), "the window takes no input while the box is open");
        g.mouseClick({88 + 16, 280 + 16});  // ball 3: it must not count (the count below stays 4)
        g.mouseClick({392 + 48, 40 + 16});  // Start
        PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
        check(waitFor([&] { return g.box() == nullptr; }), "Escape closes the box");
    }
    check(waitFor([&] { return IsWindowEnabled(g.part(Button1)) != FALSE; }), "Start is enabled again");
    check(textOf(g.part(Label1)) == L"4 回", "the count of the last tick stays", textOf(g.part(Label1)));

    g.press(Button1);
    waitFor([&] { return !IsWindowEnabled(g.part(Button1)); });
    for (int i = 0; i < 21; ++i) g.click(1);
    check(waitFor([&] { return (box = g.box()) != nullptr; }), "21 clicks with idle balls stop the game");
    if (box != nullptr) {
        check(view(box).text == L"あなた、ズルしましたね\r\n動いていないボールがあります", "the idle-ball warning",
              view(box).text);
        PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        check(waitFor([&] { return g.box() == nullptr; }), "Enter closes the box");
    }
    g.press(Button2);
    check(g.exitedWith0(), "End ends the program with status 0");
}

void closeButtonEnds(const std::wstring& exe, bool running) {
    Game g = start(exe);
    if (g.form == nullptr) return;
    if (running) {
        PostMessageW(g.part(Button1), WM_KEYDOWN, VK_SPACE, 0);
        PostMessageW(g.part(Button1), WM_KEYUP, VK_SPACE, 0);
        check(waitFor([&] { return !IsWindowEnabled(g.part(Button1)); }), "Space presses the focused Start");
    }
    PostMessageW(g.form, WM_SYSCOMMAND, SC_CLOSE, 0);
    check(g.exitedWith0(), running ? "the close button ends a running game, status 0" : "the close button ends the idle program, status 0");
}

void titleFollowsTheFileName(const std::wstring& exe) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring copy = std::wstring(temp) + L"ZORRO.Game.exe";
    CopyFileW(exe.c_str(), copy.c_str(), FALSE);
    Game g = start(copy);
    if (g.form == nullptr) return;
    PostMessageW(g.part(Button1), WM_KEYDOWN, VK_RETURN, 0);
    check(waitFor([&] { return !IsWindowEnabled(g.part(Button1)); }), "Enter presses the focused Start");
    g.click(1);
    g.click(1);
    HWND box = nullptr;
    waitFor([&] { return (box = g.box()) != nullptr; });
    check(box != nullptr && view(box).caption == L"Zorro", "a copy named ZORRO.Game.exe titles its boxes Zorro",
          box ? view(box).caption : L"no box");
    check(textOf(g.form) == L"Pimbolo\u3000by\u3000Kesaru", "the window keeps its own caption");
    TerminateProcess(g.process.hProcess, 0);
    WaitForSingleObject(g.process.hProcess, 5000);
    DeleteFileW(copy.c_str());
}

// In this process: a refused timer raises the error box and leaves the game stopped.
BoxView errorBox;
void CALLBACK readAndCloseBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(L"#32770", nullptr);
    if (box == nullptr) return;
    errorBox = view(box);
    KillTimer(nullptr, id);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void timerRefused() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    win32::Form1 form(instance, L"Driver");
    form.show(SW_SHOWNORMAL);
    form.timer1().refuseTimers(true);
    const UINT_PTR watcher = SetTimer(nullptr, 0, 50, readAndCloseBox);
    SendMessageW(GetDlgItem(form.handle(), Button1), BM_CLICK, 0, 0);
    KillTimer(nullptr, watcher);
    check(errorBox.text == L"タイマーを取得できません" && errorBox.caption == L"Driver" && errorBox.icon,
          "a refused timer shows the out-of-resources error with an error icon", errorBox.text);
    check(IsWindowEnabled(GetDlgItem(form.handle(), Button1)) && !form.timer1().isEnabled(),
          "after a refused timer the game is stopped and Start works again");
}

// On a 192 dpi screen everything is twice as large and every picture pixel a crisp 2x2 block.
void twiceAsLargeAt192Dpi(const std::wstring& exe) {
    Game g = start(exe);
    if (g.form == nullptr) return;
    RECT client;
    GetClientRect(g.form, &client);
    check(client.right == 1016 && client.bottom == 740, "at 192 dpi the client area is 1016x740",
          std::to_wstring(client.right) + L"x" + std::to_wstring(client.bottom));
    const RECT ball = g.place(Image1), bar = g.place(Image10);
    check(ball.left == 16 && ball.top == 560 && ball.right == 80 && ball.bottom == 624 && bar.left == 0 &&
              bar.top == 672 && bar.right == 802 && bar.bottom == 738,
          "at 192 dpi ball 1 and the floor bar stand at twice their places");
    Sleep(300);
    HDC dc = GetDC(g.form);
    // Row 0 of the ball: columns 11 and 12 are see-through and outline, so device columns 22-23
    // show the background and 24-25 are black, on both device rows.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    bool crisp = true;
    for (int dy = 0; dy < 2; ++dy) {
        crisp = crisp && GetPixel(dc, 16 + 22, 560 + dy) == face && GetPixel(dc, 16 + 23, 560 + dy) == face &&
                GetPixel(dc, 16 + 24, 560 + dy) == RGB(0, 0, 0) && GetPixel(dc, 16 + 25, 560 + dy) == RGB(0, 0, 0);
    }
    crisp = crisp && GetPixel(dc, 16 + 32, 560 + 32) == RGB(0, 0, 255);
    ReleaseDC(g.form, dc);
    check(crisp, "at 192 dpi the ball's pixels are crisp 2x2 blocks");
    PostMessageW(g.form, WM_SYSCOMMAND, SC_CLOSE, 0);
    check(g.exitedWith0(), "the close button ends the program at 192 dpi");
}

}  // namespace

// driver.exe PIMBOLO.EXE plays the game at 96 dpi; driver.exe --192dpi PIMBOLO.EXE checks the
// window on a 192 dpi screen.
int wmain(int argc, wchar_t** argv) {
    if (argc != 2 && !(argc == 3 && std::wstring(argv[1]) == L"--192dpi")) {
        std::fprintf(stderr, "usage: driver [--192dpi] PIMBOLO.EXE\n");
        return 2;
    }
    const std::wstring exe = argv[argc - 1];
    if (argc == 3) {
        twiceAsLargeAt192Dpi(exe);
    } else {
        playAGame(exe);
        closeButtonEnds(exe, false);
        closeButtonEnds(exe, true);
        titleFollowsTheFileName(exe);
        timerRefused();
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
