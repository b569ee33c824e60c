// keys_test.cpp: the real keyboard on the real program: Space, Return, keypad Enter and Tab in each
// state of a game, and the focus mark they bring.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cases.h"
#include "driver.h"
#include "form1.h"
#include "parts.h"
#include "test_names.h"
#include "wtext.h"

// A failed row names itself as the table writes it.
namespace cases {
void PrintTo(const KeyRow& row, std::ostream* os) { *os << row.text << " (line " << row.line << ")"; }
}  // namespace cases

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

// ---- the shared key table: each row's key, its modifiers held around it and its auto-repeats, as
// the real keyboard sends them to the program in the row's state, and what the player sees after.

// A row's key as the driver sends it.
Key keyOf(cases::KeyName key) {
    switch (key) {
    case cases::KeyName::Space: return Key::Space;
    case cases::KeyName::Return: return Key::Return;
    case cases::KeyName::Enter: return Key::KeypadEnter;
    case cases::KeyName::Tab: return Key::Tab;
    case cases::KeyName::BackTab: return Key::BackTab;
    case cases::KeyName::Escape: return Key::Escape;
    }
    return Key::Escape;
}

// The modifiers' keys, in the order they go down: the system key is the (left) Windows key.
std::vector<WORD> modifierKeys(const cases::KeyRow& row) {
    std::vector<WORD> keys;
    if (row.modifiers.shift || row.key == cases::KeyName::BackTab) keys.push_back(VK_SHIFT);
    if (row.modifiers.control) keys.push_back(VK_CONTROL);
    if (row.modifiers.alt) keys.push_back(VK_MENU);
    if (row.modifiers.system) keys.push_back(VK_LWIN);
    return keys;
}

