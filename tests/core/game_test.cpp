// game_test.cpp: the game as a front end drives it: the platform's events reach the rules, and the
// front end is told exactly what to draw and do: no label write that changes nothing, the error box
// for an error, a box that ends every press and takes the window's input while it is open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pimbolo/game.h"
#include "hand_timer.h"
#include "pimbolo/texts.h"

namespace {

using pimbolo::BoxKind;
using pimbolo::Focus;
using pimbolo::FocusCause;
using pimbolo::Key;
using pimbolo::Label;
using pimbolo::PointerEvent;
namespace lay = pimbolo::layout;

// A front end that records what the game told it, with a timer the test ticks by hand. Its boxes
// stay open until the test closes them.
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
    void showBox(BoxKind kind, std::string_view text) override {
        boxes.push_back({kind, std::string(text)});
        focus = Focus::Form;  // the box's button has it
    }
    void closeWindow() override { closed = true; }

    std::vector<std::pair<int, int>> drawn;
    std::vector<std::pair<Label, std::string>> labels;
    int label2Hidden = 0;
    bool start = true, end = true, closed = false;
    Focus focus = Focus::Button1;
    std::vector<std::pair<Focus, FocusCause>> focusMoves;
    std::vector<Focus> clicked;
    std::vector<Box> boxes;
    HandTimer timer;
};

constexpr lay::Rect kBall1 = lay::partFor(lay::Role::Ball, 1).place;
constexpr pimbolo::PointF kOnBall1{kBall1.left + 10.0, kBall1.top + 10.0};

struct GameFixture : testing::Test {
    GameFixture() { game.FormCreate(); }
    // A press and release on ball 1 where it stands, far enough apart in time from the last to be
    // no double-click.
    void clickBall1() {
        const pimbolo::PointF at{kOnBall1.x, kOnBall1.y + game.ballTop(1) - kBall1.top};
        game.pointerPress({pimbolo::MouseButton::Left, at, now += 1000});
        game.pointerRelease({pimbolo::MouseButton::Left, at, now += 10});
    }
    void tick() { ASSERT_TRUE(frontEnd.timer.tick()) << "no game runs"; }
    FakeFrontEnd frontEnd;
    pimbolo::Game game{frontEnd, frontEnd.timer};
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
    tick();
    const int rose = kBall1.top - pimbolo::kStartSteps[0];
    EXPECT_EQ(frontEnd.drawn, (std::vector<std::pair<int, int>>{{1, rose}}));
    EXPECT_EQ(game.ballTop(1), rose);
}

// Every tick writes the count; a front end repaints only when it changed.
TEST_F(GameFixture, ALabelIsRedrawnOnlyWhenItsTextChanges) {
    game.buttonClicked(Focus::Button1);
    clickBall1();
    frontEnd.labels.clear();
    tick();
    tick();
    EXPECT_EQ(frontEnd.labels, (std::vector<std::pair<Label, std::string>>{{Label::Label1, pimbolo::countText(1)}}));
    EXPECT_EQ(frontEnd.label2Hidden, 1);
}

