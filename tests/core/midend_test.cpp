// midend_test.cpp: the keyboard in every state of a game, held keys and modifiers, and the focus
// around boxes and disabled buttons: no key but a deliberate Tab to End and its press may end the
// program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pimbolo/midend.h"

namespace {

using pimbolo::Focus;
using pimbolo::Key;
using pimbolo::KeyOutcome;
using pimbolo::KeyPress;
using pimbolo::Midend;
using pimbolo::Modifiers;
using Action = KeyOutcome::Action;

// A window whose platform moves the focus only when told to, and records what it was told.
class FakeWindow final : public pimbolo::FocusWindow {
public:
    Focus platformFocus() const override { return focus; }
    void giveFocus(Focus f) override {
        focus = f;
        given.push_back(f);
    }
    void enableButton(Focus button, bool enabled) override {
        // The platform passes the focus on from a disabled button; the midend must have moved it.
        if (!enabled && focus == button) focusLeftOnADisabledButton = true;
    }
    Focus focus = Focus::Button1;
    std::vector<Focus> given;
    bool focusLeftOnADisabledButton = false;
};

enum class State { Idle, Running, Stopped, RunningAfterTabToEnd };

// The focus as a game leaves it: Start pressed from the keyboard, the box of a finished game.
struct Game {
    explicit Game(State state) {
        if (state == State::Idle) return;
        midend.setEnabled(Focus::Button1, false);  // Start disables itself
        if (state == State::RunningAfterTabToEnd) window.giveFocus(midend.key({Key::Tab}).target);
        if (state == State::Running || state == State::RunningAfterTabToEnd) return;
        midend.aroundBox([this] {
            window.focus = Focus::Form;  // the box has it
            midend.setEnabled(Focus::Button1, true);  // the game stopped before its box opened
        });
    }
    FakeWindow window;
    Midend midend{window};
};

struct KeyCase {
    const char* name;
    State state;
    KeyPress press;
    KeyOutcome outcome;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyInState : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyInState, DoesWhatThePlayerExpects) {
    const KeyCase& c = GetParam();
    Game game(c.state);
    EXPECT_EQ(game.midend.key(c.press), c.outcome);
}

constexpr KeyOutcome kNothing{Action::Nothing, Focus::Form};
constexpr KeyOutcome kNothingOnStart{Action::Nothing, Focus::Button1};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kControl{.control = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kSystem{.system = true};

INSTANTIATE_TEST_SUITE_P(
    States, KeyInState,
    testing::Values(
        KeyCase{"idleSpacePressesStartOnRelease", State::Idle, {Key::Space}, {Action::PressOnRelease, Focus::Button1}},
        KeyCase{"idleReturnPressesStart", State::Idle, {Key::Return}, {Action::Press, Focus::Button1}},
        KeyCase{"idleKeypadEnterPressesStart", State::Idle, {Key::KeypadEnter}, {Action::Press, Focus::Button1}},
        KeyCase{"idleTabMovesToEnd", State::Idle, {Key::Tab}, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"idleBackTabWrapsToEnd", State::Idle, {Key::BackTab}, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"runningSpaceDoesNothing", State::Running, {Key::Space}, kNothing},
        KeyCase{"runningReturnDoesNothing", State::Running, {Key::Return}, kNothing},
        KeyCase{"runningKeypadEnterDoesNothing", State::Running, {Key::KeypadEnter}, kNothing},
        KeyCase{"runningTabReachesEnd", State::Running, {Key::Tab}, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"runningBackTabReachesEnd", State::Running, {Key::BackTab}, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"runningEndReachedByTabIsPressedByReturn",
                State::RunningAfterTabToEnd,
                {Key::Return},
                {Action::Press, Focus::Button2}},
        KeyCase{"runningTabFromEndSkipsTheDisabledStart",
                State::RunningAfterTabToEnd,
                {Key::Tab},
                {Action::MoveFocus, Focus::Button2}},
        KeyCase{"stoppedSpaceDoesNothing", State::Stopped, {Key::Space}, kNothing},
        KeyCase{"stoppedReturnDoesNothing", State::Stopped, {Key::Return}, kNothing},
        KeyCase{"stoppedTabReachesStartAgain", State::Stopped, {Key::Tab}, {Action::MoveFocus, Focus::Button1}},
        KeyCase{"stoppedBackTabReachesEnd", State::Stopped, {Key::BackTab}, {Action::MoveFocus, Focus::Button2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A held key and the modifiers, one rule for every front end.
INSTANTIATE_TEST_SUITE_P(
    HeldAndModified, KeyInState,
    testing::Values(
        KeyCase{"heldSpacePressesOnce", State::Idle, {Key::Space, true}, kNothingOnStart},
        KeyCase{"heldReturnPressesOnce", State::Idle, {Key::Return, true}, kNothingOnStart},
        KeyCase{"heldTabGoesOnMoving", State::Idle, {Key::Tab, true}, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"heldBackTabGoesOnMoving", State::Stopped, {Key::BackTab, true}, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"shiftTabIsBackTab", State::Stopped, {Key::Tab, false, kShift}, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"shiftBackTabIsStillBackTab",
                State::Stopped,
                {Key::BackTab, false, kShift},
                {Action::MoveFocus, Focus::Button2}},
        KeyCase{"shiftReturnDoesNothing", State::Idle, {Key::Return, false, kShift}, kNothingOnStart},
        KeyCase{"controlKeypadEnterDoesNothing", State::Idle, {Key::KeypadEnter, false, kControl}, kNothingOnStart},
        KeyCase{"shiftSpacePresses", State::Idle, {Key::Space, false, kShift}, {Action::PressOnRelease, Focus::Button1}},
        KeyCase{"controlSpacePresses",
                State::Idle,
                {Key::Space, false, kControl},
                {Action::PressOnRelease, Focus::Button1}},
        KeyCase{"controlTabMovesNothing", State::Idle, {Key::Tab, false, kControl}, kNothingOnStart},
        KeyCase{"controlShiftTabMovesNothing",
                State::Stopped,
                {Key::Tab, false, {.shift = true, .control = true}},
                kNothing},
        KeyCase{"controlBackTabMovesNothing", State::Stopped, {Key::BackTab, false, kControl}, kNothing},
        KeyCase{"altReturnIsTheSystems", State::Idle, {Key::Return, false, kAlt}, kNothingOnStart},
        KeyCase{"altSpaceIsTheSystems", State::Idle, {Key::Space, false, kAlt}, kNothingOnStart},
        KeyCase{"altTabIsTheSystems", State::Idle, {Key::Tab, false, kAlt}, kNothingOnStart},
        KeyCase{"systemKeyReturnIsTheSystems", State::Idle, {Key::Return, false, kSystem}, kNothingOnStart}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Focus, StartsOnStartAndGoesToTheWindowBeforeStartIsDisabled) {
    FakeWindow window;
    Midend midend(window);
    EXPECT_EQ(midend.focus(), Focus::Button1);
    midend.setEnabled(Focus::Button1, false);
    EXPECT_FALSE(window.focusLeftOnADisabledButton);
    EXPECT_EQ(window.focus, Focus::Form);
    midend.setEnabled(Focus::Button1, true);
    EXPECT_EQ(window.focus, Focus::Form) << "enabling takes no focus";
}

TEST(Focus, DisablingAnotherButtonLeavesTheFocusAlone) {
    FakeWindow window;
    window.focus = Focus::Button2;
    Midend midend(window);
    midend.setEnabled(Focus::Button1, false);
    EXPECT_EQ(window.focus, Focus::Button2);
    EXPECT_TRUE(window.given.empty());
}

// After a box the focus is back where it was, unless that button has been disabled meanwhile.
TEST(Focus, BoxGivesTheFocusBack) {
    FakeWindow window;
    window.focus = Focus::Button2;
    Midend midend(window);
    midend.aroundBox([&] { window.focus = Focus::Form; });  // the box had it
    EXPECT_EQ(window.focus, Focus::Button2);
    EXPECT_EQ(midend.focus(), Focus::Button2);

    FakeWindow disabledWindow;
    Midend disabled(disabledWindow);
    disabled.aroundBox([&] {
        disabledWindow.focus = Focus::Form;
        disabled.setEnabled(Focus::Button1, false);
    });
    EXPECT_EQ(disabledWindow.focus, Focus::Form);
}

}  // namespace
