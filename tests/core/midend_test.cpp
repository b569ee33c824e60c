// midend_test.cpp: the keyboard in every state of a game, held keys and modifiers, and the focus
// around boxes and disabled buttons: no key but a deliberate Tab to End and its press may end the
// program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"
#include "pimbolo/front_end.h"
#include "pimbolo/midend.h"
#include "table_platform.h"

namespace {

using pimbolo::Focus;
using pimbolo::Midend;

// A window whose platform moves the focus only when told to, and records what it was told.
class FakeWindow final : public pimbolo::FrontEnd {
public:
    void drawBall(int, int) override {}
    void showLabelText(pimbolo::Label, std::string_view) override {}
    void hideLabel2() override {}
    void clickButton(Focus) override {}
    void showBox(pimbolo::BoxKind, std::string_view) override {}
    void closeWindow() override {}
    Focus platformFocus() const override { return focus; }
    void giveFocus(Focus f, pimbolo::FocusCause) override {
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

// ---- the shared key table (tests/cases/keys.tsv), played through the game on a desktop-like
// platform: each row's key down, its repeats and its release, in a window brought to the row's state.

struct KeyCase {
    cases::KeyRow row;
    bool backTabAsTab;  // Shift+Tab as Tab with Shift held (Windows, the page), not as BackTab (Qt)
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << "keys.tsv:" << c.row.line << ": " << c.row.text; }

std::vector<KeyCase> keyCases() {
    std::vector<KeyCase> all;
    for (const cases::KeyRow& row : cases::readKeys(PIMBOLO_KEYS_TABLE)) {
        all.push_back({row, false});
        if (row.key == cases::KeyName::BackTab) all.push_back({row, true});
    }
    return all;
}

std::string nameOf(const KeyCase& c) {
    std::string name = "line" + std::to_string(c.row.line) + "_" + cases::nameOf(c.row.state) + "_" +
                       cases::nameOf(c.row.key) + (c.backTabAsTab ? "AsShiftTab" : "");
    for (char& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

// Brings a fresh window to the row's state as a player would; in the box states the row's own
// events are the ones the box gets first.
void reach(table::Platform& p, cases::State state, const std::vector<table::KeyEvent>& events) {
    using S = cases::State;
    if (state == S::Idle) return;
    if (state == S::Running) {
        p.stroke(cases::KeyName::Space);
        return;
    }
    p.clickButtonWithTheMouse(Focus::Button1);
    if (state == S::RunningEnd || state == S::BoxEnd) p.stroke(cases::KeyName::Tab);
    if (state == S::Running || state == S::RunningMouse || state == S::RunningEnd) return;
    p.pending = state == S::Stopped ? table::strokeOf({S::Stopped, cases::KeyName::Escape, {}, 0, {}, {}, 0}, false)
                                    : events;
    p.endTheGameByAFall();
    if (state == S::Stopped) p.pending.clear();  // Escape let go reaches the window: no key of the game's
}

class KeyInState : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyInState, DoesWhatThePlayerSees) {
    using O = cases::Outcome;
    const cases::KeyRow& row = GetParam().row;
    const std::vector<table::KeyEvent> events = table::strokeOf(row, GetParam().backTabAsTab);
    const bool inABox = row.state == cases::State::Box || row.state == cases::State::BoxEnd;
    table::Platform p;
    reach(p, row.state, events);
    ASSERT_EQ(p.boxes, inABox || row.state == cases::State::Stopped ? 1 : 0);
    const Focus focusBefore = inABox ? (row.state == cases::State::BoxEnd ? Focus::Button2 : Focus::Form) : p.focus;
    const bool runningBefore = p.timer, startBefore = p.start;

    // The events the box did not take reach the window; the release last.
    std::vector<table::KeyEvent> rest = inABox ? p.pending : events;
    p.pending.clear();
    bool runningAtTheRelease = p.timer;
    for (const table::KeyEvent& e : rest) {
        if (!e.down) runningAtTheRelease = p.timer;
        p.deliver(e);
    }

    EXPECT_EQ(p.closed, row.outcome == O::End);
    EXPECT_FALSE(p.leftToThePlatform) << "a Tab the game did not take: the platform's focus chain moves";
    EXPECT_FALSE(p.focusLeftOnADisabledButton);
    if (row.outcome == O::End) return;
    EXPECT_EQ(p.boxes, inABox || row.state == cases::State::Stopped ? 1 : 0) << "no box opens from a key";
    if (inABox) {
        EXPECT_EQ(p.boxClosedByAKey, row.outcome == O::CloseBox);
    }
    switch (row.outcome) {
    case O::StartAtPress:
    case O::StartAtRelease:
        EXPECT_EQ(runningAtTheRelease, row.outcome == O::StartAtPress);
        EXPECT_TRUE(p.timer);
        EXPECT_FALSE(p.start);
        EXPECT_EQ(p.focus, Focus::Form) << "a disabled Start gives the focus to the window";
        break;
    case O::CloseBox:
        EXPECT_FALSE(p.timer);
        EXPECT_EQ(p.focus, focusBefore) << "the focus goes back where it was before the box";
        break;
    case O::FocusEnd: EXPECT_EQ(p.focus, Focus::Button2); break;
    case O::FocusStart: EXPECT_EQ(p.focus, Focus::Button1); break;
    case O::Nothing:
        EXPECT_EQ(p.focus, focusBefore);
        EXPECT_EQ(p.timer, runningBefore);
        EXPECT_EQ(p.start, startBefore);
        break;
    case O::End: break;
    }
    if (row.outcome == O::FocusEnd || row.outcome == O::FocusStart) {
        EXPECT_EQ(p.timer, runningBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KeyInState, testing::ValuesIn(keyCases()),
                         [](const auto& info) { return nameOf(info.param); });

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
    midend.boxOpening();
    window.focus = Focus::Form;  // the box has it
    midend.boxClosed();
    EXPECT_EQ(window.focus, Focus::Button2);
    EXPECT_EQ(midend.focus(), Focus::Button2);

    FakeWindow disabledWindow;
    Midend disabled(disabledWindow);
    disabled.boxOpening();
    disabledWindow.focus = Focus::Form;
    disabled.setEnabled(Focus::Button1, false);
    disabled.boxClosed();
    EXPECT_EQ(disabledWindow.focus, Focus::Form);
}

}  // namespace
