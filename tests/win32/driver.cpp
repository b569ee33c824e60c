// driver.cpp: the Windows driver's shared fixture: starting the real program, finding its parts,
// the real mouse and keyboard, and waiting for what the program shows.
#include "driver.h"

#include <cstdlib>
#include <utility>

#include "form1.h"
#include "parts.h"
#include "pimbolo/display_text.h"
#include "pimbolo/game_window.h"
#include "pimbolo/texts.h"
#include "wtext.h"

namespace driver {
namespace {

std::wstring& program() {
    static std::wstring path;
    return path;
}

// The window's bare background, left of ball 1 and below the instructions: no part covers it.
constexpr POINT kBackground{4, 200};

// A press and release at a ball's place (in the window's device pixels), as window messages to the
// window, which takes the mouse over its pictures. Alternate clicks stand 8 pixels apart, further
// than a double-click may.
void postClick(HWND form, const RECT& ball, bool& besideLast) {
    const int x = (ball.left + ball.right) / 2 + (besideLast ? 4 : -4), y = (ball.top + ball.bottom) / 2;
    besideLast = !besideLast;
    PostMessageW(form, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(form, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace

const std::wstring& programPath() { return program(); }
void setProgramPath(std::wstring path) { program() = std::move(path); }

bool waitFor(const std::function<bool()>& condition, int ms) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > static_cast<DWORD>(ms)) return condition();
        Sleep(10);
    }
    return true;
}

std::wstring textOf(HWND hwnd) {
    wchar_t buffer[512] = {};
    GetWindowTextW(hwnd, buffer, 512);
    return buffer;
}

std::wstring number(long n) { return std::to_wstring(n); }

std::wstring withCrLf(std::string_view text) { return win32::widen(pimbolo::displayLines(text, "\r\n")); }

std::wstring countShown(std::int32_t clicks) { return win32::widen(pimbolo::countText(clicks)); }

DWORD backgroundPixel() {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
}

POINT centreOf(int ball) {
    const lay::Rect& place = lay::partFor(Role::Ball, ball).place;
    return {place.left + place.width / 2, place.top + place.height / 2};
}

BoxView view(HWND box) {
    BoxView v{textOf(box), {}, {}, false, false, false};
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
    v.onScreen = rc.left >= work.left && rc.top >= work.top && rc.right <= work.right && rc.bottom <= work.bottom;
    return v;
}

// ---- the program under test

Game::Game(const std::wstring& exe, int dpiOfTheScreen) : dpi(dpiOfTheScreen) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_)) {
        process_ = {};
        return;
    }
    waitFor([&] {
        HWND hwnd = nullptr;
        while ((hwnd = FindWindowExW(nullptr, hwnd, win32::kFormClass, nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid == process_.dwProcessId && IsWindowVisible(hwnd)) form = hwnd;
        }
        return form != nullptr || !running();
    });
}

HWND Game::part(Role role, int ball) const { return GetDlgItem(form, win32::partId(lay::partFor(role, ball))); }

