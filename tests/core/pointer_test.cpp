// pointer_test.cpp: which presses and releases make a click on a ball, for every front end that feeds
// the pointer: buttons, double-clicks inside and outside their time and distance, several pointers,
// lost captures, the parts that cover the balls, and the device pixels a ball covers on a scaled
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cases.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/pointer.h"
#include "pimbolo/texts.h"
#include "pimbolo/tform1.h"
#include "table_platform.h"

namespace cases {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// PointerRow. A failing row is then reported by its line and text in the table instead of as raw
// bytes.
void PrintTo(const PointerRow& row, std::ostream* os) { *os << "pointer.tsv:" << row.line << ": " << row.text; }
}  // namespace cases

namespace {

using pimbolo::MouseButton;
using pimbolo::PointerEvent;
using pimbolo::PointerKind;
using pimbolo::PointF;
namespace lay = pimbolo::layout;

// The named points below are worked out from the layout, so they follow it when a part moves. Some
// cases still use plain numbers such as 39.5 and 48, which hold only while ball 1 spans 8..40 and
// ball 2 starts at 48.
constexpr lay::Rect kBall1 = lay::partFor(lay::Role::Ball, 1).place;
constexpr lay::Rect kFloor = lay::partFor(lay::Role::FloorBar).place;
constexpr lay::Rect kLabel2 = lay::partFor(lay::Role::InstructionsLabel).place;
// With ball 1 at 8,280 this is 20,290, well inside the edges, so a shift of 8 or 9 pixels right or
// down still lands on the ball.
constexpr PointF kOnBall1{kBall1.left + 12.0, kBall1.top + 10.0};
constexpr PointF kOnBall2{lay::partFor(lay::Role::Ball, 2).place.left + 12.0, kBall1.top + 10.0};
constexpr PointF kBeside{kBall1.left + kBall1.width + 2.0, kBall1.top + 10.0};  // between balls 1 and 2

// The first five are passed on to the pointer; BallTo and HideLabel2 change the board behind its
// back, between events.
enum class Do { Press, Release, Move, Cancel, CaptureLost, BallTo, HideLabel2 };

// The helpers below fill this by position, so the order of the fields matters. The defaults let a
// step that needs no point or time be written as just {Do::CaptureLost}.
struct Step {
    Do what;
    PointF at = kOnBall1;
    double timeMs = 0;
    MouseButton button = MouseButton::Left;
    PointerKind kind = PointerKind::Mouse;
    int pointer = 0;
    unsigned held = 0;  // Move: the buttons held now; BallTo: ball 1's new top
};

Step press(double t, PointF at = kOnBall1, MouseButton b = MouseButton::Left) { return {Do::Press, at, t, b}; }
Step release(double t, PointF at = kOnBall1, MouseButton b = MouseButton::Left) { return {Do::Release, at, t, b}; }
// A finger has no button of its own and is sent as the left one. The finger number tells which
// press a release or cancel belongs to.
Step touch(Do what, double t, PointF at, int finger) { return {what, at, t, MouseButton::Left, PointerKind::Touch, finger}; }
Step moveHolding(unsigned held, double t = 0, PointF at = kOnBall1) {
    return {Do::Move, at, t, MouseButton::Left, PointerKind::Mouse, 0, held};
}
// The top travels in the unsigned held field and play() casts it back, so a negative top survives:
// -20 becomes a large unsigned value and comes out as -20 again.
Step ballTo(int top) { return {Do::BallTo, {}, 0, MouseButton::Left, PointerKind::Mouse, 0, static_cast<unsigned>(top)}; }
PointF shifted(PointF p, double dx, double dy) { return {p.x + dx, p.y + dy}; }

struct PointerCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> clicks;  // the balls clicked, in order
};

void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }

