// rules_test.cpp: whole games played through the headless window, tick by tick, for every rule
// whose edge a slip in the code would move.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pimbolo/dispatch.h"
#include "pimbolo/form1_layout.h"
#include "headless_window.h"
#include "pimbolo/tform1.h"
#include "pimbolo/texts.h"

namespace {

using namespace pimbolo;

// What Label1 shows until the first tick writes a count.
const std::string_view kCountCaption = layout::partFor(layout::Role::CountLabel).caption;

// A ball's step as Start gives it: 7, 6 or 5 pixels a tick.
constexpr int stepOf(int ball) { return kStartSteps[static_cast<std::size_t>(ball - 1)]; }
// A game played on a window of its own, with its ticks running the rules.
struct Played {
    Played() {
        window.onTick([this] { closeEveryBox(window, form, &TForm1::Timer1Timer); });
        form.FormCreate();
    }
    HeadlessWindow window;
    TForm1 form{window};
};

class Game : public testing::Test {
protected:
    Game() {
        window.onTick([this] { closeEveryBox(window, form, &TForm1::Timer1Timer); });
        // The rules promise the timer is off before any box opens, so no tick arrives under it.
        window.whileMessageOpen([this] { EXPECT_FALSE(window.timer1Enabled()); });
        form.FormCreate();
    }

    void click(int ball, int times = 1) {
        for (int i = 0; i < times; ++i) form.ImageClick(ball);
    }
    void launchAll() {
        for (int ball = 1; ball <= kBallCount; ++ball) click(ball);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(window.tick()) << "timer stopped before tick " << i + 1;
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : window.messages()) texts.push_back(m.text);
        return texts;
    }

    HeadlessWindow window;
    TForm1 form{window};
};

TEST_F(Game, IdleBeforeTheFirstStartShowsInstructionsAndHoldsNothing) {
    EXPECT_EQ(window.label2Text(), kInstructions);
    EXPECT_TRUE(window.label2Visible());
    EXPECT_EQ(window.label1Text(), kCountCaption);
    EXPECT_FALSE(window.timer1Enabled());
    EXPECT_EQ(form.ClickCount(), 0);
    for (int ball = 1; ball <= kBallCount; ++ball) {
        EXPECT_EQ(form.BallStep(ball), 0);
        EXPECT_FALSE(form.BallLaunched(ball));
    }
}

// The balls are moved away first, so a Start that forgot to put them back shows.
TEST_F(Game, StartPutsEveryBallInPlay) {
    for (int ball = 1; ball <= kBallCount; ++ball) window.setBallTop(ball, 100 + ball);
    form.Button1Click();
    EXPECT_FALSE(window.label2Visible());
    EXPECT_TRUE(window.timer1Enabled());
    EXPECT_EQ(window.timer1Interval(), kPeriodAtStart);
    EXPECT_FALSE(window.button1Enabled());
    EXPECT_TRUE(window.button2Enabled());
    for (int ball = 1; ball <= kBallCount; ++ball) {
        EXPECT_EQ(window.ballTop(ball), kStartTop);
        EXPECT_EQ(form.BallStep(ball), stepOf(ball));
    }
}

// Before the first Start the steps are zero, so clicks count but leave them zero.
TEST_F(Game, ClicksWhileIdleCountButMoveNothing) {
    click(3, 2);
    EXPECT_EQ(form.ClickCount(), 2);
    EXPECT_TRUE(form.BallLaunched(3));
    EXPECT_EQ(form.BallStep(3), 0);
    EXPECT_EQ(window.advance(1000), 0);
    EXPECT_EQ(window.ballTop(3), kStartTop);
    EXPECT_EQ(window.label1Text(), kCountCaption);
}

TEST_F(Game, UnclickedBallsNeverMove) {
    form.Button1Click();
    click(1);
    ticks(5);
    EXPECT_EQ(window.ballTop(1), kStartTop - 5 * stepOf(1));
    for (int ball = 2; ball <= kBallCount; ++ball) EXPECT_EQ(window.ballTop(ball), kStartTop);
}

