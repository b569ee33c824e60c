// driver.h: what the Windows driver's cases share: the real Pimbolo.exe started and found, its
// parts, the real mouse and keyboard, the boxes it opens, and waits for what it shows.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pimbolo/form1_layout.h"

namespace driver {

namespace lay = pimbolo::layout;
using lay::Role;

// The program under test, as the driver's command line names it.
const std::wstring& programPath();
void setProgramPath(std::wstring path);

// How long a wait may take before the case fails: generous, as a busy machine can hold Wine's
// processes back for seconds. It only says when to give up; every wait ends at the event it waits for.
inline constexpr int kPatienceMs = 30000;

// Polls a state of the program (a window's place, enabled state, focus, text) until it holds;
// false if it never did.
bool waitFor(const std::function<bool()>& condition, int ms = kPatienceMs);

std::wstring textOf(HWND hwnd);
std::wstring number(long n);
// A game text as a Windows control holds it.
std::wstring withCrLf(std::string_view text);
// The count as Label1 shows it.
std::wstring countShown(std::int32_t clicks);
// The window's background (the system's button face) as a 32-bit picture pixel, 0x00RRGGBB.
DWORD backgroundPixel();

// The centre of a ball where the layout puts it, in client pixels at 96 dpi.
POINT centreOf(int ball);

// What an open box shows.
struct BoxView {
    std::wstring caption, text;
    std::vector<std::wstring> buttons;
    bool icon = false;
    bool centred = false;
    bool onScreen = false;
};
BoxView view(HWND box);

// The real Pimbolo.exe, started for one case and ended with it.
class Game {
public:
    // Starts the program and waits for its window; form stays null if it never showed.
    explicit Game(const std::wstring& exe = programPath(), int dpi = 96);
    ~Game() { end(); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    HWND form = nullptr;
    int dpi = 96;

    HWND part(Role role, int ball = 0) const;
    HWND ball(int n) const { return part(Role::Ball, n); }
    // A part's place in the window's client pixels.
    RECT place(HWND child) const;
    int top(int ballNumber) const { return place(ball(ballNumber)).top; }
    int scaled(int pixels) const { return MulDiv(pixels, dpi, 96); }
    std::wstring count() const;

    // A click made of window messages, for when the mouse itself is not the point: a press and its
    // release on the ball where it stands now.
    void click(int ballNumber) const { clicks({ballNumber}); }
    // Clicks as a fast player makes them between two ticks: the program's thread is held while they
    // are posted, so that no tick moves a ball between reading its place and the click landing
    // there, however busy the machine. Each click lands a few pixels beside the last, so that two
    // quick ones are two clicks, not a double-click.
    void clicks(std::initializer_list<int> balls) const;
    void press(Role button) const;
    // Presses Start; true once the game runs (Start disabled) with every ball back at rest.
    bool startAGame() const;

    HWND focus() const { return gui().hwndFocus; }
    HWND capture() const { return gui().hwndCapture; }
    HWND menuOwner() const { return gui().hwndMenuOwner; }  // the window whose menu is open
    HANDLE thread() const { return process_.hThread; }
    bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    // The visible message box of this program, if one is open.
    HWND box() const;
    HWND waitForBox() const;
    bool exitedWith0(int ms = kPatienceMs) const;
    void end();

    // Waits until the program has taken every real input sent to it so far: a real press and
    // release that come after them in the same queue, on the window's bare background (or, while a
    // box is open, on its button, let go beside it), where the program takes the mouse at the press
    // and lets it go at the release. Fails saying why if it never did.
    testing::AssertionResult settle() const;

private:
    GUITHREADINFO gui() const;

    PROCESS_INFORMATION process_{};
    mutable bool besideLast_ = false;
};

// The screen's pixels per inch as Wine gives them to every program started from now on.
class ScreenDpi {
public:
    explicit ScreenDpi(DWORD dpi) { set(dpi); }
    ~ScreenDpi() { set(96); }
    ScreenDpi(const ScreenDpi&) = delete;
    ScreenDpi& operator=(const ScreenDpi&) = delete;

private:
    static void set(DWORD dpi);
};

// ---- the real mouse and keyboard: the system picks the window, so covering and disabling count

// The pointer moved to a screen pixel, then the given button events there, each carrying the point
// (and `data`: which side button, XBUTTON1 or XBUTTON2, for MOUSEEVENTF_XDOWN and XUP).
void sendMouse(POINT at, std::initializer_list<DWORD> buttons, DWORD data = 0);
POINT onScreen(const Game& g, POINT client);
void mouseClick(const Game& g, POINT client);

enum class Key { Space, Return, KeypadEnter, Tab, BackTab, Escape };
enum class Stroke { Press, Release, Both };
// Shift+Tab is Tab with Shift held down around it, as a keyboard sends it; so is any key with
// modifiers (held: their virtual keys, pressed in this order and let go in the reverse).
void sendKey(Key key, Stroke stroke = Stroke::Both, std::initializer_list<WORD> held = {});
// A key's virtual key and whether it is an extended key (keypad Enter is Return's extended twin).
WORD virtualKey(Key key);
INPUT keyInput(WORD vk, DWORD flags);

// ---- windows built in the driver's own process

// A window built here before ended with WM_QUIT, which would close the next box at once.
void forgetQuit();
// Runs this thread's messages until the condition holds; false if it never did. keys: each message
// is offered there first, as the program's own loop offers it to the window's key translation.
bool pumpUntil(const std::function<bool()>& condition, int ms = kPatienceMs,
               const std::function<bool(MSG&)>& keys = nullptr);
// A window's client pixels as the screen shows them once it has painted, row by row.
std::vector<DWORD> clientPixels(HWND hwnd, int& width, int& height);

// Opens a box in this thread (open runs its modal loop), reads it once the system has shown it
// (inspect sees it first, if given), closes it with OK, and returns what it showed; caption empty
// if no box opened.
BoxView readBoxOpenedBy(const std::function<void()>& open, const std::function<void(HWND)>& inspect = nullptr);

}  // namespace driver
