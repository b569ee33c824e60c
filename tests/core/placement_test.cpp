// placement_test.cpp: the game's window and boxes stay whole on small and scaled screens.
#include <gtest/gtest.h>

#include <string>

#include "pimbolo/placement.h"

namespace {

using pimbolo::Box;
using pimbolo::Place;

struct PlacementCase {
    const char* name;
    Box frame;
    Box area;
    Place nearest;
    Place centred;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, KeepsTheFrameWholeOnTheScreen) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(pimbolo::nearestPlaceInside(c.frame, c.area), c.nearest);
    EXPECT_EQ(pimbolo::centredInside(c.frame, c.area), c.centred);
}

// The window's frame at 223,108 is 516x396 at scale 1 and 891x669 at 1.75; a 1366x768 screen with
// a 30-pixel panel at the top leaves 1366x738 from 0,30.
INSTANTIATE_TEST_SUITE_P(
    Table, Placement,
    testing::Values(
        PlacementCase{"fitsWhereItIsLaidOut", {223, 108, 516, 396}, {0, 0, 1920, 1080}, {223, 108}, {702, 342}},
        PlacementCase{"scaledWindowMovesUpToFit", {223, 108, 891, 669}, {0, 30, 1366, 738}, {223, 99}, {237, 64}},
        PlacementCase{"pastTheRightEdgeMovesLeft", {1700, 108, 516, 396}, {0, 0, 1920, 1080}, {1404, 108}, {702, 342}},
        PlacementCase{"aboveThePanelMovesDown", {223, 0, 516, 396}, {0, 30, 1366, 738}, {223, 30}, {425, 201}},
        PlacementCase{"secondScreenToTheLeft", {-100, 108, 516, 396}, {-1280, 0, 1280, 1024}, {-516, 108},
                      {-898, 314}},
        PlacementCase{"largerThanTheScreenKeepsItsTitleBarOn", {223, 108, 1543, 1145}, {0, 30, 1366, 738},
                      {0, 30}, {0, 30}},
        PlacementCase{"exactlyTheScreensSize", {5, 5, 1366, 738}, {0, 30, 1366, 738}, {0, 30}, {0, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
