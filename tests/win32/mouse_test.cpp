// mouse_test.cpp: the real mouse on the balls of the real program: what reaches the click rule,
// step by step, and to the pixel at a ball's edges.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "cases.h"
#include "driver.h"
#include "pimbolo/game_window.h"
#include "pimbolo/texts.h"
#include "pimbolo/tform1.h"
#include "test_names.h"

// A failed row names itself as the table writes it.
namespace cases {
void PrintTo(const PointerRow& row, std::ostream* os) { *os << row.text << " (line " << row.line << ")"; }
}  // namespace cases

namespace driver {
namespace {

// One check that the real mouse reaches the click rule (the rule's own table is the core's): a
// click on a see-through corner launches the ball, and a quick double-click on another counts once.
TEST(Mouse, ReachesTheClickRule) {
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    const lay::Rect& ball1 = lay::partFor(Role::Ball, 1).place;
    mouseClick(g, {ball1.left + 1, ball1.top + 1});  // the top-left corner of ball 1, which shows the background
    EXPECT_TRUE(waitFor([&] { return g.top(1) < ball1.top - 14; }))
        << "a real click on a see-through corner launches the ball: " << g.top(1);
    sendMouse(onScreen(g, centreOf(2)),
              {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
    EXPECT_TRUE(waitFor([&] { return g.count() == countShown(2); })) << "a real double-click counts once: " << g.count();
}

// Label1 shows each tick's count as it changes, the next one as long as the last: 0 after Start,
// then 1 and 2 after real clicks on balls 1 and 2 at rest.
TEST(Mouse, Label1ShowsEveryNewCountOfTheSameLength) {
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    ASSERT_TRUE(waitFor([&] { return g.count() == countShown(0); })) << "the first tick shows 0";
    for (const int clicks : {1, 2}) {
        mouseClick(g, centreOf(clicks));
        EXPECT_TRUE(waitFor([&] { return g.count() == countShown(clicks); }))
            << "a tick after click " << clicks << " shows it; Label1 shows " << g.count();
    }
}

// ---- the shared pointer table: each row's steps as the real mouse makes them, on a game just
// started, and the clicks the game counted.

POINT pointOf(const cases::Point& p) {
    const cases::Pixel at = cases::pixelOf(p, [](int ball) { return lay::partFor(Role::Ball, ball).place; });
    return {at.x, at.y};
}

DWORD buttonFlag(cases::Button button, bool down) {
    switch (button) {
    case cases::Button::Left: return down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    case cases::Button::Middle: return down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
    case cases::Button::Right: return down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
    case cases::Button::Back:
    case cases::Button::Forward: return down ? MOUSEEVENTF_XDOWN : MOUSEEVENTF_XUP;
    }
    return 0;
}

// The side button the system is to report (WM_XBUTTONDOWN and UP), none for the others.
DWORD buttonData(cases::Button button) {
    return button == cases::Button::Back ? XBUTTON1 : button == cases::Button::Forward ? XBUTTON2 : 0;
}

// How many clicks the row expects on each ball.
std::array<int, pimbolo::kBallCount + 1> clicksPerBall(const cases::PointerRow& row) {
    std::array<int, pimbolo::kBallCount + 1> clicks{};
    for (const int ball : row.clicks) ++clicks[static_cast<std::size_t>(ball)];
    return clicks;
}

// Ticks are seen on a ball the row launches: each tick moves it by its step. A row whose clicks
// launch no ball has nothing on the screen to count its ticks by.
void waitForTicks(const Game& g, const cases::PointerRow& row, int ticks) {
    const auto clicks = clicksPerBall(row);
    int ball = 0;
    for (int b = 1; b <= pimbolo::kBallCount && ball == 0; ++b) ball = clicks[static_cast<std::size_t>(b)] > 0 ? b : 0;
    if (ball == 0) GTEST_SKIP() << "no ball of the row moves, to count its ticks by on the screen";
    const int rest = lay::partFor(Role::Ball, ball).place.top;
    const int step = pimbolo::kStartSteps[static_cast<std::size_t>(ball - 1)];
    ASSERT_TRUE(waitFor([&] { return g.top(ball) != rest; })) << "ball " << ball << " moves";
    const int from = g.top(ball);
    ASSERT_TRUE(waitFor([&] { return std::abs(g.top(ball) - from) >= ticks * step; }))
        << ticks << " ticks move ball " << ball << " from " << from << ", at " << g.top(ball);
}

void play(const Game& g, const cases::PointerRow& row) {
    for (const cases::Step& step : row.steps) {
        if (step.action == cases::Action::Hold) GTEST_SKIP() << "the real program's timer cannot be held";
    }
    unsigned held = 0;  // the buttons down, one bit each
    for (const cases::Step& step : row.steps) {
        const unsigned bit = 1u << static_cast<unsigned>(step.button);
        switch (step.action) {
        case cases::Action::Press:
            sendMouse(onScreen(g, pointOf(step.at)), {buttonFlag(step.button, true)}, buttonData(step.button));
            held |= bit;
            ASSERT_TRUE(waitFor([&] { return g.capture() == g.form; })) << "the window takes the mouse at a press";
            break;
        case cases::Action::Release:
            sendMouse(onScreen(g, pointOf(step.at)), {buttonFlag(step.button, false)}, buttonData(step.button));
            held &= ~bit;
            if (held == 0) {
                ASSERT_TRUE(waitFor([&] { return g.capture() == nullptr; }))
                    << "the window lets the mouse go at the last release";
            }
            break;
        case cases::Action::Move: sendMouse(onScreen(g, pointOf(step.at)), {}); break;
        case cases::Action::Ticks: waitForTicks(g, row, step.ticks); break;
        case cases::Action::Lost:
            ASSERT_TRUE(waitFor([&] { return g.capture() == g.form; })) << "a press gives the window the mouse";
            PostMessageW(g.form, WM_CANCELMODE, 0, 0);
            ASSERT_TRUE(waitFor([&] { return g.capture() == nullptr; }))
                << "WM_CANCELMODE takes the mouse from the window";
            held = 0;
            break;
        case cases::Action::Hold: break;
        }
        if (testing::Test::HasFatalFailure() || testing::Test::IsSkipped()) return;
    }
}

// The clicks the game counted, told without waiting for a time to pass: a real click on ball 9
// follows the row's steps in the same queue, so by the tick that moves ball 9 they have all been
// handled, and in that tick a ball clicked once has risen, one clicked twice has turned back down,
// and one never clicked stands at rest; Label1 counts them all, ball 9's click with them. (Which
// came first is the rules' to tell; their own test reads the same rows.)
void expectClicks(const Game& g, const cases::PointerRow& row) {
    const int lastRest = lay::partFor(Role::Ball, pimbolo::kBallCount).place.top;
    mouseClick(g, centreOf(pimbolo::kBallCount));
    ASSERT_TRUE(waitFor([&] { return g.top(pimbolo::kBallCount) < lastRest; })) << "a real click launches ball 9";
    const auto clicks = clicksPerBall(row);
    for (int ball = 1; ball < pimbolo::kBallCount; ++ball) {
        const int n = clicks[static_cast<std::size_t>(ball)];
        const int rest = lay::partFor(Role::Ball, ball).place.top, top = g.top(ball);
        const bool asClicked = n == 0 ? top == rest : n % 2 == 1 ? top < rest : top > rest;
        EXPECT_TRUE(asClicked) << "ball " << ball << ", clicked " << n << " times, stands at " << top << " (rest "
                               << rest << ")";
    }
    // Label1 shows the count at the end of each tick: by the next tick it shows the one that moved
    // ball 9 first.
    const int ninth = g.top(pimbolo::kBallCount);
    ASSERT_TRUE(waitFor([&] { return g.top(pimbolo::kBallCount) != ninth; })) << "the next tick moves ball 9";
    EXPECT_EQ(g.count(), countShown(static_cast<std::int32_t>(row.clicks.size()) + 1))
        << "the count of the row's clicks and ball 9's";
}

class PointerRows : public testing::TestWithParam<cases::PointerRow> {};

TEST_P(PointerRows, TheClicksTheGameCounts) {
    const cases::PointerRow& row = GetParam();
    SCOPED_TRACE(row.text);
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    play(g, row);
    if (HasFatalFailure() || IsSkipped()) return;
    expectClicks(g, row);
}

INSTANTIATE_TEST_SUITE_P(Table, PointerRows, testing::ValuesIn(cases::readPointer(PIMBOLO_POINTER_TABLE)),
                         [](const testing::TestParamInfo<cases::PointerRow>& info) {
                             return "line" + std::to_string(info.param.line) + "_" + testName(info.param.text);
                         });

}  // namespace
}  // namespace driver
