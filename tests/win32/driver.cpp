// driver.cpp: plays the real Pimbolo.exe through the real mouse and keyboard and through window
// messages, and reads its window and screen back; a few cases build the window in this process.
// Usage: driver.exe [--plain-prefix] [--only TEXT] PIMBOLO.EXE
//   --plain-prefix: the Wine prefix has no replacement for the game's font; only the font cases run.
//   --only TEXT: only the cases whose name holds TEXT, to replay one.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "form1.h"
#include "messagebox.h"
#include "parts.h"
#include "pimbolo/display_text.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/shown_texts.h"
#include "pimbolo/texts.h"
#include "wtext.h"

namespace {

namespace lay = pimbolo::layout;
using lay::Role;

// ---- cases and checks

std::vector<std::wstring>* failures = nullptr;  // of the case that runs

void check(bool ok, const char* what, const std::wstring& detail = {}) {
    if (ok) return;
    std::wstring line = win32::widen(what);
    if (!detail.empty()) line += L" (" + detail + L")";
    failures->push_back(line);
}

struct Case {
    const char* name;
    std::function<void()> run;
};

// Prints a line per case and the closing count; true when every case passed.
bool runCases(const std::vector<Case>& cases) {
    int passed = 0, failed = 0;
    for (const Case& c : cases) {
        std::vector<std::wstring> found;
        failures = &found;
        c.run();
        (found.empty() ? passed : failed)++;
        std::printf("%s %s\n", found.empty() ? "ok  " : "FAIL", c.name);
        for (const std::wstring& f : found) std::printf("       %s\n", win32::narrow(f).c_str());
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0;
}

// Waits for what the program shows; the bound only says when to give up, and is generous, as a busy
// machine can hold Wine's processes back for seconds.
bool waitFor(const std::function<bool()>& condition, int ms = 30000) {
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

std::wstring number(long n) { return std::to_wstring(n); }

// A game text as a Windows control holds it.
std::wstring withCrLf(std::string_view text) { return win32::widen(pimbolo::displayLines(text, "\r\n")); }

// The count as Label1 shows it.
std::wstring countShown(std::int32_t clicks) { return win32::widen(pimbolo::countText(clicks)); }

// ---- the program under test

// A press and release at a ball's place (in the window's device pixels), as window messages to the
// window, which takes the mouse over its pictures. Alternate clicks stand 8 pixels apart, further
// than a double-click may.
void postClick(HWND form, const RECT& ball, bool& besideLast, bool send = false) {
    const int x = (ball.left + ball.right) / 2 + (besideLast ? 4 : -4), y = (ball.top + ball.bottom) / 2;
    besideLast = !besideLast;
    for (const auto& [message, keys] : {std::pair<UINT, WPARAM>{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}) {
        if (send) {
            SendMessageW(form, message, keys, MAKELPARAM(x, y));
        } else {
            PostMessageW(form, message, keys, MAKELPARAM(x, y));
        }
    }
}

struct Game {
    PROCESS_INFORMATION process{};
    HWND form = nullptr;
    int dpi = 96;

    HWND part(Role role, int ball = 0) const { return GetDlgItem(form, win32::partId(lay::partFor(role, ball))); }
    HWND ball(int n) const { return part(Role::Ball, n); }
    RECT place(HWND child) const {
        RECT rc;
        GetWindowRect(child, &rc);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    }
    int top(int ballNumber) const { return place(ball(ballNumber)).top; }
    int scaled(int pixels) const { return MulDiv(pixels, dpi, 96); }
    // A click made of window messages, for when the mouse itself is not the point: a press and
    // its release on the ball where it stands now, each click a few pixels beside the last so
    // that two quick ones are two clicks, not a double-click.
    mutable bool besideLast = false;
    void click(int ballNumber) const { clicks({ballNumber}); }
    // Clicks as a fast player makes them between two ticks: the program's thread is held while they
    // are posted, so that no tick moves a ball between reading its place and the click landing
    // there, however busy the machine.
    void clicks(std::initializer_list<int> balls) const {
        SuspendThread(process.hThread);
        for (const int n : balls) postClick(form, place(ball(n)), besideLast);
        ResumeThread(process.hThread);
    }
    void press(Role button) const { PostMessageW(part(button), BM_CLICK, 0, 0); }
    // Presses Start and checks that the game runs: Start disables itself.
    void startAGame() const {
        press(Role::StartButton);
        check(waitFor([&] { return !IsWindowEnabled(part(Role::StartButton)); }), "Start disables itself");
    }
    HWND focus() const { return gui().hwndFocus; }
    HWND capture() const { return gui().hwndCapture; }
    GUITHREADINFO gui() const {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        if (!GetGUIThreadInfo(process.dwThreadId, &gui)) gui = {};
        return gui;
    }
    bool running() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT; }
    std::wstring count() const { return textOf(part(Role::CountLabel)); }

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
    HWND waitForBox() const {
        HWND found = nullptr;
        waitFor([&] { return (found = box()) != nullptr; });
        return found;
    }

    bool exitedWith0(int ms = 30000) const {
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return false;
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        return code == 0;
    }
    void end() {
        if (process.hProcess == nullptr) return;
        if (running()) TerminateProcess(process.hProcess, 0);
        WaitForSingleObject(process.hProcess, 5000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
        process = {};
    }
};

Game start(const std::wstring& exe, int dpi = 96) {
    Game game;
    game.dpi = dpi;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &game.process)) {
        check(false, "the program starts", exe);
        return game;
    }
    waitFor(
        [&] {
            HWND hwnd = nullptr;
            while ((hwnd = FindWindowExW(nullptr, hwnd, win32::kFormClass, nullptr)) != nullptr) {
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                if (pid == game.process.dwProcessId && IsWindowVisible(hwnd)) game.form = hwnd;
            }
            return game.form != nullptr;
        },
        20000);
    check(game.form != nullptr, "the window appears");
    return game;
}

// The screen's pixels per inch as Wine gives them to every program started from now on.
class ScreenDpi {
public:
    explicit ScreenDpi(DWORD dpi) { set(dpi); }
    ~ScreenDpi() { set(96); }
    ScreenDpi(const ScreenDpi&) = delete;
    ScreenDpi& operator=(const ScreenDpi&) = delete;

private:
    static void set(DWORD dpi) {
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    }
};

// ---- the real mouse and keyboard: the system picks the window, so covering and disabling count

void sendMouse(POINT at, std::initializer_list<DWORD> buttons) {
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
        input[i++].mi.dwFlags = b | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    Sleep(30);
}

POINT onScreen(const Game& g, POINT client) {
    ClientToScreen(g.form, &client);
    return client;
}

void mouseClick(const Game& g, POINT client) {
    sendMouse(onScreen(g, client), {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

enum class Key { Space, Return, KeypadEnter, Tab, BackTab };

INPUT keyInput(WORD vk, DWORD flags) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = flags;
    return i;
}

enum class Stroke { Press, Release, Both };

// Shift+Tab is Tab with Shift held down around it, as a keyboard sends it; so is any key with a
// modifier (held: its virtual key, 0 for none).
void sendKey(Key key, Stroke stroke = Stroke::Both, WORD held = 0) {
    const WORD vk = key == Key::Space ? VK_SPACE : key == Key::Tab || key == Key::BackTab ? VK_TAB : VK_RETURN;
    const DWORD extended = key == Key::KeypadEnter ? KEYEVENTF_EXTENDEDKEY : 0;
    if (key == Key::BackTab) held = VK_SHIFT;
    std::vector<INPUT> input;
    if (held != 0) input.push_back(keyInput(held, 0));
    if (stroke != Stroke::Release) input.push_back(keyInput(vk, extended));
    if (stroke != Stroke::Press) input.push_back(keyInput(vk, extended | KEYEVENTF_KEYUP));
    if (held != 0) input.push_back(keyInput(held, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
    Sleep(50);
}

// ---- what an open box shows

struct BoxView {
    std::wstring caption, text;
    std::vector<std::wstring> buttons;
    bool icon = false;
    bool centred = false;
    bool onScreen = false;
};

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

// ---- cases on the real program

void windowAsLaidOut(const std::wstring& exe) {
    Game g = start(exe);
    if (g.form == nullptr) return;
    check(textOf(g.form) == win32::widen(lay::kForm1.caption), "caption", textOf(g.form));
    RECT client, outer;
    GetClientRect(g.form, &client);
    GetWindowRect(g.form, &outer);
    check(client.right == lay::kForm1.clientWidth && client.bottom == lay::kForm1.clientHeight, "client area size");
    check(outer.left == lay::kForm1.outerLeft && outer.top == lay::kForm1.outerTop,
          "the window opens at its laid-out place where it fits", number(outer.left) + L"," + number(outer.top));
    const LONG style = GetWindowLongW(g.form, GWL_STYLE);
    check((style & WS_THICKFRAME) == 0 && (style & WS_MINIMIZEBOX) && (style & WS_MAXIMIZEBOX) && (style & WS_SYSMENU),
          "fixed border with system menu, minimise and maximise");
    for (const lay::Part& part : lay::kParts) {
        const RECT r = g.place(g.part(part.role, part.ball));
        const lay::Rect& p = part.place;
        check(r.left == p.left && r.top == p.top && r.right == p.left + p.width && r.bottom == p.top + p.height,
              "every part at its laid-out place", win32::widen(part.name));
    }
    check(g.count() == win32::widen(lay::partFor(Role::CountLabel).caption), "Label1 shows its caption");
    check(textOf(g.part(Role::InstructionsLabel)) == withCrLf(pimbolo::kInstructions),
          "Label2 shows the instructions, a line at each of their line breaks",
          textOf(g.part(Role::InstructionsLabel)));
    check(textOf(g.part(Role::StartButton)) == win32::widen(lay::partFor(Role::StartButton).caption) &&
              textOf(g.part(Role::EndButton)) == win32::widen(lay::partFor(Role::EndButton).caption),
          "button captions");
    check(waitFor([&] { return g.focus() == g.part(Role::StartButton); }), "the keyboard focus starts on Start");
    PostMessageW(g.form, WM_SYSCOMMAND, SC_CLOSE, 0);
    check(g.exitedWith0(), "the close button ends the idle program with status 0");
}

// The centre of a ball where the layout puts it, in client pixels at 96 dpi.
POINT centreOf(int ball) {
    const lay::Rect& place = lay::partFor(Role::Ball, ball).place;
    return {place.left + place.width / 2, place.top + place.height / 2};
}

// Whether the real mouse's steps so far launched the ball, told without waiting for a time to pass:
// a real click on ball 9 follows them in the same queue, so by the tick that moves ball 9 they have
// all been handled, and a ball they launched has moved in that tick too.
bool launchedBeforeTheNextClick(const Game& g, int ball) {
    const int rest = lay::partFor(Role::Ball, ball).place.top;
    const int lastRest = lay::partFor(Role::Ball, pimbolo::kBallCount).place.top;
    mouseClick(g, centreOf(pimbolo::kBallCount));
    check(waitFor([&] { return g.top(pimbolo::kBallCount) < lastRest; }, 20000), "a real click launches ball 9");
    return g.top(ball) < rest;
}

// One check that the real mouse reaches the click rule (the rule's own table is the core's): a
// click on a see-through corner launches the ball, and a quick double-click on another counts once.
void realMouseReachesTheClickRule(const std::wstring& exe) {
    Game g = start(exe);
    if (g.form == nullptr) return;
    g.startAGame();
    const lay::Rect& ball1 = lay::partFor(Role::Ball, 1).place;
    mouseClick(g, {ball1.left + 1, ball1.top + 1});  // the top-left corner of ball 1, which shows the background
    check(waitFor([&] { return g.top(1) < ball1.top - 14; }), "a real click on a see-through corner launches the ball",
          number(g.top(1)));
    sendMouse(onScreen(g, centreOf(2)),
              {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    check(waitFor([&] { return g.count() == countShown(2); }), "a real double-click counts once", g.count());
    g.end();
}

// The real mouse, step by step, on a ball that is still at rest: a press counts on the ball it
// started on, and only with its release on that ball wherever the pointer went meanwhile (the ball
// keeps the mouse). Off the balls there are two points, far enough apart to make no double-click.
void mouseStepsOnABall(const std::wstring& exe) {
    struct Step {
        int ball;  // 0 and -1: off every ball
        DWORD button;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        bool launches;
    };
    const DWORD down = MOUSEEVENTF_LEFTDOWN, up = MOUSEEVENTF_LEFTUP;
    const DWORD takeTheMouse = ~DWORD{0};  // the system takes the mouse from the window (WM_CANCELMODE)
    const Row rows[] = {
        {"press off a ball and release on it", {{0, down}, {4, up}}, false},
        {"press on a ball, leave it and release", {{4, down}, {0, up}}, false},
        {"press on a ball, leave and release; then press off it and release on it",
         {{4, down}, {0, up}, {-1, down}, {4, up}},
         false},
        {"press on a ball, leave it, come back and release", {{4, down}, {0, 0}, {4, up}}, true},
        {"press on a ball, the system takes the mouse, release on it", {{4, down}, {4, takeTheMouse}, {4, up}}, false},
    };
    const lay::Rect& first = lay::partFor(Role::Ball, 1).place;
    const POINT off{first.left / 2, first.top + first.height / 2};
    for (const Row& row : rows) {
        Game g = start(exe);
        if (g.form == nullptr) return;
        g.startAGame();
        for (const Step& step : row.steps) {
            const POINT at = step.ball == 0 ? off : step.ball < 0 ? POINT{off.x, off.y - 40} : centreOf(step.ball);
            if (step.button == takeTheMouse) {
                check(waitFor([&] { return g.capture() == g.form; }), "a press on a ball gives the window the mouse");
                PostMessageW(g.form, WM_CANCELMODE, 0, 0);
                check(waitFor([&] { return g.capture() == nullptr; }), "WM_CANCELMODE takes the mouse from the window");
            } else if (step.button == 0) {
                sendMouse(onScreen(g, at), {});
            } else {
                sendMouse(onScreen(g, at), {step.button});
            }
        }
        const bool launched = launchedBeforeTheNextClick(g, 4);
        check(launched == row.launches, row.name, L"ball 4 at " + number(g.top(4)));
        g.end();
    }
}

// A ball's hit rectangle is its picture's, to the pixel: its first and last columns and rows take
// the click, the pixels beside them do not (the floor bar lies below, so the bottom row is the
// edge that is checked only from inside).
void aBallsEdgesTakeTheClick(const std::wstring& exe) {
    const lay::Rect& place = lay::partFor(Role::Ball, 2).place;
    const int middleX = place.left + place.width / 2, middleY = place.top + place.height / 2;
    struct Row {
        const char* name;
        POINT at;
        bool launches;
    };
    const Row rows[] = {
        {"the ball's last column", {place.left + place.width - 1, middleY}, true},
        {"the column right of the ball", {place.left + place.width, middleY}, false},
        {"the ball's first column", {place.left, middleY}, true},
        {"the column left of the ball", {place.left - 1, middleY}, false},
        {"the ball's top row", {middleX, place.top}, true},
        {"the row above the ball", {middleX, place.top - 1}, false},
        {"the ball's bottom row", {middleX, place.top + place.height - 1}, true},
    };
    for (const Row& row : rows) {
        Game g = start(exe);
        if (g.form == nullptr) return;
        g.startAGame();
        mouseClick(g, row.at);
        const bool launched = launchedBeforeTheNextClick(g, 2);
        check(launched == row.launches, row.name, number(row.at.x) + L"," + number(row.at.y));
        g.end();
    }
}

// Space presses the focused button when it is let go, as every Windows button does; Return at once.
void spaceClicksOnReleaseReturnOnPress(const std::wstring& exe) {
    for (const Key key : {Key::Space, Key::Return}) {
        const wchar_t* name = key == Key::Space ? L"Space" : L"Return";
        Game g = start(exe);
        if (g.form == nullptr) return;
        waitFor([&] { return g.focus() == g.part(Role::StartButton); });
        const HWND start = g.part(Role::StartButton);
        sendKey(key, Stroke::Press);
        // Held down, Space shows Start pushed and Return has pressed it already.
        if (key == Key::Space) {
            check(waitFor([&] { return (SendMessageW(start, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }),
                  "pressing the key alone shows Start pushed", name);
            check(IsWindowEnabled(start) != FALSE, "pressing the key alone starts nothing", name);
        } else {
            check(waitFor([&] { return !IsWindowEnabled(start); }), "pressing the key alone starts the game", name);
        }
        sendKey(key, Stroke::Release);
        check(waitFor([&] { return !IsWindowEnabled(start); }), "the key let go has started the game", name);
        g.end();
    }
}

// A whole game to its verdict, the box it ends with, and the idle-ball warning of the next one.
void aGameToItsBoxes(const std::wstring& exe) {
    Game g = start(exe);
    if (g.form == nullptr) return;
    g.startAGame();
    check(!IsWindowVisible(g.part(Role::InstructionsLabel)), "Start hides the instructions");
    g.clicks({5, 5, 1, 1});  // up, then down again: they fall past the limit within five ticks
    HWND box = g.waitForBox();
    check(box != nullptr, "a fall ends the game with a box");
    if (box != nullptr) {
        const BoxView v = view(box);
        check(v.caption == L"Pimbolo", "the box carries the application title", v.caption);
        check(v.text == win32::widen(pimbolo::verdictFor(4)), "the verdict for four clicks", v.text);
        check(v.buttons == std::vector<std::wstring>{L"OK"} && !v.icon, "one OK button and no icon");
        check(v.centred && v.onScreen, "the box is centred on the screen and wholly on it");
        check(!IsWindowEnabled(g.form), "the window takes no input while the box is open");
        mouseClick(g, centreOf(3));  // it must not count (the count below stays 4)
        const lay::Rect& start = lay::partFor(Role::StartButton).place;
        mouseClick(g, {start.left + start.width / 2, start.top + start.height / 2});
        PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
        check(waitFor([&] { return g.box() == nullptr; }), "Escape closes the box");
    }
    check(waitFor([&] { return IsWindowEnabled(g.part(Role::StartButton)) != FALSE; }), "Start is enabled again");
    check(g.count() == countShown(4), "the count of the last tick stays", g.count());

    g.startAGame();
    g.clicks({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    box = g.waitForBox();
    check(box != nullptr, "21 clicks with idle balls stop the game");
    if (box != nullptr) {
        check(view(box).text == withCrLf(pimbolo::kIdleBallWarning), "the idle-ball warning, in two lines",
              view(box).text);
        PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        check(waitFor([&] { return g.box() == nullptr; }), "Enter closes the box");
    }
    g.press(Role::EndButton);
    check(g.exitedWith0(), "End ends the program with status 0");
}

void closeButtonEndsARunningGame(const std::wstring& exe) {
    Game g = start(exe);
    if (g.form == nullptr) return;
    g.startAGame();
    PostMessageW(g.form, WM_SYSCOMMAND, SC_CLOSE, 0);
    check(g.exitedWith0(), "the close button ends a running game with status 0");
}

void titleFollowsTheFileName(const std::wstring& exe) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring copy = std::wstring(temp) + L"ZORRO.Game.exe";
    CopyFileW(exe.c_str(), copy.c_str(), FALSE);
    Game g = start(copy);
    if (g.form != nullptr) {
        g.press(Role::StartButton);
        g.clicks({1, 1});
        const HWND box = g.waitForBox();
        check(box != nullptr && view(box).caption == L"Zorro", "a copy named ZORRO.Game.exe titles its boxes Zorro",
              box ? view(box).caption : L"no box");
        check(textOf(g.form) == win32::widen(lay::kForm1.caption), "the window keeps its own caption");
    }
    g.end();
    DeleteFileW(copy.c_str());
}

// Moving balls are shown whole and in one place in every frame of the screen: the rows of each
// ball's columns that are not background make one run exactly as tall as the ball. A ball shown in
// two places makes a longer run or two; one half drawn (its old place erased before its new one is
// painted) a shorter one.
void movedBallsAreWholeInEveryFrame(const std::wstring& exe) {
    Game g = start(exe);
    if (g.form == nullptr) return;
    g.startAGame();
    g.clicks({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const lay::Part& last = lay::partFor(Role::Ball, pimbolo::kBallCount);
    const int width = last.place.left + last.place.width, height = last.place.height;
    const int rows = lay::partFor(Role::FloorBar).place.top;  // above it, only balls stand in their columns
    HDC window = GetDC(g.form);
    HDC memory = CreateCompatibleDC(window);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -rows, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP strip = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, strip);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const DWORD background = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    const auto* pixel = static_cast<const DWORD*>(bits);
    const auto readFrame = [&] {
        BitBlt(memory, 0, 0, width, rows, window, 0, 0, SRCCOPY);
        GdiFlush();
    };
    // Frames count from the first that shows the instructions gone: Start hid them, and on a busy
    // machine their place may be repainted a while after.
    const lay::Rect& instructions = lay::partFor(Role::InstructionsLabel).place;
    check(waitFor(
              [&] {
                  readFrame();
                  for (int y = instructions.top; y < instructions.top + instructions.height; ++y) {
                      for (int x = 0; x < width; ++x) {
                          if ((pixel[y * width + x] & 0xFFFFFF) != background) return false;
                      }
                  }
                  return true;
              },
              20000),
          "the instructions are gone from the screen once the game runs");
    int frames = 0, broken = 0, tallest = 0, shortest = height;
    const DWORD until = GetTickCount() + 3000;  // the balls rise for four seconds
    while (GetTickCount() < until) {
        readFrame();
        ++frames;
        bool seenBroken = false;
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
            const int left = lay::partFor(Role::Ball, ball).place.left;
            int first = -1, last = -1, drawn = 0;
            for (int y = 0; y < rows; ++y) {
                bool any = false;
                for (int x = left; x < left + height; ++x) any = any || (pixel[y * width + x] & 0xFFFFFF) != background;
                if (!any) continue;
                if (first < 0) first = y;
                last = y;
                ++drawn;
            }
            const int span = first < 0 ? 0 : last - first + 1;
            if (span != height || drawn != span) {
                seenBroken = true;
                tallest = std::max(tallest, span);
                shortest = std::min(shortest, drawn);
            }
        }
        if (seenBroken) ++broken;
        Sleep(2);
    }
    SelectObject(memory, old);
    DeleteObject(strip);
    DeleteDC(memory);
    ReleaseDC(g.form, window);
    check(g.top(1) < lay::partFor(Role::Ball, 1).place.top - 100, "the balls rose while they were watched",
          number(g.top(1)));
    check(frames > 100 && broken == 0, "no frame shows a moving ball in two places or half drawn",
          number(broken) + L" of " + number(frames) + L" frames, runs of " + number(shortest) + L" to " +
              number(tallest) + L" rows");
    g.end();
}

// ---- the key table: what Space, Return, keypad Enter and Tab do in each state of a game

enum class State { Idle, Running, RunningStartedByMouse, BoxOpen, Stopped };
enum class Effect { StartsAGame, FocusToEnd, FocusToStart, Nothing, ClosesTheBox, EndsTheProgram };

struct KeyRow {
    const char* name;
    State state;
    Key key;
    Effect effect;
    WORD held = 0;  // a modifier held around the key
};

// Rows that leave the program in the state of the next row share one run of it.
constexpr KeyRow kKeyTable[] = {
    {"idle: Tab moves the focus to End", State::Idle, Key::Tab, Effect::FocusToEnd},
    {"idle: Shift+Tab moves the focus back to End", State::Idle, Key::BackTab, Effect::FocusToEnd},
    {"idle: Control+Tab moves nothing", State::Idle, Key::Tab, Effect::Nothing, VK_CONTROL},
    {"idle: Control+Return presses nothing", State::Idle, Key::Return, Effect::Nothing, VK_CONTROL},
    {"idle: Shift+Return presses nothing", State::Idle, Key::Return, Effect::Nothing, VK_SHIFT},
    {"idle: Space presses the focused Start", State::Idle, Key::Space, Effect::StartsAGame},
    {"running: Space presses nothing", State::Running, Key::Space, Effect::Nothing},
    {"running: Return presses nothing", State::Running, Key::Return, Effect::Nothing},
    {"running: keypad Enter presses nothing", State::Running, Key::KeypadEnter, Effect::Nothing},
    {"running: Tab reaches End", State::Running, Key::Tab, Effect::FocusToEnd},
    {"idle: Return presses the focused Start", State::Idle, Key::Return, Effect::StartsAGame},
    {"idle: keypad Enter presses the focused Start", State::Idle, Key::KeypadEnter, Effect::StartsAGame},
    {"started with the mouse: Space presses nothing", State::RunningStartedByMouse, Key::Space, Effect::Nothing},
    {"started with the mouse: Return presses nothing", State::RunningStartedByMouse, Key::Return, Effect::Nothing},
    {"box open: Tab leaves the box open", State::BoxOpen, Key::Tab, Effect::Nothing},
    {"box open: Return closes the box", State::BoxOpen, Key::Return, Effect::ClosesTheBox},
    {"stopped: Return presses nothing", State::Stopped, Key::Return, Effect::Nothing},
    {"stopped: Space presses nothing", State::Stopped, Key::Space, Effect::Nothing},
    {"stopped: keypad Enter presses nothing", State::Stopped, Key::KeypadEnter, Effect::Nothing},
    {"stopped: Shift+Tab reaches End", State::Stopped, Key::BackTab, Effect::FocusToEnd},
    {"stopped: Tab reaches Start", State::Stopped, Key::Tab, Effect::FocusToStart},
    {"idle: Control+Space presses the focused Start", State::Idle, Key::Space, Effect::StartsAGame, VK_CONTROL},
    {"box open: Space closes the box", State::BoxOpen, Key::Space, Effect::ClosesTheBox},
    {"box open: keypad Enter closes the box", State::BoxOpen, Key::KeypadEnter, Effect::ClosesTheBox},
};

// Brings a fresh program to a state, the way a player at the keyboard would: Space starts the game
// from the focused Start (or the mouse does, clicking Start, which takes the focus); two clicks send
// ball 5 up and down again, and its fall opens the box.
bool reach(Game& g, State state) {
    if (state == State::Idle) return true;
    if (state == State::RunningStartedByMouse) {
        const RECT start = g.place(g.part(Role::StartButton));
        mouseClick(g, {(start.left + start.right) / 2, (start.top + start.bottom) / 2});
        return waitFor([&] { return !IsWindowEnabled(g.part(Role::StartButton)); });
    }
    sendKey(Key::Space);
    if (!waitFor([&] { return !IsWindowEnabled(g.part(Role::StartButton)); })) return false;
    if (state == State::Running) return true;
    g.clicks({5, 5});
    const HWND box = g.waitForBox();
    if (box == nullptr) return false;
    if (state == State::BoxOpen) return true;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return waitFor([&] { return g.box() == nullptr; });
}

// Where the row's key leaves the program, when a following row can go on from there.
std::optional<State> after(const KeyRow& row) {
    switch (row.effect) {
    case Effect::Nothing: return row.state;
    case Effect::StartsAGame: return State::Running;
    case Effect::ClosesTheBox: return State::Stopped;
    default: return std::nullopt;
    }
}

void checkKey(Game& g, const KeyRow& row) {
    const std::wstring what = win32::widen(row.name);
    const bool startEnabled = IsWindowEnabled(g.part(Role::StartButton)) != FALSE;
    const HWND focusBefore = g.focus();
    const HWND boxBefore = g.box();
    sendKey(row.key, Stroke::Both, row.held);
    switch (row.effect) {
    case Effect::StartsAGame:
        check(waitFor([&] { return !IsWindowEnabled(g.part(Role::StartButton)); }), row.name);
        check(waitFor([&] { return g.focus() == g.form; }), "a disabled Start gives the focus to the window itself",
              what);
        break;
    case Effect::FocusToEnd:
        check(waitFor([&] { return g.focus() == g.part(Role::EndButton); }), row.name);
        sendKey(Key::Return);
        check(g.exitedWith0(), "End reached by Tab and pressed by Return ends the program", what);
        break;
    case Effect::FocusToStart: check(waitFor([&] { return g.focus() == g.part(Role::StartButton); }), row.name); break;
    case Effect::Nothing:
        Sleep(300);
        check(g.running() && (IsWindowEnabled(g.part(Role::StartButton)) != FALSE) == startEnabled &&
                  g.focus() == focusBefore && g.box() == boxBefore,
              row.name);
        break;
    case Effect::ClosesTheBox:
        check(waitFor([&] { return g.box() == nullptr; }), row.name);
        check(g.running() && waitFor([&] { return g.focus() == g.form; }),
              "after the box the focus is back on the window, where it was", what);
        break;
    case Effect::EndsTheProgram: check(g.exitedWith0(), row.name); break;
    }
}

void keyTable(const std::wstring& exe) {
    Game g;
    std::optional<State> live;
    for (const KeyRow& row : kKeyTable) {
        if (live != row.state) {
            g.end();
            g = start(exe);
            if (g.form == nullptr) return;
            waitFor([&] { return g.focus() == g.part(Role::StartButton); });
            if (!reach(g, row.state)) {
                check(false, "the program reaches the row's state", win32::widen(row.name));
                live.reset();
                continue;
            }
        }
        checkKey(g, row);
        live = after(row);
    }
    g.end();
}

// ---- cases on a dense screen and a small one

// On a 192 dpi screen everything is twice as large and every picture pixel a crisp 2x2 block.
void twiceAsLargeAt192Dpi(const std::wstring& exe) {
    const ScreenDpi dpi(192);
    Game g = start(exe, 192);
    if (g.form == nullptr) return;
    RECT client;
    GetClientRect(g.form, &client);
    check(client.right == 2 * lay::kForm1.clientWidth && client.bottom == 2 * lay::kForm1.clientHeight,
          "the client area is twice the layout's", number(client.right) + L"x" + number(client.bottom));
    const auto twice = [](const lay::Rect& r) {
        return RECT{2 * r.left, 2 * r.top, 2 * (r.left + r.width), 2 * (r.top + r.height)};
    };
    const auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; };
    const RECT ball = g.place(g.ball(1)), bar = g.place(g.part(Role::FloorBar));
    check(same(ball, twice(lay::partFor(Role::Ball, 1).place)) && same(bar, twice(lay::partFor(Role::FloorBar).place)),
          "ball 1 and the floor bar stand at twice their places");
    Sleep(300);
    HDC dc = GetDC(g.form);
    // Row 0 of the ball: columns 11 and 12 are see-through and outline, so device columns 22-23
    // show the background and 24-25 are black, on both device rows.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int x = ball.left, y = ball.top;
    bool crisp = true;
    for (int dy = 0; dy < 2; ++dy) {
        crisp = crisp && GetPixel(dc, x + 22, y + dy) == face && GetPixel(dc, x + 23, y + dy) == face &&
                GetPixel(dc, x + 24, y + dy) == RGB(0, 0, 0) && GetPixel(dc, x + 25, y + dy) == RGB(0, 0, 0);
    }
    crisp = crisp && GetPixel(dc, x + 32, y + 32) == RGB(0, 0, 255);
    ReleaseDC(g.form, dc);
    check(crisp, "the ball's pixels are crisp 2x2 blocks");
    // The real mouse on device pixels: the column right of ball 3 is no ball, ball 2's last is.
    g.startAGame();
    const RECT ball2 = g.place(g.ball(2)), ball3 = g.place(g.ball(3));
    const int row = (ball2.top + ball2.bottom) / 2;
    mouseClick(g, {ball3.right, row});
    mouseClick(g, {ball2.right - 1, row});
    check(waitFor([&] { return g.top(2) < ball2.top; }), "a real click on ball 2's last device column launches it",
          number(ball2.right - 1) + L"," + number(row));
    check(g.top(3) == ball3.top, "a real click on the device column right of ball 3 launches nothing",
          number(ball3.right) + L"," + number(row));
    g.press(Role::StartButton);
    g.clicks({1, 1});
    const HWND box = g.waitForBox();
    check(box != nullptr && view(box).onScreen, "the verdict box is wholly on the screen");
    g.end();
}

// At three times the size the window is larger than the room below and right of its laid-out
// place: it opens at the nearest place where it is wholly on the screen.
void wholeOnASmallScreen(const std::wstring& exe) {
    const ScreenDpi dpi(288);
    Game g = start(exe, 288);
    if (g.form == nullptr) return;
    RECT outer, work;
    GetWindowRect(g.form, &outer);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const std::wstring where = number(outer.left) + L"," + number(outer.top) + L"-" + number(outer.right) + L"," +
                               number(outer.bottom) + L" on " + number(work.right) + L"x" + number(work.bottom);
    check(outer.right - outer.left <= work.right - work.left && outer.bottom - outer.top <= work.bottom - work.top,
          "the window is smaller than the screen (else this case proves nothing)", where);
    check(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right && outer.bottom <= work.bottom,
          "the whole window is on the screen", where);
    check(outer.right == work.right || outer.bottom == work.bottom, "it moved no further than it had to", where);
    g.end();
}

// ---- cases on the window built in this process

// The box this process opens, read and closed by a timer that fires in its modal loop.
BoxView errorBox;
std::function<void(HWND)> inspectBox;
void CALLBACK readAndCloseBox(HWND, UINT, UINT_PTR id, DWORD) {
    struct Search {
        HWND found;
    } search{nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            wchar_t cls[32] = {};
            GetClassNameW(hwnd, cls, 32);
            if (std::wstring(cls) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
            reinterpret_cast<Search*>(p)->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return;
    errorBox = view(search.found);
    if (inspectBox) inspectBox(search.found);
    KillTimer(nullptr, id);
    PostMessageW(search.found, WM_COMMAND, IDOK, 0);
}

void pumpUntil(const std::function<bool()>& condition, int ms) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    MSG msg;
    while (!condition() && GetTickCount() < until) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
}

// A window built here before ended with WM_QUIT, which would close the next box at once.
void forgetQuit() {
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

enum class RefusedAt { Start, SpeedUp };

// The system's window timers, or none at all while `refuse` is set.
struct RefusingTimers final : win32::WindowTimers {
    bool refuse = false;
    bool set(HWND owner, UINT_PTR id, UINT milliseconds) override {
        return !refuse && win32::WindowTimers::set(owner, id, milliseconds);
    }
};

// A refused timer shows the system's error in an error box and leaves the game stopped, so that
// Start works again, whether the system refuses it at Start or at the first speed-up (20 clicks).
void timerRefused(RefusedAt when) {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    RefusingTimers timers;
    win32::Form1 form(instance, L"Driver", timers);
    form.show(SW_SHOWNORMAL);
    const HWND start = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::StartButton)));
    const HWND end = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::EndButton)));
    errorBox = {};
    if (when == RefusedAt::SpeedUp) {
        SendMessageW(start, BM_CLICK, 0, 0);
        const HWND ball = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::Ball, 1)));
        bool besideLast = false;
        for (int i = 0; i < pimbolo::kClicksForPeriodFrom20; ++i) {
            RECT at;
            GetWindowRect(ball, &at);
            MapWindowPoints(nullptr, form.handle(), reinterpret_cast<POINT*>(&at), 2);
            postClick(form.handle(), at, besideLast, true);
        }
        check(form.timer1Enabled() && form.game().rules().ClickCount() == 20, "a game runs with 20 clicks");
    }
    timers.refuse = true;
    const UINT_PTR watcher = SetTimer(nullptr, 0, 50, readAndCloseBox);
    if (when == RefusedAt::Start) SendMessageW(start, BM_CLICK, 0, 0);
    pumpUntil([] { return !errorBox.text.empty(); }, 5000);
    KillTimer(nullptr, watcher);
    check(errorBox.text == win32::widen(pimbolo::kTimerRefused) && errorBox.caption == L"Driver" && errorBox.icon,
          "the out-of-resources error shows in an error box", errorBox.text);
    check(IsWindowEnabled(start) && IsWindowEnabled(end) && !form.timer1Enabled(),
          "the game is stopped with both buttons enabled");
    timers.refuse = false;
    SendMessageW(start, BM_CLICK, 0, 0);
    check(form.timer1Enabled() && !IsWindowEnabled(start), "Start starts a game again");
}

// A moved ball is drawn at its new place, and its old place cleared, before the window takes its
// next message: the screen never shows a ball late, or in two places.
void aMovedBallIsDrawnAtOnce() {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    win32::Form1 form(instance, L"Driver");
    form.show(SW_SHOWNORMAL);
    form.hideLabel2();  // as Start does: it would cover the risen ball
    pumpUntil([] { return false; }, 300);  // the first paint done
    const lay::Rect& place = lay::partFor(Role::Ball, 1).place;
    const int risen = place.top - 2 * place.height;
    const HWND ball = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::Ball, 1)));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const DWORD background = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    // How many pixels of a row, away from the ball's see-through corners, are not background: read
    // from a window's own pixels at (left, y) of that window.
    const auto drawnIn = [&](HWND hwnd, int left, int y) {
        HDC dc = GetDC(hwnd);
        HDC memory = CreateCompatibleDC(dc);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), place.width, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP row = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, row);
        BitBlt(memory, 0, 0, place.width, 1, dc, left, y, SRCCOPY);
        GdiFlush();
        const auto* pixel = static_cast<const DWORD*>(bits);
        int drawn = 0;
        for (int x = 2; x < place.width - 2; ++x) drawn += (pixel[x] & 0xFFFFFF) != background;
        SelectObject(memory, old);
        DeleteObject(row);
        DeleteDC(memory);
        ReleaseDC(hwnd, dc);
        return drawn;
    };
    // The ball's own window shows what stands where it is now; the window's, what its old place shows.
    const int middle = place.height / 2;
    const int before = drawnIn(ball, 0, middle);
    check(before > 0, "the ball is drawn at its place before the move", number(before));
    form.drawBall(1, risen);
    const int atNew = drawnIn(ball, 0, middle), atOld = drawnIn(form.handle(), place.left, place.top + middle);
    check(atNew > 0 && atOld == 0, "the ball is drawn at its new place and gone from the old at once",
          number(atNew) + L" pixels drawn at the new place, " + number(atOld) + L" at the old");
}