RECT Game::place(HWND child) const {
    RECT rc;
    GetWindowRect(child, &rc);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

std::wstring Game::count() const { return textOf(part(Role::CountLabel)); }

void Game::clicks(std::initializer_list<int> balls) const {
    SuspendThread(process_.hThread);
    for (const int n : balls) postClick(form, place(ball(n)), besideLast_);
    ResumeThread(process_.hThread);
}

void Game::press(Role button) const { PostMessageW(part(button), BM_CLICK, 0, 0); }

// Start disables itself first and puts the balls back after: a click aimed at a ball before they
// stand at rest again would be aimed at where the last game left it.
bool Game::startAGame() const {
    press(Role::StartButton);
    return waitFor([&] {
        if (IsWindowEnabled(part(Role::StartButton))) return false;
        for (int n = 1; n <= pimbolo::kBallCount; ++n) {
            if (top(n) != scaled(lay::partFor(Role::Ball, n).place.top)) return false;
        }
        return true;
    });
}

GUITHREADINFO Game::gui() const {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    if (!GetGUIThreadInfo(process_.dwThreadId, &gui)) gui = {};
    return gui;
}

HWND Game::box() const {
    struct Search {
        DWORD pid;
        HWND found;
    } search{process_.dwProcessId, nullptr};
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

HWND Game::waitForBox() const {
    HWND found = nullptr;
    waitFor([&] { return (found = box()) != nullptr; });
    return found;
}

bool Game::exitedWith0(int ms) const {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return false;
    DWORD code = 1;
    GetExitCodeProcess(process_.hProcess, &code);
    return code == 0;
}

void Game::end() {
    if (process_.hProcess == nullptr) return;
    if (running()) TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, kPatienceMs);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    form = nullptr;
}

testing::AssertionResult Game::settle() const {
    const HWND open = box();
    HWND taker = form;
    POINT at = onScreen(*this, {scaled(kBackground.x), scaled(kBackground.y)}), beside = at;
    if (open != nullptr) {
        taker = FindWindowExW(open, nullptr, L"Button", nullptr);
        RECT button, client;
        GetWindowRect(taker, &button);
        at = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
        GetClientRect(open, &client);
        beside = {client.left + 4, client.top + 4};
        ClientToScreen(open, &beside);
    }
    const auto failure = [&](const char* what) {
        return testing::AssertionFailure() << (running() ? what : "the program ended");
    };
    sendMouse(at, {MOUSEEVENTF_LEFTDOWN});
    if (!waitFor([&] { return capture() == taker || !running(); }) || !running()) {
        return failure("the program never took a real press sent after the input");
    }
    sendMouse(beside, {MOUSEEVENTF_LEFTUP});
    if (!waitFor([&] { return capture() == nullptr || !running(); }) || !running()) {
        return failure("the program never took the release of a real press sent after the input");
    }
    return testing::AssertionSuccess();
}

void ScreenDpi::set(DWORD dpi) {
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
}

// ---- the real mouse and keyboard

void sendMouse(POINT at, std::initializer_list<DWORD> buttons, DWORD data) {
    std::vector<INPUT> input(1 + buttons.size());
    input[0].type = INPUT_MOUSE;
    // The system takes the pixel of an absolute position by rounding down: rounded up here, it is
    // the pixel meant, to the last one.
    const auto normalised = [](LONG pixel, int size) { return static_cast<LONG>((pixel * 65536LL + size - 1) / size); };
    input[0].mi.dx = normalised(at.x, GetSystemMetrics(SM_CXSCREEN));
    input[0].mi.dy = normalised(at.y, GetSystemMetrics(SM_CYSCREEN));
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // Every button event carries the point too: Wine may move its pointer back to where an earlier
    // X motion event had it between the move and the press, so that a press without a point of its
    // own would land on the pixel of the case before (one row or column beside this one).
    std::size_t i = 1;
    for (DWORD b : buttons) {
        input[i] = input[0];
        input[i].mi.mouseData = data;
        input[i++].mi.dwFlags = b | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

POINT onScreen(const Game& g, POINT client) {
    ClientToScreen(g.form, &client);
    return client;
}

void mouseClick(const Game& g, POINT client) {
    sendMouse(onScreen(g, client), {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

WORD virtualKey(Key key) {
    switch (key) {
    case Key::Space: return VK_SPACE;
    case Key::Return:
    case Key::KeypadEnter: return VK_RETURN;
    case Key::Tab:
    case Key::BackTab: return VK_TAB;
    case Key::Escape: return VK_ESCAPE;
    }
    return 0;
}

INPUT keyInput(WORD vk, DWORD flags) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    // The Windows keys, like keypad Enter, are extended keys.
    if (vk == VK_LWIN || vk == VK_RWIN) flags |= KEYEVENTF_EXTENDEDKEY;
    i.ki.dwFlags = flags;
    return i;
}

void sendKey(Key key, Stroke stroke, std::initializer_list<WORD> held) {
    const WORD vk = virtualKey(key);
    const DWORD extended = key == Key::KeypadEnter ? KEYEVENTF_EXTENDEDKEY : 0;
    std::vector<WORD> modifiers(held);
    if (key == Key::BackTab) modifiers.insert(modifiers.begin(), VK_SHIFT);
    std::vector<INPUT> input;
    for (const WORD m : modifiers) input.push_back(keyInput(m, 0));
    if (stroke != Stroke::Release) input.push_back(keyInput(vk, extended));
    if (stroke != Stroke::Press) input.push_back(keyInput(vk, extended | KEYEVENTF_KEYUP));
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) input.push_back(keyInput(*m, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// ---- windows built in the driver's own process

void forgetQuit() {
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

bool pumpUntil(const std::function<bool()>& condition, int ms, const std::function<bool(MSG&)>& keys) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (!condition()) {
        const DWORD waited = GetTickCount() - start;
        if (waited > static_cast<DWORD>(ms)) return false;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Until a message comes, or the time is up.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms) - waited, QS_ALLINPUT);
            continue;
        }
        if (keys && keys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

std::vector<DWORD> clientPixels(HWND hwnd, int& width, int& height) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rc;
    GetClientRect(hwnd, &rc);
    width = rc.right;
    height = rc.bottom;
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    HDC dc = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, copy);
    BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* pixel = static_cast<const DWORD*>(bits);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = pixel[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(copy);
    DeleteDC(memory);
    ReleaseDC(hwnd, dc);
    return pixels;
}

namespace {

// The box being read: the system says when it activates one (a CBT hook), and a timer that is due at
// once reads it from the box's own modal loop, once the box is up.
struct BoxReading {
    HHOOK hook = nullptr;
    HWND box = nullptr;
    BoxView seen;
    bool done = false;
    std::function<void(HWND)> inspect;
};
BoxReading* reading = nullptr;

void CALLBACK readTheBox(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (reading == nullptr || reading->box == nullptr || reading->done) return;
    reading->seen = view(reading->box);
    if (reading->inspect) reading->inspect(reading->box);
    reading->done = true;
    PostMessageW(reading->box, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK onActivation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && reading != nullptr && reading->box == nullptr) {
        const HWND hwnd = reinterpret_cast<HWND>(wParam);
        wchar_t cls[32] = {};
        GetClassNameW(hwnd, cls, 32);
        if (std::wstring(cls) == L"#32770") {
            reading->box = hwnd;
            SetTimer(nullptr, 0, 0, readTheBox);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

BoxView readBoxOpenedBy(const std::function<void()>& open, const std::function<void(HWND)>& inspect) {
    BoxReading here;
    here.inspect = inspect;
    reading = &here;
    here.hook = SetWindowsHookExW(WH_CBT, onActivation, nullptr, GetCurrentThreadId());
    open();
    pumpUntil([&] { return here.done && !IsWindow(here.box); });
    UnhookWindowsHookEx(here.hook);
    reading = nullptr;
    return here.seen;
}

}  // namespace driver
