// mouse_test.cpp: the real mouse on the balls of the real program: what reaches the click rule,
// step by step, and to the pixel at a ball's edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "pimbolo/game_window.h"
#include "pimbolo/texts.h"
#include "test_names.h"

namespace driver {
namespace {

// Whether the real mouse's steps so far launched the ball, told without waiting for a time to pass:
// a real click on ball 9 follows them in the same queue, so by the tick that moves ball 9 they have
// all been handled, and a ball they launched has moved in that tick too.
bool launchedBeforeTheNextClick(const Game& g, int ball) {
    const int rest = lay::partFor(Role::Ball, ball).place.top;
    const int lastRest = lay::partFor(Role::Ball, pimbolo::kBallCount).place.top;
    mouseClick(g, centreOf(pimbolo::kBallCount));
    EXPECT_TRUE(waitFor([&] { return g.top(pimbolo::kBallCount) < lastRest; })) << "a real click launches ball 9";
    return g.top(ball) < rest;
}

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

// ---- the real mouse, step by step, on a ball that is still at rest: a press counts on the ball it
// started on, and only with its release on that ball wherever the pointer went meanwhile (the ball
// keeps the mouse). Off the balls there are two points, far enough apart to make no double-click.

constexpr DWORD kDown = MOUSEEVENTF_LEFTDOWN, kUp = MOUSEEVENTF_LEFTUP;
constexpr DWORD kTakeTheMouse = ~DWORD{0};  // the system takes the mouse from the window (WM_CANCELMODE)

struct Step {
    int ball;  // 0 and -1: off every ball
    DWORD button;  // 0: a move
};

struct StepRow {
    const char* name;
    std::vector<Step> steps;
    bool launches;
};

const StepRow kStepRows[] = {
    {"press off a ball and release on it", {{0, kDown}, {4, kUp}}, false},
    {"press on a ball, leave it and release", {{4, kDown}, {0, kUp}}, false},
    {"press on a ball, leave and release; then press off it and release on it",
     {{4, kDown}, {0, kUp}, {-1, kDown}, {4, kUp}},
     false},
    {"press on a ball, leave it, come back and release", {{4, kDown}, {0, 0}, {4, kUp}}, true},
    {"press on a ball, the system takes the mouse, release on it", {{4, kDown}, {4, kTakeTheMouse}, {4, kUp}}, false},
};

class MouseSteps : public testing::TestWithParam<StepRow> {};

TEST_P(MouseSteps, OnABallAtRest) {
    const StepRow& row = GetParam();
    const lay::Rect& first = lay::partFor(Role::Ball, 1).place;
    const POINT off{first.left / 2, first.top + first.height / 2};
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    for (const Step& step : row.steps) {
        const POINT at = step.ball == 0 ? off : step.ball < 0 ? POINT{off.x, off.y - 40} : centreOf(step.ball);
        if (step.button == kTakeTheMouse) {
            ASSERT_TRUE(waitFor([&] { return g.capture() == g.form; })) << "a press on a ball gives the window the mouse";
            PostMessageW(g.form, WM_CANCELMODE, 0, 0);
            ASSERT_TRUE(waitFor([&] { return g.capture() == nullptr; }))
                << "WM_CANCELMODE takes the mouse from the window";
        } else if (step.button == 0) {
            sendMouse(onScreen(g, at), {});
        } else {
            sendMouse(onScreen(g, at), {step.button});
        }
    }
    EXPECT_EQ(launchedBeforeTheNextClick(g, 4), row.launches) << row.name << ": ball 4 at " << g.top(4);
}

INSTANTIATE_TEST_SUITE_P(Rows, MouseSteps, testing::ValuesIn(kStepRows),
                         [](const testing::TestParamInfo<StepRow>& info) { return testName(info.param.name); });

// ---- a ball's hit rectangle is its picture's, to the pixel: its first and last columns and rows
// take the click, the pixels beside them do not.

struct EdgeRow {
    const char* name;
    POINT at;
    bool launches;
};

std::vector<EdgeRow> edgeRows() {
    const lay::Rect& place = lay::partFor(Role::Ball, 2).place;
    const int middleX = place.left + place.width / 2, middleY = place.top + place.height / 2;
    return {
        {"the ball's last column", {place.left + place.width - 1, middleY}, true},
        {"the column right of the ball", {place.left + place.width, middleY}, false},
        {"the ball's first column", {place.left, middleY}, true},
        {"the column left of the ball", {place.left - 1, middleY}, false},
        {"the ball's top row", {middleX, place.top}, true},
        {"the row above the ball", {middleX, place.top - 1}, false},
        {"the ball's bottom row", {middleX, place.top + place.height - 1}, true},
    };
}

class BallEdges : public testing::TestWithParam<EdgeRow> {};

TEST_P(BallEdges, TakeTheClickThePixelsBesideThemDoNot) {
    const EdgeRow& row = GetParam();
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    mouseClick(g, row.at);
    EXPECT_EQ(launchedBeforeTheNextClick(g, 2), row.launches) << row.name << " (" << row.at.x << "," << row.at.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Rows, BallEdges, testing::ValuesIn(edgeRows()),
                         [](const testing::TestParamInfo<EdgeRow>& info) { return testName(info.param.name); });

}  // namespace
}  // namespace driver