// The row's key going down with its modifiers, then pressed again while it is down as many times as
// the row repeats it: the system marks each of those as a repeat (lParam bit 30), as it marks a
// held key's auto-repeats.
void pressAndHold(const cases::KeyRow& row) {
    const WORD vk = virtualKey(keyOf(row.key));
    const DWORD extended = row.key == cases::KeyName::Enter ? KEYEVENTF_EXTENDEDKEY : 0;
    std::vector<INPUT> input;
    for (const WORD m : modifierKeys(row)) input.push_back(keyInput(m, 0));
    for (int i = 0; i <= row.repeats; ++i) input.push_back(keyInput(vk, extended));
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

void letGo(const cases::KeyRow& row) {
    const WORD vk = virtualKey(keyOf(row.key));
    const DWORD extended = row.key == cases::KeyName::Enter ? KEYEVENTF_EXTENDEDKEY : 0;
    std::vector<INPUT> input{keyInput(vk, extended | KEYEVENTF_KEYUP)};
    const std::vector<WORD> modifiers = modifierKeys(row);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) input.push_back(keyInput(*m, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

// The box's button, once the box has the keyboard.
HWND boxButtonWithTheFocus(const Game& g) {
    const HWND box = g.waitForBox();
    if (box == nullptr) return nullptr;
    const HWND ok = FindWindowExW(box, nullptr, L"Button", nullptr);
    return waitFor([&] { return g.focus() == ok; }) ? ok : nullptr;
}

// Brings a fresh program to a row's state, the way a player would: Space on the focused Start, or a
// real click on Start (which takes the focus and gives it to the window as it disables itself), Tab
// to End, two clicks that send ball 5 up and down again so that its fall opens the verdict box, and
// Escape to close it.
bool reach(Game& g, cases::State state) {
    using S = cases::State;
    const HWND start = g.part(Role::StartButton), end = g.part(Role::EndButton);
    if (!waitFor([&] { return g.focus() == start; })) return false;
    if (state == S::Idle) return true;
    if (state == S::Running) {
        sendKey(Key::Space);
        return waitFor([&] { return !IsWindowEnabled(start) && g.focus() == g.form; });
    }
    const RECT place = g.place(start);
    mouseClick(g, {(place.left + place.right) / 2, (place.top + place.bottom) / 2});
    if (!waitFor([&] { return !IsWindowEnabled(start) && g.focus() == g.form; })) return false;
    if (state == S::RunningMouse) return true;
    if (state == S::RunningEnd || state == S::BoxEnd) {
        sendKey(Key::Tab);
        if (!waitFor([&] { return g.focus() == end; })) return false;
        if (state == S::RunningEnd) return true;
    }
    g.clicks({5, 5});
    if (boxButtonWithTheFocus(g) == nullptr) return false;
    if (state == S::Box || state == S::BoxEnd) return true;
    sendKey(Key::Escape);
    return waitFor([&] { return g.box() == nullptr && g.focus() == g.form; });
}

bool runningState(cases::State state) {
    return state == cases::State::Running || state == cases::State::RunningMouse || state == cases::State::RunningEnd;
}

// Alt with Space is the system's: it opens the window menu (Alt with another of the game's keys
// opens nothing). The player closes it as on Windows: a first Escape closes the menu, and leaves the
// window in the menu's mode, a second one leaves that too.
void expectTheWindowMenuAndCloseIt(const Game& g) {
    const auto menuShown = [&] {
        const HWND menu = FindWindowW(L"#32768", nullptr);  // the class of the system's menus
        DWORD pid = 0;
        GetWindowThreadProcessId(menu, &pid);
        return menu != nullptr && IsWindowVisible(menu) && pid == GetProcessIdOfThread(g.thread());
    };
    EXPECT_TRUE(waitFor([&] { return g.menuOwner() == g.form && menuShown(); })) << "Alt+Space opens the window menu";
    sendKey(Key::Escape);
    EXPECT_TRUE(waitFor([&] { return !menuShown(); })) << "Escape closes the window menu";
    sendKey(Key::Escape);
    EXPECT_TRUE(waitFor([&] { return g.menuOwner() == nullptr; })) << "a second Escape leaves the menu's mode";
}

// One program plays the rows in turn while they leave it as they found it (nothing changes), and a
// row in another state, or after one that changed something or failed, starts a fresh one.
class KeyRows : public testing::TestWithParam<cases::KeyRow> {
public:
    static void TearDownTestSuite() { live_.reset(); }

protected:
    // fresh: a new program, still to be brought to the state.
    Game& programIn(cases::State state, bool& fresh) {
        fresh = !live_ || !reusable_ || liveState_ != state;
        if (fresh) {
            live_.reset();
            live_.emplace();
            liveState_ = state;
        }
        reusable_ = false;
        return *live_;
    }
    void mayGoOn(bool unchanged) { reusable_ = unchanged && !HasFailure(); }

private:
    static inline std::optional<Game> live_;
    static inline cases::State liveState_ = cases::State::Idle;
    static inline bool reusable_ = false;
};

TEST_P(KeyRows, AsThePlayerSeesIt) {
    using O = cases::Outcome;
    const cases::KeyRow& row = GetParam();
    SCOPED_TRACE(row.text);
    bool fresh = false;
    Game& g = programIn(row.state, fresh);
    ASSERT_NE(g.form, nullptr) << "the window appears";
    const HWND start = g.part(Role::StartButton), end = g.part(Role::EndButton);
    if (fresh) {
        ASSERT_TRUE(reach(g, row.state)) << "the program reaches the row's state";
    }
    const bool startEnabled = IsWindowEnabled(start) != FALSE;
    const HWND focusBefore = g.focus(), boxBefore = g.box();
    pressAndHold(row);
    switch (row.outcome) {
    case O::StartAtPress:
        EXPECT_TRUE(waitFor([&] { return !IsWindowEnabled(start); })) << "a game starts before the key is let go";
        break;
    case O::StartAtRelease:
        EXPECT_TRUE(waitFor([&] { return (SendMessageW(start, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }))
            << "the key held shows Start pushed";
        EXPECT_NE(IsWindowEnabled(start), FALSE) << "the key held starts nothing yet";
        break;
    default: break;
    }
    letGo(row);
    switch (row.outcome) {
    case O::StartAtPress:
    case O::StartAtRelease:
        EXPECT_TRUE(waitFor([&] { return !IsWindowEnabled(start); })) << "a game has started";
        EXPECT_TRUE(waitFor([&] { return g.focus() == g.form; }))
            << "a disabled Start gives the focus to the window itself";
        ASSERT_TRUE(g.settle());
        EXPECT_TRUE(g.running() && g.box() == nullptr && !IsWindowEnabled(start)) << "the game runs on";
        break;
    case O::End: EXPECT_TRUE(g.exitedWith0()) << "the program ends with status 0"; break;
    case O::CloseBox: {
        EXPECT_TRUE(waitFor([&] { return g.box() == nullptr; })) << "the box closes";
        const HWND back = row.state == cases::State::BoxEnd ? end : g.form;
        EXPECT_TRUE(waitFor([&] { return g.focus() == back; })) << "the focus is back where it was before the box";
        ASSERT_TRUE(g.settle());
        EXPECT_TRUE(g.running()) << "the program goes on";
        EXPECT_EQ(g.focus(), back) << "the focus stays where it was before the box";
        EXPECT_NE(IsWindowEnabled(start), FALSE) << "no game starts";
        break;
    }
    case O::FocusEnd:
        EXPECT_TRUE(waitFor([&] { return g.focus() == end; })) << "the focus is on End";
        EXPECT_TRUE(g.box() == nullptr && (IsWindowEnabled(start) != FALSE) == startEnabled)
            << "a running game runs on, a stopped one stays stopped";
        sendKey(Key::Return);
        EXPECT_TRUE(g.exitedWith0()) << "End reached by Tab and pressed by Return ends the program";
        break;
    case O::FocusStart: EXPECT_TRUE(waitFor([&] { return g.focus() == start; })) << "the focus is on Start"; break;
    case O::Nothing:
        if (row.modifiers.alt && row.key == cases::KeyName::Space) expectTheWindowMenuAndCloseIt(g);
        ASSERT_TRUE(g.settle());
        EXPECT_TRUE(g.running()) << "the program goes on";
        EXPECT_EQ(g.focus(), focusBefore) << "the focus stays";
        EXPECT_EQ((IsWindowEnabled(start) != FALSE), startEnabled) << "no button is pressed";
        EXPECT_EQ(g.box(), boxBefore) << "a box stays open, and none opens";
        if (runningState(row.state)) {
            EXPECT_FALSE(IsWindowEnabled(start)) << "the game runs on";
        }
        break;
    }
    mayGoOn(row.outcome == O::Nothing);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyRows, testing::ValuesIn(cases::readKeys(PIMBOLO_KEYS_TABLE)),
                         [](const testing::TestParamInfo<cases::KeyRow>& info) {
                             return "line" + std::to_string(info.param.line) + "_" + testName(info.param.text);
                         });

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