// Each tick's count reaches Label1 when it changes, though its text is as long as the last one:
// 0, 1 and 2 clicks, one tick after each.
TEST_F(GameFixture, Label1ShowsEveryNewCountOfTheSameLength) {
    game.buttonClicked(Focus::Button1);
    frontEnd.labels.clear();
    tick();
    clickBall1();
    tick();
    clickBall1();
    tick();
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
    frontEnd.timer.refuse = true;
    game.buttonClicked(Focus::Button1);
    ASSERT_EQ(frontEnd.boxes.size(), 1U);
    EXPECT_EQ(frontEnd.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(frontEnd.boxes[0].text, pimbolo::kTimerRefused);
    EXPECT_TRUE(frontEnd.start);
}

// A tick whose speed-up the system refuses ends there: the error box comes, and Start is back.
TEST_F(GameFixture, ARefusedSpeedUpInATickIsShownInTheErrorBox) {
    game.buttonClicked(Focus::Button1);
    for (int i = 0; i < pimbolo::kClicksForPeriodFrom20; ++i) clickBall1();
    frontEnd.timer.refuse = true;
    tick();
    ASSERT_EQ(frontEnd.boxes.size(), 1U);
    EXPECT_EQ(frontEnd.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(frontEnd.boxes[0].text, pimbolo::kTimerRefused);
    EXPECT_TRUE(game.boxOpen());
    EXPECT_TRUE(frontEnd.start);
    game.boxClosed();
    EXPECT_FALSE(frontEnd.timer.running());
    EXPECT_EQ(frontEnd.boxes.size(), 1U);
}

// The idle-ball warning: 21 clicks on ball 1 alone, then a tick.
struct BoxFixture : GameFixture {
    BoxFixture() {
        game.buttonClicked(Focus::Button1);
        for (int i = 0; i < pimbolo::kIdleBallLimit + 1; ++i) clickBall1();
    }
};

TEST_F(BoxFixture, TheWarningIsAPlainMessage) {
    tick();
    ASSERT_EQ(frontEnd.boxes.size(), 1U);
    EXPECT_EQ(frontEnd.boxes[0].kind, BoxKind::Message);
    EXPECT_EQ(frontEnd.boxes[0].text, pimbolo::kIdleBallWarning);
}

// The box takes the mouse: a ball pressed when it opened gets no click from the release after it.
TEST_F(BoxFixture, ABoxOpenedOverAPressEndsThePress) {
    game.pointerPress({pimbolo::MouseButton::Left, kOnBall1, now += 1000});
    tick();
    game.pointerRelease({pimbolo::MouseButton::Left, kOnBall1, now += 10});
    EXPECT_EQ(game.rules().ClickCount(), pimbolo::kIdleBallLimit + 1);
    game.boxClosed();
    clickBall1();  // and the next press is a press again
    EXPECT_EQ(game.rules().ClickCount(), pimbolo::kIdleBallLimit + 2);
}

TEST_F(BoxFixture, TheWindowTakesNoInputWhileABoxIsOpen) {
    tick();
    ASSERT_TRUE(game.boxOpen());
    clickBall1();
    game.pointerPress({pimbolo::MouseButton::Left, kOnBall1, now += 1000});
    game.buttonClicked(Focus::Button1);
    game.buttonClicked(Focus::Button2);
    EXPECT_FALSE(game.key({Key::Return}));  // the box's own
    frontEnd.timer.elapsed();  // a tick the platform had on its way as the timer stopped
    game.boxClosed();
    // A press made on the box stays the box's: its release in the window afterwards is no click.
    game.pointerRelease({pimbolo::MouseButton::Left, kOnBall1, now += 10});
    EXPECT_EQ(frontEnd.boxes.size(), 1U);
    EXPECT_EQ(game.rules().ClickCount(), pimbolo::kIdleBallLimit + 1);
    EXPECT_FALSE(frontEnd.closed);
    EXPECT_TRUE(frontEnd.clicked.empty());
    EXPECT_FALSE(game.boxOpen());
    EXPECT_FALSE(frontEnd.timer.running());
}

// The tick waits in its box: its count is written only once the player has closed the box, and
// the focus is back before the tick goes on.
TEST_F(BoxFixture, TheTickGoesOnOnlyOnceTheBoxIsClosed) {
    EXPECT_TRUE(game.key({Key::Tab}));
    ASSERT_EQ(frontEnd.focus, Focus::Button2);
    frontEnd.labels.clear();
    tick();
    EXPECT_TRUE(frontEnd.labels.empty()) << "the count came while the box was open";
    EXPECT_EQ(frontEnd.focus, Focus::Form);
    game.boxClosed();
    EXPECT_EQ(frontEnd.focus, Focus::Button2) << "End had the focus before the box";
    EXPECT_EQ(frontEnd.labels,
              (std::vector<std::pair<Label, std::string>>{{Label::Label1, pimbolo::countText(pimbolo::kIdleBallLimit + 1)}}));
    game.boxClosed();  // a second close, with no box open, changes nothing
    EXPECT_EQ(frontEnd.labels.size(), 1U);
    EXPECT_EQ(frontEnd.boxes.size(), 1U);
}

// A ball that has fallen by the tick that warns: the verdict opens only once the warning has been
// closed, and the count comes once the verdict has been.
TEST_F(GameFixture, TheWarningAndTheVerdictComeOneAfterTheOther) {
    game.buttonClicked(Focus::Button1);
    clickBall1();
    clickBall1();  // ball 1 goes down
    for (int i = 0; i < 3; ++i) tick();
    ASSERT_GT(game.ballTop(1), pimbolo::kFallLimit);
    for (int i = 0; i < 20; ++i) clickBall1();  // 22 clicks on ball 1 alone: still down
    frontEnd.labels.clear();
    tick();
    ASSERT_EQ(frontEnd.boxes.size(), 1U);
    EXPECT_EQ(frontEnd.boxes[0].text, pimbolo::kIdleBallWarning);
    game.boxClosed();
    ASSERT_EQ(frontEnd.boxes.size(), 2U);
    EXPECT_EQ(frontEnd.boxes[1].kind, BoxKind::Message);
    EXPECT_EQ(frontEnd.boxes[1].text, pimbolo::verdictFor(22));
    EXPECT_TRUE(game.boxOpen());
    EXPECT_TRUE(frontEnd.labels.empty());
    game.boxClosed();
    EXPECT_FALSE(game.boxOpen());
    EXPECT_EQ(frontEnd.labels, (std::vector<std::pair<Label, std::string>>{{Label::Label1, pimbolo::countText(22)}}));
    EXPECT_TRUE(frontEnd.start);
    EXPECT_FALSE(frontEnd.timer.running());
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
    pimbolo::Game game{frontEnd, frontEnd.timer};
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