// A window's client pixels as the screen shows them once it has painted, row by row.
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

// Runs the window's messages, keys through its own translation as the program's loop does, until
// the condition holds; false if it never did.
bool pumpKeysUntil(win32::Form1& form, const std::function<bool()>& condition, int ms = 5000) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    MSG msg;
    while (!condition()) {
        if (GetTickCount() > until) return false;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        if (form.translateKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

// No focus mark on Start when the window opens, before any key: the window's UI state hides it,
// as the system's dialogs do until the keyboard is used. A Tab shows it from then on, so Shift+Tab
// back to Start shows Start with its mark.
void focusMarkOnlyOnceTheKeyboardIsUsed() {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    win32::Form1 form(instance, L"Driver");
    form.show(SW_SHOWNORMAL);
    SetForegroundWindow(form.handle());
    const HWND start = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::StartButton)));
    const HWND end = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::EndButton)));
    check(pumpKeysUntil(form, [&] { return GetFocus() == start && GetForegroundWindow() == form.handle(); }),
          "the window opens active with the focus on Start");
    int width = 0, height = 0;
    const std::vector<DWORD> atStartUp = clientPixels(start, width, height);
    sendKey(Key::Tab);
    check(pumpKeysUntil(form, [&] { return GetFocus() == end; }), "Tab moves the focus to End");
    sendKey(Key::BackTab);
    check(pumpKeysUntil(form, [&] { return GetFocus() == start; }), "Shift+Tab moves it back to Start");
    const std::vector<DWORD> afterTab = clientPixels(start, width, height);
    check(afterTab != atStartUp, "Start shows its focus mark after a Tab, and not before",
          L"Start looks the same at start-up as with its mark shown");
}

