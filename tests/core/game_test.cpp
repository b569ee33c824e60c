// game_test.cpp: the game as a front end drives it: the platform's events reach the rules, and the
// front end is told exactly what to draw and do: no label write that changes nothing, the error box
// for an error, a box that ends every press and takes the window's input while it is open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pimbolo/game.h"
#include "pimbolo/texts.h"
#include "pimbolo/timer_rules.h"

namespace {

using pimbolo::BoxKind;
using pimbolo::Focus;
using pimbolo::FocusCause;
using pimbolo::Key;
using pimbolo::Label;
using pimbolo::PointerEvent;
namespace lay = pimbolo::layout;

// A front end that records what the game told it, with a timer the test ticks by hand.
class FakeFrontEnd final : public pimbolo::FrontEnd {
public:
    struct Box {
        BoxKind kind;
        std::string text;
    };
    void drawBall(int ball, int top) override { drawn.push_back({ball, top}); }
    void showLabelText(Label label, std::string_view text) override { labels.push_back({label, std::string(text)}); }
    void hideLabel2() override { ++label2Hidden; }
    void enableButton(Focus button, bool enabled) override { (button == Focus::Button1 ? start : end) = enabled; }
    Focus platformFocus() const override { return focus; }
    void giveFocus(Focus f, FocusCause cause) override {
        focus = f;
        focusMoves.push_back({f, cause});
    }
    void clickButton(Focus button) override { clicked.push_back(button); }
    void setTimer1Enabled(bool enabled) override {
        if (timer.setEnabled(enabled) == pimbolo::TimerRules::Action::Start && refuseTimers) timer.refuse();
    }
    void setTimer1Interval(int ms) override {
        if (timer.setInterval(ms) == pimbolo::TimerRules::Action::Start && refuseTimers) timer.refuse();
    }
    bool timer1Enabled() const override { return timer.enabled(); }
    void showBox(BoxKind kind, std::string_view text) override {
        boxes.push_back({kind, std::string(text)});
        if (whileBoxOpen) whileBoxOpen();
    }
    void closeWindow() override { closed = true; }