// The game's state as the pointer reads it: the balls where the layout puts them until a step moves
// ball 1, and the instructions shown until a step hides them.
struct Board {
    // The pointer is built before this body runs, because members are initialised first. It has to
    // see the tops filled in here, and those that later steps write, through what it was given.
    Board() {
        for (const lay::Part& part : lay::kParts) {
            // Balls are numbered from 1 and tops from 0, so ball 1 is tops[0], the entry that
            // BallTo changes.
            if (part.role == lay::Role::Ball) tops[static_cast<std::size_t>(part.ball - 1)] = part.place.top;
        }
    }
    std::array<int, pimbolo::kBallCount> tops{};
    bool instructionsShown = true;
    // Declared last on purpose: members are built in order of declaration, and the pointer is
    // handed tops and instructionsShown, which must already exist.
    pimbolo::Pointer pointer{{tops, instructionsShown}, pimbolo::kDoubleClickMs};
};

// Each call replays its steps on a new Board, so no press or double-click time carries over from
// one case to the next. The result keeps order and repeats: two clicks on ball 1 give {1, 1}, not
// {1}.
std::vector<int> play(const std::vector<Step>& steps) {
    Board board;
    std::vector<int> clicks;
    for (const Step& s : steps) {
        const PointerEvent event{s.button, s.at, s.timeMs, s.kind, s.pointer};
        // Stays 0, meaning no click, for the steps that cannot finish one; only a release or a
        // move can return a ball.
        int ball = 0;
        switch (s.what) {
        case Do::Press: board.pointer.press(event); break;
        case Do::Release: ball = board.pointer.release(event); break;
        // A move can finish a click too: when the left button was down and s.held no longer has
        // its bit, the move stands for the release.
        case Do::Move: ball = board.pointer.move(event, s.held); break;
        case Do::Cancel: board.pointer.cancel(s.pointer); break;
        case Do::CaptureLost: board.pointer.captureLost(); break;
        case Do::BallTo: board.tops[0] = static_cast<int>(s.held); break;
        case Do::HideLabel2: board.instructionsShown = false; break;
        }
        if (ball != 0) clicks.push_back(ball);
    }
    return clicks;
}

class Clicks : public testing::TestWithParam<PointerCase> {};

TEST_P(Clicks, AreTheOnesAPlayerMeans) { EXPECT_EQ(play(GetParam().steps), GetParam().clicks); }

// The time runs from press to press, not from release to press. In the kLate case the second press
// comes only kDoubleClickMs - 9 after the release at 10, yet two clicks are expected because the
// presses are kDoubleClickMs + 1 apart.
constexpr double kSoon = pimbolo::kDoubleClickMs - 1;
constexpr double kLate = pimbolo::kDoubleClickMs + 1;
constexpr unsigned kLeft = pimbolo::kLeftBit, kRight = pimbolo::kRightBit;