// The lines of a label stand the layout's line pitch apart on the screen, whatever height the
// face would give them: lines of one short stroke each make one run of ink rows per line.
void labelLinesStandTheLinePitchApart() {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    win32::Form1 form(instance, L"Driver");
    form.show(SW_SHOWNORMAL);
    form.showLabelText(pimbolo::Label::Label2, "\u4e00\r\u4e00\r\u4e00\r\u4e00");  // 一, four times
    const HWND label = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::InstructionsLabel)));
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = clientPixels(label, width, height);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const DWORD background = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    std::vector<int> tops;
    bool inked = false;
    for (int y = 0; y < height; ++y) {
        bool any = false;
        for (int x = 0; x < width; ++x) any = any || pixels[static_cast<std::size_t>(y * width + x)] != background;
        if (any && !inked) tops.push_back(y);
        inked = any;
    }
    std::wstring seen;
    for (const int top : tops) seen += number(top) + L" ";
    bool even = tops.size() == 4;
    for (std::size_t i = 1; even && i < tops.size(); ++i) even = tops[i] - tops[i - 1] == lay::kForm1.linePixels;
    check(even, "four lines, each its line pitch below the last", L"lines' ink from rows " + seen);
}

// Every character the game shows, its fixed captions and hints included.
std::wstring everyGameText() {
    std::wstring shown;
    for (wchar_t c : win32::widen(lay::everyShownText())) {
        if (c != L'\r') shown += c;
    }
    return shown;
}