    std::vector<std::pair<int, int>> drawn;
    std::vector<std::pair<Label, std::string>> labels;
    int label2Hidden = 0;
    bool start = true, end = true, closed = false, refuseTimers = false;
    Focus focus = Focus::Button1;
    std::vector<std::pair<Focus, FocusCause>> focusMoves;
    std::vector<Focus> clicked;
    std::vector<Box> boxes;
    std::function<void()> whileBoxOpen;
    pimbolo::TimerRules timer{lay::kTimer1.intervalMs};
};

constexpr lay::Rect kBall1 = lay::partFor(lay::Role::Ball, 1).place;
constexpr pimbolo::PointF kOnBall1{kBall1.left + 10.0, kBall1.top + 10.0};

struct GameFixture : testing::Test {
    GameFixture() { game.FormCreate(); }
    // A press and release on ball 1, far enough apart in time from the last to be no double-click.
    void clickBall1() {
        game.pointerPress({pimbolo::MouseButton::Left, kOnBall1, now += 1000});
        game.pointerRelease({pimbolo::MouseButton::Left, kOnBall1, now += 10});
    }
    FakeFrontEnd frontEnd;
    pimbolo::Game game{frontEnd};
    double now = 0;
};

TEST_F(GameFixture, AClickOnABallReachesItsHandler) {
    clickBall1();
    EXPECT_EQ(game.rules().ClickCount(), 1);
    EXPECT_TRUE(game.rules().BallLaunched(1));
}

TEST_F(GameFixture, ATickDrawsOnlyTheBallsThatMoved) {
    game.buttonClicked(Focus::Button1);
    frontEnd.drawn.clear();  // Start puts every ball back where it already is: nothing to draw
    clickBall1();
    game.tick();
    const int rose = kBall1.top - pimbolo::kStartSteps[0];
    EXPECT_EQ(frontEnd.drawn, (std::vector<std::pair<int, int>>{{1, rose}}));
    EXPECT_EQ(game.ballTop(1), rose);
}

// Every tick writes the count; a front end repaints only when it changed.
TEST_F(GameFixture, ALabelIsRedrawnOnlyWhenItsTextChanges) {
    game.buttonClicked(Focus::Button1);
    clickBall1();
    frontEnd.labels.clear();
    game.tick();
    game.tick();
    EXPECT_EQ(frontEnd.labels, (std::vector<std::pair<Label, std::string>>{{Label::Label1, pimbolo::countText(1)}}));
    EXPECT_EQ(frontEnd.label2Hidden, 1);
}

// Each tick's count reaches Label1 when it changes, though its text is as long as the last one:
// 0, 1 and 2 clicks, one tick after each.
TEST_F(GameFixture, Label1ShowsEveryNewCountOfTheSameLength) {
    game.buttonClicked(Focus::Button1);
    frontEnd.labels.clear();
    game.tick();
    clickBall1();
    game.tick();
    clickBall1();
    game.tick();
    EXPECT_EQ(frontEnd.labels, (std::vector<std::pair<Label, std::string>>{{Label::Label1, pimbolo::countText(0)},
                                                                           {Label::Label1, pimbolo::countText(1)},
                                                                           {Label::Label1, pimbolo::countText(2)}}));
    EXPECT_EQ(game.labelText(Label::Label1), pimbolo::countText(2));
}

TEST_F(GameFixture, FormCreateShowsTheInstructions) {
    ASSERT_EQ(frontEnd.labels.size(), 1U);
    EXPECT_EQ(frontEnd.labels[0].first, Label::Label2);
    EXPECT_EQ(game.labelText(Label::Label1), lay::partFor(lay::Role::CountLabel).caption);
}

TEST_F(GameFixture, ARefusedTimerIsShownInTheErrorBoxAndTheGameCanStartAgain) {
    frontEnd.refuseTimers = true;
    game.buttonClicked(Focus::Button1);
    ASSERT_EQ(frontEnd.boxes.size(), 1U);
    EXPECT_EQ(frontEnd.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(frontEnd.boxes[0].text, pimbolo::kTimerRefused);
    EXPECT_TRUE(frontEnd.start);
}

// The idle-ball warning: 21 clicks on ball 1 alone, then a tick.
struct BoxFixture : GameFixture {
    BoxFixture() {
        game.buttonClicked(Focus::Button1);
        for (int i = 0; i < pimbolo::kIdleBallLimit + 1; ++i) clickBall1();
    }
};

TEST_F(BoxFixture, TheWarningIsAPlainMessage) {
    game.tick();
    ASSERT_EQ(frontEnd.boxes.size(), 1U);
    EXPECT_EQ(frontEnd.boxes[0].kind, BoxKind::Message);
    EXPECT_EQ(frontEnd.boxes[0].text, pimbolo::kIdleBallWarning);
}

// The box takes the mouse: a ball pressed when it opened gets no click from the release after it.
TEST_F(BoxFixture, ABoxOpenedOverAPressEndsThePress) {
    game.pointerPress({pimbolo::MouseButton::Left, kOnBall1, now += 1000});
    game.tick();
    game.pointerRelease({pimbolo::MouseButton::Left, kOnBall1, now += 10});
    EXPECT_EQ(game.rules().ClickCount(), pimbolo::kIdleBallLimit + 1);
    clickBall1();  // and the next press is a press again
    EXPECT_EQ(game.rules().ClickCount(), pimbolo::kIdleBallLimit + 2);
}

TEST_F(BoxFixture, TheWindowTakesNoInputWhileABoxIsOpen) {
    frontEnd.whileBoxOpen = [this] {
        clickBall1();
        game.pointerPress({pimbolo::MouseButton::Left, kOnBall1, now += 1000});
        game.buttonClicked(Focus::Button1);
        game.buttonClicked(Focus::Button2);
        EXPECT_FALSE(game.key({Key::Return}));  // the box's own
        game.tick();
    };
    game.tick();
    // A press made on the box stays the box's: its release in the window afterwards is no click.
    game.pointerRelease({pimbolo::MouseButton::Left, kOnBall1, now += 10});
    EXPECT_EQ(frontEnd.boxes.size(), 1U);
    EXPECT_EQ(game.rules().ClickCount(), pimbolo::kIdleBallLimit + 1);
    EXPECT_FALSE(frontEnd.closed);
    EXPECT_TRUE(frontEnd.clicked.empty());
    EXPECT_FALSE(game.boxOpen());
}

struct KeyCase {
    const char* name;
    pimbolo::KeyPress press;
    bool theGames;
    std::vector<Focus> clicked;
    std::vector<std::pair<Focus, FocusCause>> focusMoves;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyOutcome : public testing::TestWithParam<KeyCase> {};

// What the key rules decide is carried out once, here, for every front end.
TEST_P(KeyOutcome, IsCarriedOutThroughTheFrontEnd) {
    FakeFrontEnd frontEnd;
    pimbolo::Game game{frontEnd};
    game.FormCreate();
    EXPECT_EQ(game.key(GetParam().press), GetParam().theGames);
    EXPECT_EQ(frontEnd.clicked, GetParam().clicked);
    EXPECT_EQ(frontEnd.focusMoves, GetParam().focusMoves);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyOutcome,
    testing::Values(KeyCase{"returnPressesTheFocusedButtonAtOnce", {Key::Return}, true, {Focus::Button1}, {}},
                    KeyCase{"spaceIsTheButtonsOwn", {Key::Space}, false, {}, {}},
                    KeyCase{"tabShowsTheFocusMark", {Key::Tab}, true, {}, {{Focus::Button2, FocusCause::Tab}}},
                    KeyCase{"backTabMovesBack", {Key::BackTab}, true, {}, {{Focus::Button2, FocusCause::BackTab}}},
                    KeyCase{"shiftTabIsBackTab", {Key::Tab, false, {.shift = true}}, true, {},
                            {{Focus::Button2, FocusCause::BackTab}}},
                    KeyCase{"aHeldReturnDoesNothing", {Key::Return, true}, true, {}, {}},
                    KeyCase{"withTheSystemKeyTabIsTheSystems", {Key::Tab, false, {.system = true}}, true, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFixture, TheFocusMarkShowsOnlyOnceAKeyHasMovedTheFocus) {
    EXPECT_FALSE(game.focusMarkShown());
    game.key({Key::Return});
    EXPECT_FALSE(game.focusMarkShown()) << "a key that moves no focus";
    game.key({Key::Tab});
    EXPECT_TRUE(game.focusMarkShown());
    game.buttonClicked(Focus::Button1);
    EXPECT_TRUE(game.focusMarkShown()) << "it stays once the keyboard has been used";
}

TEST_F(GameFixture, EndClosesTheWindow) {
    game.buttonClicked(Focus::Button2);
    EXPECT_TRUE(frontEnd.closed);
}

}  // namespace