INSTANTIATE_TEST_SUITE_P(
    Table, Clicks,
    testing::Values(
        PointerCase{"ballThatMovedButStillUnderThePointerIsAClick", {press(0), ballTo(kBall1.top - 2), release(10)}, {1}},
        PointerCase{"releaseWithoutAPressIsNoClick", {release(10)}, {}},
        PointerCase{"aPressIsUsedOnlyOnce", {press(0), release(10, kBeside), release(20)}, {}},
        PointerCase{"aRepeatedPressIsOnePress", {press(0), press(5), release(10), release(20)}, {1}},
        PointerCase{"quickDoubleClickCountsOnce", {press(0), release(10), press(kSoon), release(kSoon + 10)}, {1}},
        PointerCase{"secondPressAfterTheDoubleClickTimeIsAClick",
                    {press(0), release(10), press(kLate), release(kLate + 10)}, {1, 1}},
        PointerCase{"thirdPressOfATripleClickIsAPlainPress",
                    {press(0), release(10), press(100), release(110), press(200), release(210)}, {1, 1}},
        PointerCase{"mouseDoubleClickWithinTwoPixels",
                    {press(0), release(10), press(100, shifted(kOnBall1, 2, -2)), release(110)}, {1}},
        PointerCase{"mouseMovedThreePixelsIsTwoClicks",
                    {press(0), release(10), press(100, shifted(kOnBall1, 3, 0)), release(110)}, {1, 1}},
        PointerCase{"fingerDoubleTapWithinEightPixels",
                    {touch(Do::Press, 0, kOnBall1, 7), touch(Do::Release, 10, kOnBall1, 7),
                     touch(Do::Press, 100, shifted(kOnBall1, 8, 8), 8), touch(Do::Release, 110, shifted(kOnBall1, 8, 8), 8)},
                    {1}},
        PointerCase{"fingerMovedNinePixelsIsTwoTaps",
                    {touch(Do::Press, 0, kOnBall1, 7), touch(Do::Release, 10, kOnBall1, 7),
                     touch(Do::Press, 100, shifted(kOnBall1, 0, 9), 8), touch(Do::Release, 110, shifted(kOnBall1, 0, 9), 8)},
                    {1, 1}},
        PointerCase{"quickPressesOnTwoBallsAreTwoClicks",
                    {press(0), release(10), press(100, kOnBall2), release(110, kOnBall2)}, {1, 2}},
        // Balls 1 and 2 stand 8 pixels apart, as far as a finger's double tap may stray.
        PointerCase{"aQuickTapOnTheNextBallIsATapOfItsOwn",
                    {touch(Do::Press, 0, {39.5, kOnBall1.y}, 7), touch(Do::Release, 10, {39.5, kOnBall1.y}, 7),
                     touch(Do::Press, 100, {48, kOnBall1.y}, 8), touch(Do::Release, 110, {48, kOnBall1.y}, 8)},
                    {1, 2}},
        PointerCase{"aPressJustBesideThenOnTheBallIsAClick",
                    {press(0, {kBall1.left - 0.5, kOnBall1.y}), release(10, {kBall1.left - 0.5, kOnBall1.y}),
                     press(100, {kBall1.left + 0.5, kOnBall1.y}), release(110, {kBall1.left + 0.5, kOnBall1.y})},
                    {1}},
        PointerCase{"aPressBesideBreaksADoubleClick",
                    {press(0), release(10), press(50, kBeside), release(60, kBeside), press(100), release(110)}, {1, 1}},
        PointerCase{"anEarlierClockIsNoDoubleClick", {press(1000), release(1010), press(900), release(910)}, {1, 1}},
        // The back and forward buttons are no buttons of the window's: they leave a double-click whole.
        PointerCase{"aBackPressBetweenLeavesADoubleClick",
                    {press(0), release(10), press(20, kOnBall1, MouseButton::Back), release(30, kOnBall1, MouseButton::Back),
                     press(100), release(110)},
                    {1}},
        PointerCase{"aForwardPressBetweenLeavesADoubleClick",
                    {press(0), release(10), press(20, kOnBall1, MouseButton::Forward),
                     release(30, kOnBall1, MouseButton::Forward), press(100), release(110)},
                    {1}},
        PointerCase{"middlePressIsNoLeftPress", {press(0, kOnBall1, MouseButton::Middle), release(10)}, {}},
        PointerCase{"rightButtonDuringALeftPressLeavesIt",
                    {press(0), press(5, kOnBall1, MouseButton::Right), release(8, kOnBall1, MouseButton::Right), release(10)},
                    {1}},
        PointerCase{"lostCaptureEndsADoubleClick", {press(0), release(10), {Do::CaptureLost}, press(100), release(110)}, {1, 1}},
        PointerCase{"aNewPressAfterALostCaptureWorks", {press(0), {Do::CaptureLost}, press(100), release(110)}, {1}},
        PointerCase{"aCancelledTouchIsNoTap",
                    {touch(Do::Press, 0, kOnBall1, 7), touch(Do::Cancel, 5, kOnBall1, 7), touch(Do::Release, 10, kOnBall1, 7)},
                    {}},
        PointerCase{"aCancelEndsOnlyItsOwnFinger",
                    {touch(Do::Press, 0, kOnBall1, 7), touch(Do::Press, 1, kOnBall2, 8), touch(Do::Cancel, 5, kOnBall1, 7),
                     touch(Do::Release, 10, kOnBall2, 8)},
                    {2}},
        PointerCase{"twoFingersOnTwoBalls",
                    {touch(Do::Press, 0, kOnBall1, 7), touch(Do::Press, 1, kOnBall2, 8), touch(Do::Release, 10, kOnBall1, 7),
                     touch(Do::Release, 11, kOnBall2, 8)},
                    {1, 2}},
        // Ten fingers down, as many as the game tells apart: the mouse passing over the window, and
        // a release of a pointer that holds nothing, leave the last finger's press alone.
        PointerCase{"aPassingMouseLeavesTheTenthFingersPress",
                    [] {
                        std::vector<Step> steps;
                        for (int finger = 1; finger <= 9; ++finger) {
                            steps.push_back(touch(Do::Press, 1000.0 * finger, shifted(kOnBall1, 0, finger), finger));
                        }
                        steps.push_back(touch(Do::Press, 10000, kOnBall2, 10));
                        steps.push_back(moveHolding(0, 10001, kBeside));
                        steps.push_back(release(10002, kBeside));
                        steps.push_back(touch(Do::Release, 10003, kOnBall2, 10));
                        return steps;
                    }(),
                    {2}},
        PointerCase{"aLeftPressReportedInAMove", {moveHolding(kLeft), moveHolding(0, 10)}, {1}},
        PointerCase{"aMoveWithTheSameButtonsChangesNothing",
                    {press(0), moveHolding(kLeft, 5), moveHolding(kLeft, 6, kBeside), release(10)}, {1}},
        PointerCase{"aSecondButtonInAMoveLeavesTheLeftPress",
                    {press(0), moveHolding(kLeft | kRight, 5), moveHolding(kLeft, 8), release(10)}, {1}},
        PointerCase{"aLeftReleaseInAMoveBesideIsNoClick", {press(0), moveHolding(0, 10, kBeside)}, {}},
        PointerCase{"theFloorBarCoversASunkBall",
                    {ballTo(kFloor.top - 4), press(0, {kOnBall1.x, kFloor.top + 1.0}), release(10, {kOnBall1.x, kFloor.top + 1.0})},
                    {}},
        PointerCase{"aSunkBallAboveTheFloorBarTakesTheClick",
                    {ballTo(kFloor.top - 4), press(0, {kOnBall1.x, kFloor.top - 1.0}), release(10, {kOnBall1.x, kFloor.top - 1.0})},
                    {1}},
        PointerCase{"theInstructionsCoverARisenBall",
                    {ballTo(kLabel2.top), press(0, {kLabel2.left + 1.0, kLabel2.top + 5.0}),
                     release(10, {kLabel2.left + 1.0, kLabel2.top + 5.0})},
                    {}},
        PointerCase{"aRisenBallTakesTheClickOnceTheInstructionsAreHidden",
                    {{Do::HideLabel2}, ballTo(kLabel2.top), press(0, {kLabel2.left + 1.0, kLabel2.top + 5.0}),
                     release(10, {kLabel2.left + 1.0, kLabel2.top + 5.0})},
                    {1}},
        // The pressed ball holds the mouse: its release counts wherever it lands on the ball,
        // where a later part covers it too.
        PointerCase{"aReleaseOnThePressedBallUnderTheInstructionsIsAClick",
                    {ballTo(kLabel2.top + kLabel2.height - 10), press(0, {kBall1.left + 4.0, kLabel2.top + kLabel2.height + 7.0}),
                     release(10, {kLabel2.left + 6.0, kLabel2.top + kLabel2.height - 5.0})},
                    {1}},
        PointerCase{"aReleaseOnThePressedBallUnderTheFloorBarIsAClick",
                    {ballTo(kFloor.top - 4), press(0, {kOnBall1.x, kFloor.top - 1.0}), release(10, {kOnBall1.x, kFloor.top + 1.0})},
                    {1}},
        PointerCase{"aBallAboveTheWindowTakesTheClickOnItsVisibleRows",
                    {{Do::HideLabel2}, ballTo(-20), press(0, {kOnBall1.x, 5}), release(10, {kOnBall1.x, 11.9})}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the shared pointer table (tests/cases/pointer.tsv), played through the game just after Start

class TableClicks : public testing::TestWithParam<cases::PointerRow> {};

pimbolo::MouseButton buttonOf(cases::Button b) {
    switch (b) {
    case cases::Button::Left: return MouseButton::Left;
    case cases::Button::Middle: return MouseButton::Middle;
    case cases::Button::Right: return MouseButton::Right;
    case cases::Button::Back: return MouseButton::Back;
    case cases::Button::Forward: return MouseButton::Forward;
    }
    return MouseButton::Other;
}

TEST_P(TableClicks, AreTheOnesThePlayerMeans) {
    table::Platform p;
    pimbolo::Game& game = p.game;
    p.clickButtonWithTheMouse(pimbolo::Focus::Button1);
    unsigned held = 0;
    double now = 0;
    for (const cases::Step& step : GetParam().steps) {
        const cases::Pixel at =
            cases::pixelOf(step.at, [](int ball) { return lay::partFor(lay::Role::Ball, ball).place; });
        const PointerEvent event{buttonOf(step.button), {double(at.x), double(at.y)}, now += 10};
        switch (step.action) {
        case cases::Action::Press:
            held |= pimbolo::bitOf(event.button);
            game.pointerPress(event);
            break;
        case cases::Action::Release:
            held &= ~pimbolo::bitOf(event.button);
            game.pointerRelease(event);
            break;
        case cases::Action::Move: game.pointerMove(event, held); break;
        case cases::Action::Ticks:
            for (int i = 0; i < step.ticks; ++i) p.tick();
            break;
        case cases::Action::Lost: game.captureLost(); break;
        case cases::Action::Hold: break;  // no tick comes here but the row's own
        }
    }
    const std::vector<int>& clicks = GetParam().clicks;
    EXPECT_EQ(game.rules().ClickCount(), static_cast<int>(clicks.size()));
    for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
        const bool clicked = std::find(clicks.begin(), clicks.end(), ball) != clicks.end();
        EXPECT_EQ(game.rules().BallLaunched(ball), clicked) << "ball " << ball;
    }
    // The next tick shows the count, as the player reads it: after the box it may open.
    p.tick();
    if (p.boxOpen) p.closeTheBox();
    EXPECT_EQ(p.label1, pimbolo::countText(static_cast<std::int32_t>(clicks.size()))) << "Label1";
}

// The table is read while the tests are being registered, before any of them runs. Names must be
// unique and hold only letters, digits and underscores, which "line" and the row's number satisfy.
INSTANTIATE_TEST_SUITE_P(Table, TableClicks, testing::ValuesIn(cases::readPointer(PIMBOLO_POINTER_TABLE)),
                         [](const auto& info) { return "line" + std::to_string(info.param.line); });

// The point is in layout pixels, that is, a device pixel divided by the scale, so it can be a
// fraction.
struct EdgeCase {
    const char* name;
    double scale;
    int top;  // ball 1's
    PointF at;
    bool onTheBall;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class BallEdges : public testing::TestWithParam<EdgeCase> {};

// The ball takes the pointer exactly on the device pixels it is drawn on: each edge of its place
// rounded to a whole device pixel. At scale 2 its last device column of 8..40 is 39.5..40; at 1.75 a
// top of 283 stands at device row 495, which is 282.86 in layout pixels.
TEST_P(BallEdges, HitExactlyWhereTheBallIsDrawn) {
    Board board;
    // With the instructions shown, their label could cover a ball near the top and a miss would
    // say nothing about the ball's edges.
    board.instructionsShown = false;
    board.tops[0] = GetParam().top;
    board.pointer.setScale(GetParam().scale);
    // Comparing with 1 makes no ball and a neighbouring ball both count as off the ball.
    EXPECT_EQ(board.pointer.ballAt(GetParam().at) == 1, GetParam().onTheBall);
}

// The rows above the window show the rounding of negatives: a top of -3 at 1.25 is -3.75, so the
// ball starts on device row -4. The point -3.1 is at -3.875, inside that row, and -3.3 is at
// -4.125, in the row above. Likewise 283 at 1.75 is 495.25, row 495; 282.9 is at 495.075 and hits,
// 282.8 is at 494.9 and misses.
INSTANTIATE_TEST_SUITE_P(Edges, BallEdges,
                         testing::Values(EdgeCase{"lastDeviceColumnAtScale2", 2, 280, {39.5, 290}, true},
                                         EdgeCase{"lastDeviceRowAtScale2", 2, 280, {20, 311.5}, true},
                                         EdgeCase{"deviceColumnLeftOfTheBallAtScale2", 2, 280, {7.5, 290}, false},
                                         EdgeCase{"deviceRowAboveTheBallAtScale2", 2, 280, {20, 279.5}, false},
                                         EdgeCase{"roundedTopAtScale1_75", 1.75, 283, {20, 282.9}, true},
                                         // 282 at 1.25 is device row 352.5: the ball starts on row 353.
                                         EdgeCase{"halfRowRoundsDownwardAtScale1_25", 1.25, 282, {20, 281.6}, false},
                                         EdgeCase{"firstRowAfterTheHalfAtScale1_25", 1.25, 282, {20, 282.4}, true},
                                         EdgeCase{"rowAboveTheRoundedTopAtScale1_75", 1.75, 283, {20, 282.8}, false},
                                         EdgeCase{"roundedTopAboveTheWindowAtScale1_25", 1.25, -3, {20, -3.1}, true},
                                         EdgeCase{"rowAboveItAtScale1_25", 1.25, -3, {20, -3.3}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every place a ball can stand at, at the scales of common screens: the device pixels just inside
// its four edges are on it and the ones just outside are not, with each pointer given as a platform
// gives it, device pixel / scale. (At 1.75 a top of 273 stands at device rows 478 to 533, and
// 534 / 1.75 fell on the ball when its bottom edge was worked out as top plus height.)
TEST(BallEdgesAtEveryPlace, AreTheDevicePixelsTheBallIsDrawnOn) {
    for (const double scale : {1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0}) {
        // From wholly above the window, since the ball is 32 high, to the lowest top play can
        // reach: a ball exactly at the fall limit still moves, by at most 7.
        for (int top = -40; top <= pimbolo::kFallLimit + 7; ++top) {
            Board board;
            board.instructionsShown = false;
            board.tops[0] = top;
            board.pointer.setScale(scale);
            const int left = pimbolo::toDevicePixels(kBall1.left, scale), row = pimbolo::toDevicePixels(top, scale);
            // right and bottom are the first pixels past the ball, not its last. At 1.75 with a
            // top of 273, left is 14 and right 14 + 56 = 70; row is 478 and bottom 534, so the
            // last column is 69 and the last row 533.
            const int right = left + pimbolo::toDevicePixels(kBall1.width, scale);
            const int bottom = row + pimbolo::toDevicePixels(kBall1.height, scale);
            // The sums are halved as integers to land on a whole device pixel, then divided by the
            // scale: (14 + 70) / 2 is 42, which is 24 in layout pixels. Using the middle of one
            // axis makes each check below depend on a single edge.
            const double midX = (left + right) / 2 / scale, midY = (row + bottom) / 2 / scale;
            const auto on = [&](double x, double y) { return board.pointer.ballAt({x, y}) == 1; };
            // The floor bar lies over the balls, so a low ball's last row belongs to the bar. Only
            // that row is excused: the checks at row and midY expect a hit at every top, so they
            // need the ball's middle to stay above the bar.
            const bool coveredBelow = bottom - 1 >= pimbolo::toDevicePixels(kFloor.top, scale);  // by the floor bar
            // The loops run hundreds of places through the same lines, so a failure has to name
            // its scale and top.
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", top " << top);
            EXPECT_TRUE(on(midX, row / scale));
            EXPECT_FALSE(on(midX, (row - 1) / scale));
            if (!coveredBelow) {
                EXPECT_TRUE(on(midX, (bottom - 1) / scale));
            }
            // Holds whether or not the bar covers the ball: the row below is a miss either way, so
            // it needs no guard.
            EXPECT_FALSE(on(midX, bottom / scale));
            EXPECT_TRUE(on(left / scale, midY));
            EXPECT_FALSE(on((left - 1) / scale, midY));
            EXPECT_TRUE(on((right - 1) / scale, midY));
            // At 1.75 this is 70 / 1.75 = 40, the gap before ball 2. The right edge is exclusive
            // while the left one is inclusive.
            EXPECT_FALSE(on(right / scale, midY));
        }
    }
}

}  // namespace
