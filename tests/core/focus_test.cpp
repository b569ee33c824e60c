// focus_test.cpp: the keyboard in every state of a game: no key but a deliberate Tab to End and its
// press may end the program.
#include <gtest/gtest.h>

#include <string>

#include "pimbolo/focus_rules.h"

namespace {

using pimbolo::Focus;
using pimbolo::FocusRules;
using pimbolo::Key;
using pimbolo::KeyOutcome;
using Action = KeyOutcome::Action;

enum class State { Idle, Running, Stopped, RunningAfterTabToEnd };

// The focus as a game leaves it: Start pressed from the keyboard, the box of a finished game.
FocusRules inState(State state) {
    FocusRules rules;
    if (state == State::Idle) return rules;
    rules.setEnabled(Focus::Button1, false);  // Start disables itself
    if (state == State::RunningAfterTabToEnd) rules.focusOn(rules.key(Key::Tab).target);
    if (state == State::Running || state == State::RunningAfterTabToEnd) return rules;
    rules.boxOpening();
    rules.setEnabled(Focus::Button1, true);  // the game stopped before its box opened
    rules.boxClosed();
    return rules;
}

struct KeyCase {
    const char* name;
    State state;
    Key key;
    KeyOutcome outcome;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyInState : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyInState, DoesWhatThePlayerExpects) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(inState(c.state).key(c.key), c.outcome);
}

constexpr KeyOutcome kNothing{Action::Nothing, Focus::Form};

INSTANTIATE_TEST_SUITE_P(
    Table, KeyInState,
    testing::Values(
        KeyCase{"idleSpacePressesStart", State::Idle, Key::Space, {Action::Press, Focus::Button1}},
        KeyCase{"idleReturnPressesStart", State::Idle, Key::Return, {Action::Press, Focus::Button1}},
        KeyCase{"idleKeypadEnterPressesStart", State::Idle, Key::KeypadEnter, {Action::Press, Focus::Button1}},
        KeyCase{"idleTabMovesToEnd", State::Idle, Key::Tab, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"runningSpaceDoesNothing", State::Running, Key::Space, kNothing},
        KeyCase{"runningReturnDoesNothing", State::Running, Key::Return, kNothing},
        KeyCase{"runningKeypadEnterDoesNothing", State::Running, Key::KeypadEnter, kNothing},
        KeyCase{"runningTabReachesEnd", State::Running, Key::Tab, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"runningBackTabReachesEnd", State::Running, Key::BackTab, {Action::MoveFocus, Focus::Button2}},
        KeyCase{"runningEndReachedByTabIsPressedByReturn", State::RunningAfterTabToEnd, Key::Return,
                {Action::Press, Focus::Button2}},
        KeyCase{"runningTabFromEndSkipsTheDisabledStart", State::RunningAfterTabToEnd, Key::Tab,
                {Action::MoveFocus, Focus::Button2}},
        KeyCase{"stoppedSpaceDoesNothing", State::Stopped, Key::Space, kNothing},
        KeyCase{"stoppedReturnDoesNothing", State::Stopped, Key::Return, kNothing},
        KeyCase{"stoppedTabReachesStartAgain", State::Stopped, Key::Tab, {Action::MoveFocus, Focus::Button1}},
        KeyCase{"stoppedBackTabReachesEnd", State::Stopped, Key::BackTab, {Action::MoveFocus, Focus::Button2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Focus, StartsOnStartAndGoesToTheWindowWhenStartIsDisabled) {
    FocusRules rules;
    EXPECT_EQ(rules.focus(), Focus::Button1);
    EXPECT_EQ(rules.setEnabled(Focus::Button1, false), Focus::Form);
    EXPECT_EQ(rules.setEnabled(Focus::Button1, true), Focus::Form) << "enabling takes no focus";
}

TEST(Focus, DisablingAnotherButtonLeavesTheFocusAlone) {
    FocusRules rules;
    rules.focusOn(Focus::Button2);
    EXPECT_EQ(rules.setEnabled(Focus::Button1, false), Focus::Button2);
}

// After a box the focus is back where it was, unless that button has been disabled meanwhile.
TEST(Focus, BoxGivesTheFocusBack) {
    FocusRules rules;
    rules.focusOn(Focus::Button2);
    rules.boxOpening();
    rules.focusOn(Focus::Form);  // the box had it
    EXPECT_EQ(rules.boxClosed(), Focus::Button2);

    FocusRules disabled;
    disabled.boxOpening();
    disabled.setEnabled(Focus::Button1, false);
    EXPECT_EQ(disabled.boxClosed(), Focus::Form);
}

}  // namespace
