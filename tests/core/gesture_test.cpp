// gesture_test.cpp: what counts as a click on a ball, for every front end that feeds the gesture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pimbolo/click_gesture.h"

namespace {

using pimbolo::ClickGesture;
using pimbolo::MouseButton;
using pimbolo::PointF;
using pimbolo::RectF;

// The ball where it is at release; a ball at 8,280 that has since risen 20 pixels.
constexpr RectF kBall{8, 280, 32, 32};
// Covers y from 260 up to 292, so a pointer at y 305 is on kBall, which reaches down to 312, but
// below this one.
constexpr RectF kRisen{8, 260, 32, 32};
// Lies in both rectangles, which is why the step with the moved ball needs a point of its own.
constexpr PointF kInside{20, 290};

// Each step stands for one call on the gesture in play(); a new step needs a case there as well,
// or it silently does nothing.
enum class Step {
    Press,
    RightPress,
    MiddlePress,
    DoublePress,
    Release,
    RightRelease,
    ReleaseOutside,
    ReleaseAfterTheBallMoved,
    CaptureLost
};

// The steps run in order on one gesture, and clicks is the total over all their releases, not the
// result of the last one.
struct GestureCase {
    const char* name;
    std::vector<Step> steps;
    int clicks;
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

// The gesture is new for each row, so no press leaks from one row into the next, while within a
// row it carries over from step to step. Only releases can add to the count.
int play(const std::vector<Step>& steps) {
    ClickGesture gesture;
    int clicks = 0;
    for (const Step step : steps) {
        switch (step) {
        case Step::Press: gesture.press(MouseButton::Left); break;
        case Step::RightPress: gesture.press(MouseButton::Right); break;
        case Step::MiddlePress: gesture.press(MouseButton::Middle); break;
        // The second press of a quick double-click arrives by its own call, and the release after
        // it must add nothing.
        case Step::DoublePress: gesture.doubleClickPress(MouseButton::Left); break;
        case Step::Release: clicks += gesture.release(MouseButton::Left, kInside, kBall); break;
        case Step::RightRelease: clicks += gesture.release(MouseButton::Right, kInside, kBall); break;
        // Same height as kInside but at x 60, past the ball's right edge at 40, so only the
        // horizontal test can reject it.
        case Step::ReleaseOutside: clicks += gesture.release(MouseButton::Left, {60, 290}, kBall); break;
        // The pointer stayed put while the ball moved up from under it.
        case Step::ReleaseAfterTheBallMoved: clicks += gesture.release(MouseButton::Left, {20, 305}, kRisen); break;
        // Adds no click itself; its effect shows in the next release, which must find no press to
        // complete.
        case Step::CaptureLost: gesture.captureLost(); break;
        }
    }
    return clicks;
}

class Gesture : public testing::TestWithParam<GestureCase> {};

TEST_P(Gesture, CountsTheClicksAPlayerMeans) { EXPECT_EQ(play(GetParam().steps), GetParam().clicks); }

// In quickDoubleClickCountsOnce the first release adds 1 and the second 0. In aPressIsUsedOnlyOnce
// the release outside uses up the press, so the later one on the ball adds 0 too. A right release
// leaves a left press waiting, so the left release after it still counts.
INSTANTIATE_TEST_SUITE_P(
    Table, Gesture,
    testing::Values(
        GestureCase{"pressAndReleaseOnTheBall", {Step::Press, Step::Release}, 1},
        GestureCase{"releaseOutsideIsNoClick", {Step::Press, Step::ReleaseOutside}, 0},
        GestureCase{"ballThatMovedAwayFromThePointerIsNoClick", {Step::Press, Step::ReleaseAfterTheBallMoved}, 0},
        GestureCase{"releaseWithoutAPressIsNoClick", {Step::Release}, 0},
        GestureCase{"quickDoubleClickCountsOnce", {Step::Press, Step::Release, Step::DoublePress, Step::Release}, 1},
        GestureCase{"twoSeparateClicksCountTwice", {Step::Press, Step::Release, Step::Press, Step::Release}, 2},
        GestureCase{"rightButtonDoesNothing", {Step::RightPress, Step::RightRelease}, 0},
        GestureCase{"rightReleaseDoesNotEndALeftPress", {Step::Press, Step::RightRelease, Step::Release}, 1},
        GestureCase{"middlePressIsNoPress", {Step::MiddlePress, Step::Release}, 0},
        GestureCase{"lostCaptureEndsThePress", {Step::Press, Step::CaptureLost, Step::Release}, 0},
        GestureCase{"aPressIsUsedOnlyOnce", {Step::Press, Step::ReleaseOutside, Step::Release}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A release point and whether it must count as a click on kBall.
struct EdgeCase {
    const char* name;
    PointF at;
    bool inside;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class BallEdges : public testing::TestWithParam<EdgeCase> {};

// The picture's rectangle counts to the device pixel: at scale 2 the last drawn device column of a
// ball at 8..40 is 39.5..40, and the one just left of it is 7.5..8.
TEST_P(BallEdges, HitExactlyWhereTheBallIsDrawn) {
    // The press takes no position, so the release point alone decides the result.
    ClickGesture gesture;
    gesture.press(MouseButton::Left);
    EXPECT_EQ(gesture.release(MouseButton::Left, GetParam().at, kBall), GetParam().inside);
}

// Left and top edges belong to the ball, right and bottom do not: x runs from 8 up to but not
// including 8 + 32 = 40, y from 280 up to 312. The half-unit points fail if positions are rounded
// to whole units first: 39.5 would become 40 and miss, 7.5 would become 8 and hit.
INSTANTIATE_TEST_SUITE_P(Edges, BallEdges,
                         testing::Values(EdgeCase{"topLeftCorner", {8, 280}, true},
                                         EdgeCase{"lastDeviceColumnAtScale2", {39.5, 290}, true},
                                         EdgeCase{"lastDeviceRowAtScale2", {20, 311.5}, true},
                                         EdgeCase{"rightEdgeIsOutside", {40, 290}, false},
                                         EdgeCase{"bottomEdgeIsOutside", {20, 312}, false},
                                         EdgeCase{"deviceColumnLeftOfTheBallAtScale2", {7.5, 290}, false},
                                         EdgeCase{"deviceRowAboveTheBallAtScale2", {20, 279.5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