// The characters of `text` that the font selected into dc has no glyph for.
std::wstring missingGlyphs(HDC dc, const std::wstring& text) {
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    std::wstring missing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (glyphs[i] == 0xFFFF && text[i] >= L' ' && missing.find(text[i]) == std::wstring::npos) missing += text[i];
    }
    return missing;
}

// The face the game asked for is the face it got, and that face draws every character it shows.
void checkGameFont(const std::wstring& expectedFace) {
    const std::wstring& face = win32::gameFontFace();
    check(face == expectedFace, "the game's texts are drawn in the expected face", face);
    HFONT font = win32::gameFont(12);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t matched[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, matched);
    check(face == matched, "the font the system matched is the face asked for", matched);
    const std::wstring missing = missingGlyphs(dc, everyGameText());
    check(missing.empty(), "the face has a glyph for every character the game shows", L"missing: " + missing);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}

// Whatever font the system gives its message boxes, the game's box draws every character of its
// text, holds it whole and keeps its button centred below it.
void boxDrawsItsText() {
    std::wstring missing = L"no box";
    bool holdsText = false, buttonCentred = false;
    inspectBox = [&](HWND box) {
        const HWND label = GetDlgItem(box, 0xFFFF);
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        const std::wstring text = textOf(label);
        missing = missingGlyphs(dc, text);
        RECT need{0, 0, 10000, 0}, have, client;
        DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        GetClientRect(label, &have);
        holdsText = need.right <= have.right && need.bottom <= have.bottom;
        GetClientRect(box, &client);
        const HWND ok = FindWindowExW(box, nullptr, L"Button", nullptr);
        RECT button;
        GetWindowRect(ok, &button);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
        // The system's own layout leaves a few pixels more on the left; a box widened for its text
        // without moving the button would be off by half the growth.
        buttonCentred = std::abs(button.left - (client.right - button.right)) <= 8;
    };
    const UINT_PTR watcher = SetTimer(nullptr, 0, 50, readAndCloseBox);
    win32::showModalMessage(nullptr, L"Driver", pimbolo::kIdleBallWarning);
    KillTimer(nullptr, watcher);
    inspectBox = nullptr;
    check(missing.empty(), "the box's font has a glyph for every character of its text", L"missing: " + missing);
    check(holdsText, "the box's text is whole in its place");
    check(buttonCentred, "the box's button is centred");
    check(errorBox.onScreen && errorBox.centred, "the box is centred on the screen and wholly on it");
}