// A top of exactly the fall limit is still in play; one more ends the game in the next tick, and
// nothing moves in it.
struct FallCase {
    const char* name;
    int top;
    bool ends;
};

void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }

class FallLimit : public testing::TestWithParam<FallCase> {};

TEST_P(FallLimit, EndsTheGameOnlyPastIt) {
    const FallCase& c = GetParam();
    Played game;
    game.form.Button1Click();
    game.form.ImageClick(2);  // ball 2 rises: it must not move in the tick that ends the game
    game.window.setBallTop(5, c.top);
    ASSERT_TRUE(game.window.tick());
    EXPECT_EQ(!game.window.timer1Enabled(), c.ends);
    EXPECT_EQ(game.window.messages().size(), c.ends ? 1U : 0U);
    EXPECT_EQ(game.window.ballTop(2), c.ends ? kStartTop : kStartTop - stepOf(2));
    EXPECT_EQ(game.window.button1Enabled(), c.ends);
    EXPECT_EQ(game.window.label1Text(), countText(1));
}

INSTANTIATE_TEST_SUITE_P(Edges, FallLimit,
                         testing::Values(FallCase{"atTheLimitStillInPlay", kFallLimit, false},
                                         FallCase{"onePastTheLimitEnds", kFallLimit + 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Game, CeilingTurnsABallOnlyOnceItsTopIsNegative) {
    form.Button1Click();
    click(1);  // rising 7 a tick from 280, which reaches the ceiling in 40 ticks
    ticks(kStartTop / stepOf(1));
    EXPECT_EQ(window.ballTop(1), kCeiling);
    ticks(1);
    EXPECT_EQ(window.ballTop(1), kCeiling - stepOf(1));
    ticks(1);
    EXPECT_EQ(window.ballTop(1), kCeiling);
    ticks(1);
    EXPECT_EQ(window.ballTop(1), kCeiling + stepOf(1));
    EXPECT_EQ(form.BallStep(1), stepOf(1));
}

// The ceiling negates every negative-topped ball's step, whatever its sign: a ball clicked above the
// edge is sent up again and then bounces between two negative tops until clicked once more.
TEST_F(Game, BallClickedAboveTheEdgeBouncesBetweenTwoNegativeTops) {
    form.Button1Click();
    click(1);
    ticks(kStartTop / stepOf(1) + 1);
    ASSERT_EQ(window.ballTop(1), kCeiling - stepOf(1));
    click(1);
    std::vector<int> tops;
    for (int i = 0; i < 4; ++i) {
        ticks(1);
        tops.push_back(window.ballTop(1));
    }
    const int above = kCeiling - stepOf(1), further = above - stepOf(1);
    EXPECT_EQ(tops, (std::vector<int>{further, above, further, above}));
}

TEST_F(Game, TwoClicksBetweenTicksKeepTheDirectionAndCountTwo) {
    form.Button1Click();
    click(4);
    ticks(1);
    click(4, 2);
    ticks(1);
    EXPECT_EQ(window.ballTop(4), kStartTop - 2 * stepOf(4));
    EXPECT_EQ(form.ClickCount(), 3);
}

// Clicks go to balls 1 to 8 only, so ball 9 stays idle.
struct IdleCase {
    const char* name;
    int clicks;
    bool warned;
};

void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class IdleBallRule : public testing::TestWithParam<IdleCase> {};

TEST_P(IdleBallRule, NeedsMoreClicksThanItsLimit) {
    const IdleCase& c = GetParam();
    Played game;
    game.form.Button1Click();
    for (int i = 0; i < c.clicks; ++i) game.form.ImageClick(1 + i % (kBallCount - 1));
    ASSERT_TRUE(game.window.tick());
    ASSERT_EQ(game.window.messages().size(), c.warned ? 1U : 0U);
    if (c.warned) {
        EXPECT_EQ(game.window.messages()[0].text, kIdleBallWarning);
    }
    EXPECT_EQ(game.window.timer1Enabled(), !c.warned);
    EXPECT_TRUE(game.window.button1Enabled() == c.warned && game.window.button2Enabled());
    EXPECT_EQ(game.window.timer1Interval(), kPeriodFrom20);
}

INSTANTIATE_TEST_SUITE_P(Edges, IdleBallRule,
                         testing::Values(IdleCase{"atTheLimitPlaysOn", kIdleBallLimit, false},
                                         IdleCase{"onePastTheLimitWarns", kIdleBallLimit + 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The warning's tick goes on: the launched balls make their move once the box is dismissed.
TEST_F(Game, LaunchedBallsStillMoveInTheTickThatWarns) {
    form.Button1Click();
    click(1, 11);  // odd: rising
    click(2, 10);  // even: back to falling
    ticks(1);
    ASSERT_EQ(messageTexts(), std::vector<std::string>{std::string(kIdleBallWarning)});
    EXPECT_EQ(window.ballTop(1), kStartTop - stepOf(1));
    EXPECT_EQ(window.ballTop(2), kStartTop + stepOf(2));
    EXPECT_EQ(window.ballTop(3), kStartTop);
    EXPECT_EQ(window.label1Text(), countText(21));
}

TEST_F(Game, IdleBallAndFallInOneTickShowWarningThenVerdict) {
    form.Button1Click();
    click(1, 21);
    window.setBallTop(6, kFallLimit + 5);
    ticks(1);
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{std::string(kIdleBallWarning), std::string(verdictFor(21))}));
    EXPECT_EQ(form.ResultText(), verdictFor(21));
    EXPECT_EQ(window.ballTop(1), kStartTop);
}

// 80 ms from the first tick that sees 20 clicks, 60 ms from 40; only Start goes back to 100 ms.
TEST_F(Game, PeriodSpeedsUpAtTwentyAndFortyClicksAndStartResetsIt) {
    form.Button1Click();
    launchAll();
    click(1, 10);  // 19 clicks; ball 1 ends up rising
    ticks(1);
    EXPECT_EQ(window.timer1Interval(), kPeriodAtStart);
    click(2);
    EXPECT_EQ(window.timer1Interval(), kPeriodAtStart) << "a click alone must not change the period";
    ticks(1);
    EXPECT_EQ(window.timer1Interval(), kPeriodFrom20);
    click(3, 20);
    ticks(1);
    EXPECT_EQ(window.timer1Interval(), kPeriodFrom40);
    window.setBallTop(9, 400);
    ticks(1);
    ASSERT_FALSE(window.timer1Enabled());
    EXPECT_EQ(window.timer1Interval(), kPeriodFrom40);
    form.Button1Click();
    EXPECT_EQ(window.timer1Interval(), kPeriodAtStart);
}

TEST_F(Game, Label1KeepsTheLastCountAfterStartUntilTheFirstTick) {
    form.Button1Click();
    click(1, 3);
    window.setBallTop(1, kFallLimit + 1);
    ticks(1);
    ASSERT_EQ(window.label1Text(), countText(3));
    form.Button1Click();
    EXPECT_EQ(window.label1Text(), countText(3));
    EXPECT_EQ(form.ClickCount(), 0);
    ticks(1);
    EXPECT_EQ(window.label1Text(), countText(0));
}

// After a verdict nothing moves, but clicks still flip steps and count until the next Start clears them.
TEST_F(Game, ClicksWhileStoppedCountFlipAndWaitForTheNextTick) {
    form.Button1Click();
    window.setBallTop(1, kFallLimit + 1);
    ticks(1);
    ASSERT_FALSE(window.timer1Enabled());
    click(3, 3);
    EXPECT_EQ(form.ClickCount(), 3);
    EXPECT_EQ(form.BallStep(3), -stepOf(3));
    EXPECT_TRUE(form.BallLaunched(3));
    EXPECT_EQ(window.advance(1000), 0);
    EXPECT_EQ(window.ballTop(3), kStartTop);
    EXPECT_EQ(window.label1Text(), countText(0));
    form.Button1Click();
    EXPECT_EQ(form.ClickCount(), 0);
    EXPECT_FALSE(form.BallLaunched(3));
    EXPECT_EQ(form.BallStep(3), stepOf(3));
}

// Every ball clicked once rises to the ceiling, comes back and falls: nine clicks, second verdict.
TEST_F(Game, WholeGameEndsByAFallWithTheVerdictForItsCount) {
    form.Button1Click();
    launchAll();
    int played = 0;
    while (window.timer1Enabled() && played < 1000) {
        window.advance(window.timer1Interval());
        ++played;
    }
    ASSERT_EQ(messageTexts(), std::vector<std::string>{std::string(verdictFor(9))});
    EXPECT_EQ(form.ResultText(), verdictFor(9));
    EXPECT_EQ(window.label1Text(), countText(9));
    EXPECT_TRUE(window.button1Enabled());
    EXPECT_TRUE(window.button2Enabled());
    // The step-7 balls end it: 40 ticks up to 0, one above, one back to 0, 43 down to 301, and the
    // 86th tick sees the fall.
    EXPECT_EQ(played, 86);
}

TEST_F(Game, ResultTextSurvivesAStopByTheIdleBallRule) {
    form.Button1Click();
    window.setBallTop(1, kFallLimit + 1);
    ticks(1);
    form.Button1Click();
    click(1, 21);
    ticks(1);
    EXPECT_EQ(form.ResultText(), verdictFor(0));
}

TEST(ClickCount, WrapsToTheMinimumPastTheMaximum) {
    EXPECT_EQ(nextClickCount(INT32_MAX), INT32_MIN);
    EXPECT_EQ(nextClickCount(-1), 0);
    EXPECT_EQ(nextClickCount(41), 42);
}

void launchEveryBall(TForm1& f) {
    for (int ball = 1; ball <= kBallCount; ++ball) f.ImageClick(ball);
}

// A window that logs every change the rules make, to check the order of each handler's steps.
class RecordingWindow final : public GameWindow {
public:
    int ballTop(int ball) const override { return inner.ballTop(ball); }
    void setBallTop(int ball, int top) override {
        log.push_back("top" + std::to_string(ball) + "=" + std::to_string(top));
        inner.setBallTop(ball, top);
    }
    void setButton1Enabled(bool on) override { log.push_back(on ? "button1 on" : "button1 off"); }
    void enableButton2() override { log.push_back("button2 on"); }
    bool setTimer1Enabled(bool on) override {
        log.push_back(on ? "timer on" : "timer off");
        return true;
    }
    bool setTimer1Interval(int ms) override {
        log.push_back("interval " + std::to_string(ms));
        return true;
    }
    bool timer1Enabled() const override { return inner.timer1Enabled(); }
    void setLabel1Text(std::string_view text) override { log.push_back("label1 " + std::string(text)); }
    void setLabel2Text(std::string_view) override { log.push_back("label2 text"); }
    void hideLabel2() override { log.push_back("label2 hidden"); }
    void showMessage(std::string_view text, Then then) override {
        log.push_back("box " + std::string(text));
        then_ = then;
    }
    Then takeThen() { return std::exchange(then_, nullptr); }
    Then then_ = nullptr;

    HeadlessWindow inner;
    std::vector<std::string> log;
};

TEST(HandlerOrder, StartHidesEnablesSetsPeriodDisablesThenPlacesBalls) {
    RecordingWindow w;
    TForm1 f{w};
    f.Button1Click();
    std::vector<std::string> expected{"label2 hidden", "timer on", "interval " + std::to_string(kPeriodAtStart),
                                      "button1 off"};
    for (int ball = 1; ball <= kBallCount; ++ball) {
        expected.push_back("top" + std::to_string(ball) + "=" + std::to_string(kStartTop));
    }
    EXPECT_EQ(w.log, expected);
}

TEST(HandlerOrder, EndingTickStopsThenShowsThenCountsThenSpeeds) {
    RecordingWindow w;
    TForm1 f{w};
    f.Button1Click();
    for (int i = 0; i < 25; ++i) f.ImageClick(1);
    w.inner.setBallTop(2, kFallLimit + 1);
    w.log.clear();
    closeEveryBox(w, f, &TForm1::Timer1Timer);
    EXPECT_EQ(w.log, (std::vector<std::string>{"button1 on", "button2 on", "timer off",
                                               "box " + std::string(kIdleBallWarning), "button1 on",
                                               "button2 on", "timer off", "box " + std::string(verdictFor(25)),
                                               "label1 " + countText(25), "interval " + std::to_string(kPeriodFrom20)}));
}

TEST(HandlerOrder, FormCreateWritesTheInstructions) {
    RecordingWindow w;
    TForm1 f{w};
    f.FormCreate();
    EXPECT_EQ(w.log, std::vector<std::string>{"label2 text"});
}

// A system with no timer to give refuses it at Start or at a speed change. The error ends that
// handler where it stands, and the game stops with both buttons enabled so the player can start
// again, instead of a game with no ticks and Start disabled for good.
struct RefusalCase {
    const char* name;
    int clicksBefore;        // clicks on ball 1 before the tick that changes the period (-1: refused at Start)
    bool startRanPastTimer;  // Start's steps after enabling the timer ran
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class TimerRefused : public testing::TestWithParam<RefusalCase> {};

TEST_P(TimerRefused, StopsTheGameAndReportsTheSystemsText) {
    const RefusalCase& c = GetParam();
    HeadlessWindow w;
    TForm1 f{w};
    w.onTick([&w, &f] { closeEveryBox(w, f, &TForm1::Timer1Timer); });
    f.FormCreate();
    w.setBallTop(3, 150);
    std::optional<std::string> error;
    if (c.clicksBefore < 0) {
        w.refuseTimers(true);
        error = runHandler(w, [&f] { f.Button1Click(); });
    } else {
        ASSERT_FALSE(runHandler(w, [&f] { f.Button1Click(); }));
        launchEveryBall(f);
        for (int i = 9; i < c.clicksBefore; i += 2) {
            f.ImageClick(1);
            f.ImageClick(1);
        }
        w.refuseTimers(true);
        error = runHandler(w, [&w, &f] { closeEveryBox(w, f, &TForm1::Timer1Timer); });
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, kTimerRefused);
    EXPECT_FALSE(w.timer1Enabled());
    EXPECT_TRUE(w.button1Enabled()) << "Start must be usable again";
    EXPECT_TRUE(w.button2Enabled());
    EXPECT_EQ(w.ballTop(3) != 150, c.startRanPastTimer) << "the rest of Start must not run after the error";
    // A refused speed-up comes after the tick has written its count.
    EXPECT_EQ(w.label1Text(), c.clicksBefore < 0 ? std::string(kCountCaption) : countText(c.clicksBefore));
    EXPECT_EQ(w.advance(1000), 0) << "no tick may come from a refused timer";
    w.refuseTimers(false);
    EXPECT_FALSE(runHandler(w, [&f] { f.Button1Click(); })) << "the next Start plays";
    EXPECT_TRUE(w.timer1Enabled());
    EXPECT_EQ(w.timer1Interval(), kPeriodAtStart);
}

INSTANTIATE_TEST_SUITE_P(Table, TimerRefused,
                         testing::Values(RefusalCase{"atStart", -1, false},
                                         RefusalCase{"atTheSpeedUpTo80", 21, true},
                                         RefusalCase{"atTheSpeedUpTo60", 41, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StopAfterError, AnErrorWhileTheTimerRunsLeavesTheGameRunning) {
    HeadlessWindow w;
    TForm1 f{w};
    f.Button1Click();
    stopAfterError(w);
    EXPECT_TRUE(w.timer1Enabled());
    EXPECT_FALSE(w.button1Enabled()) << "a running game keeps Start disabled";
}

// Each picture's own handler flips its own ball.
TEST(ImageClickHandlers, EachBallHasItsOwn) {
    HeadlessWindow w;
    TForm1 f{w};
    f.Button1Click();
    for (int ball = 1; ball <= kBallCount; ++ball) {
        (f.*TForm1::imageClickHandler(ball))();
        EXPECT_TRUE(f.BallLaunched(ball)) << "ball " << ball;
        EXPECT_LT(f.BallStep(ball), 0) << "ball " << ball;
        EXPECT_EQ(f.ClickCount(), ball);
    }
}

}  // namespace
