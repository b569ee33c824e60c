// keys_test.cpp: the real keyboard on the real program: Space, Return, keypad Enter and Tab in each
// state of a game, and the focus mark they bring.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver.h"
#include "form1.h"
#include "parts.h"
#include "wtext.h"

namespace driver {
namespace {

// Space presses the focused button when it is let go, as every Windows button does; Return at once.
TEST(Keys, SpacePressesOnReleaseReturnAtOnce) {
    for (const Key key : {Key::Space, Key::Return}) {
        SCOPED_TRACE(key == Key::Space ? "Space" : "Return");
        Game g;
        ASSERT_NE(g.form, nullptr) << "the window appears";
        const HWND start = g.part(Role::StartButton);
        ASSERT_TRUE(waitFor([&] { return g.focus() == start; })) << "the keyboard focus starts on Start";
        sendKey(key, Stroke::Press);
        // Held down, Space shows Start pushed and Return has pressed it already.
        if (key == Key::Space) {
            EXPECT_TRUE(waitFor([&] { return (SendMessageW(start, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }))
                << "pressing the key alone shows Start pushed";
            EXPECT_NE(IsWindowEnabled(start), FALSE) << "pressing the key alone starts nothing";
        } else {
            EXPECT_TRUE(waitFor([&] { return !IsWindowEnabled(start); })) << "pressing the key alone starts the game";
        }
        sendKey(key, Stroke::Release);
        EXPECT_TRUE(waitFor([&] { return !IsWindowEnabled(start); })) << "the key let go has started the game";
    }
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

void expectKey(Game& g, const KeyRow& row) {
    const bool startEnabled = IsWindowEnabled(g.part(Role::StartButton)) != FALSE;
    const HWND focusBefore = g.focus();
    const HWND boxBefore = g.box();
    if (row.held != 0) {
        sendKey(row.key, Stroke::Both, {row.held});
    } else {
        sendKey(row.key);
    }
    switch (row.effect) {
    case Effect::StartsAGame:
        EXPECT_TRUE(waitFor([&] { return !IsWindowEnabled(g.part(Role::StartButton)); })) << row.name;
        EXPECT_TRUE(waitFor([&] { return g.focus() == g.form; }))
            << "a disabled Start gives the focus to the window itself";
        break;
    case Effect::FocusToEnd:
        EXPECT_TRUE(waitFor([&] { return g.focus() == g.part(Role::EndButton); })) << row.name;
        sendKey(Key::Return);
        EXPECT_TRUE(g.exitedWith0()) << "End reached by Tab and pressed by Return ends the program";
        break;
    case Effect::FocusToStart:
        EXPECT_TRUE(waitFor([&] { return g.focus() == g.part(Role::StartButton); })) << row.name;
        break;
    case Effect::Nothing:
        ASSERT_TRUE(g.settle()) << "the program takes the input sent to it";
        EXPECT_TRUE(g.running() && (IsWindowEnabled(g.part(Role::StartButton)) != FALSE) == startEnabled &&
                    g.focus() == focusBefore && g.box() == boxBefore)
            << row.name;
        break;
    case Effect::ClosesTheBox:
        EXPECT_TRUE(waitFor([&] { return g.box() == nullptr; })) << row.name;
        EXPECT_TRUE(g.running() && waitFor([&] { return g.focus() == g.form; }))
            << "after the box the focus is back on the window, where it was";
        break;
    case Effect::EndsTheProgram: EXPECT_TRUE(g.exitedWith0()) << row.name; break;
    }
}

TEST(Keys, InEveryStateOfAGame) {
    std::optional<Game> g;
    std::optional<State> live;
    for (const KeyRow& row : kKeyTable) {
        SCOPED_TRACE(row.name);
        if (live != row.state) {
            g.reset();
            g.emplace();
            ASSERT_NE(g->form, nullptr) << "the window appears";
            waitFor([&] { return g->focus() == g->part(Role::StartButton); });
            if (!reach(*g, row.state)) {
                ADD_FAILURE() << "the program reaches the row's state";
                live.reset();
                continue;
            }
        }
        expectKey(*g, row);
        live = after(row);
    }
}

// No focus mark on Start when the window opens, before any key: the window's UI state hides it,
// as the system's dialogs do until the keyboard is used. A Tab shows it from then on, so Shift+Tab
// back to Start shows Start with its mark.
TEST(Keys, NoFocusMarkUntilTheKeyboardIsUsed) {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    win32::Form1 form(instance, L"Driver");
    form.show(SW_SHOWNORMAL);
    SetForegroundWindow(form.handle());
    const HWND start = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::StartButton)));
    const HWND end = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::EndButton)));
    const auto keys = [&](MSG& msg) { return form.translateKeys(msg); };
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == start && GetForegroundWindow() == form.handle(); }, kPatienceMs,
                          keys))
        << "the window opens active with the focus on Start";
    int width = 0, height = 0;
    const std::vector<DWORD> atStartUp = clientPixels(start, width, height);
    sendKey(Key::Tab);
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == end; }, kPatienceMs, keys)) << "Tab moves the focus to End";
    sendKey(Key::BackTab);
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == start; }, kPatienceMs, keys))
        << "Shift+Tab moves it back to Start";
    const std::vector<DWORD> afterTab = clientPixels(start, width, height);
    EXPECT_TRUE(afterTab != atStartUp) << "Start shows its focus mark after a Tab, and not before";
}

}  // namespace
}  // namespace driver