// Whatever font the system gives its tooltips, the game's hints draw every character.
void hintsDrawTheirText() {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    const win32::Form1 form(instance, L"Driver");
    struct Search {
        HWND owner, found;
    } search{form.handle(), nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t cls[32] = {};
            GetClassNameW(hwnd, cls, 32);
            if (lstrcmpiW(cls, TOOLTIPS_CLASSW) != 0 || GetWindow(hwnd, GW_OWNER) != s->owner) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    check(search.found != nullptr, "the window has its tooltips");
    if (search.found == nullptr) return;
    std::string hints;
    for (const lay::Part& part : lay::kParts) hints += part.hint;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(search.found, WM_GETFONT, 0, 0)));
    const std::wstring missing = missingGlyphs(dc, win32::widen(hints));
    SelectObject(dc, old);
    DeleteDC(dc);
    check(missing.empty(), "the tooltips' font has a glyph for every character of the hints", L"missing: " + missing);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args(argv + 1, argv + argc);
    const auto option = [&](const wchar_t* name, bool takesValue) -> std::optional<std::wstring> {
        const auto at = std::find(args.begin(), args.end(), name);
        if (at == args.end() || (takesValue && at + 1 == args.end())) return std::nullopt;
        std::wstring value = takesValue ? *(at + 1) : name;
        args.erase(at, at + (takesValue ? 2 : 1));
        return value;
    };
    const bool plain = option(L"--plain-prefix", false).has_value();
    const std::wstring only = option(L"--only", true).value_or(L"");
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: driver [--plain-prefix] [--only PART-OF-A-CASE-NAME] PIMBOLO.EXE\n");
        return 2;
    }
    wchar_t full[MAX_PATH];
    GetFullPathNameW(args[0].c_str(), MAX_PATH, full, nullptr);
    const std::wstring exe = full;
    std::vector<Case> cases;
    if (plain) {
        // Wine finds the desktop's IPA face; the Windows faces of the list are missing here.
        cases = {
            {"without the game's face, the first installed Japanese UI face", [] { checkGameFont(L"IPAPGothic"); }},
            {"without the game's face, a box still draws its text", boxDrawsItsText},
            {"without the game's face, the hints still draw their text", hintsDrawTheirText}};
    } else {
        cases = {
            {"the window as laid out", [&] { windowAsLaidOut(exe); }},
            {"the game's own face draws its texts", [] { checkGameFont(win32::widen(lay::kForm1.fontFace)); }},
            {"a box draws its text", boxDrawsItsText},
            {"the hints draw their text", hintsDrawTheirText},
            {"the real mouse reaches the click rule", [&] { realMouseReachesTheClickRule(exe); }},
            {"the real mouse step by step on a ball", [&] { mouseStepsOnABall(exe); }},
            {"a ball's edges take the click, the pixels beside them do not", [&] { aBallsEdgesTakeTheClick(exe); }},
            {"Space presses on release, Return at once", [&] { spaceClicksOnReleaseReturnOnPress(exe); }},
            {"a moved ball is drawn at once", aMovedBallIsDrawnAtOnce},
            {"no focus mark until the keyboard is used", focusMarkOnlyOnceTheKeyboardIsUsed},
            {"a label's lines stand the line pitch apart", labelLinesStandTheLinePitchApart},
            {"a game to its verdict box and the idle-ball warning", [&] { aGameToItsBoxes(exe); }},
            {"the close button ends a running game", [&] { closeButtonEndsARunningGame(exe); }},
            {"the box title follows the file name", [&] { titleFollowsTheFileName(exe); }},
            {"moving balls are whole in every frame", [&] { movedBallsAreWholeInEveryFrame(exe); }},
            {"the keys in every state of a game", [&] { keyTable(exe); }},
            {"a timer refused at Start stops the game", [] { timerRefused(RefusedAt::Start); }},
            {"a timer refused at the speed-up stops the game", [] { timerRefused(RefusedAt::SpeedUp); }},
            {"twice as large on a 192 dpi screen", [&] { twiceAsLargeAt192Dpi(exe); }},
            {"wholly on a screen too small for its place", [&] { wholeOnASmallScreen(exe); }},
        };
    }
    std::erase_if(cases, [&](const Case& c) { return win32::widen(c.name).find(only) == std::wstring::npos; });
    return runCases(cases) ? 0 : 1;
}
