// layout_test.cpp: the window's layout table holds the game's own values. This is the one place they
// are written out again; every front end's tests compare their windows with the table instead.
#include <gtest/gtest.h>

#include <string>

#include "pimbolo/form1_layout.h"
#include "pimbolo/tform1.h"
#include "utf32.h"

namespace {

namespace lay = pimbolo::layout;
using lay::Role;

// A row of expected values for one part. Caption and hint are UTF-32, so they are compared by code
// point whatever the encoding of narrow literals. The see-through, stretch and word-wrap flags
// have no field here because the test derives them from the role.
struct Expected {
    std::string_view name;
    Role role;
    int ball;
    lay::Rect place;
    std::u32string caption;
    std::u32string hint;
    std::string_view picture;
    int fontPixels;
};

// In creation order, which is also the drawing order.
const Expected kGameValues[] = {
    {"Image1", Role::Ball, 1, {8, 280, 32, 32}, U"", U"", "ball1.bmp", 0},
    {"Image2", Role::Ball, 2, {48, 280, 32, 32}, U"", U"", "ball2.bmp", 0},
    {"Image3", Role::Ball, 3, {88, 280, 32, 32}, U"", U"", "ball3.bmp", 0},
    {"Image4", Role::Ball, 4, {128, 280, 32, 32}, U"", U"", "ball4.bmp", 0},
    {"Image5", Role::Ball, 5, {168, 280, 32, 32}, U"", U"", "ball5.bmp", 0},
    {"Image6", Role::Ball, 6, {208, 280, 32, 32}, U"", U"", "ball6.bmp", 0},
    {"Image7", Role::Ball, 7, {256, 280, 32, 32}, U"", U"", "ball7.bmp", 0},
    {"Image8", Role::Ball, 8, {296, 280, 32, 32}, U"", U"", "ball8.bmp", 0},
    {"Image9", Role::Ball, 9, {336, 280, 32, 32}, U"", U"", "ball9.bmp", 0},
    {"Image10", Role::FloorBar, 0, {0, 336, 401, 33}, U"", U"", "floor.bmp", 0},
    {"Label1", Role::CountLabel, 0, {392, 144, 97, 49}, U"回数", U"ゲーム中ここにクリック回数が表示されます", "", 24},
    {"Label2", Role::InstructionsLabel, 0, {24, 16, 313, 97}, U"", U"", "", 0},
    {"Button1", Role::StartButton, 0, {392, 40, 97, 33}, U"Start", U"ゲームを始めます", "", 0},
    {"Button2", Role::EndButton, 0, {392, 88, 97, 33}, U"End", U"ゲームを終了します", "", 0},
};

TEST(Layout, EveryPartIsWhereTheGameHasAlwaysHadIt) {
    // Must stop the test on a mismatch: the loop indexes both tables with the same i and would run
    // past the end of a shorter kGameValues.
    ASSERT_EQ(lay::kParts.size(), std::size(kGameValues));
    // Parts are paired by index, not by name, so two parts that swap places fail even if their
    // values are right.
    for (std::size_t i = 0; i < lay::kParts.size(); ++i) {
        const lay::Part& part = lay::kParts[i];
        const Expected& want = kGameValues[i];
        // Adds the part's name to each failure below; the checks do not stop the loop, so one run
        // can report several parts.
        SCOPED_TRACE(std::string(want.name));
        EXPECT_EQ(part.name, want.name);
        EXPECT_EQ(part.role, want.role);
        EXPECT_EQ(part.ball, want.ball);
        // Compared one by one so that a failure tells which side or size is off.
        EXPECT_EQ(part.place.left, want.place.left);
        EXPECT_EQ(part.place.top, want.place.top);
        EXPECT_EQ(part.place.width, want.place.width);
        EXPECT_EQ(part.place.height, want.place.height);
        EXPECT_EQ(utf32(part.caption), want.caption);
        EXPECT_EQ(utf32(part.hint), want.hint);
        EXPECT_EQ(part.picture, want.picture);
        EXPECT_EQ(part.fontPixels, want.fontPixels);
        // Checks both directions: a ball that is not transparent fails, and so does any other part
        // that is.
        EXPECT_EQ(part.transparent, want.role == Role::Ball) << "balls alone are see-through";
        EXPECT_EQ(part.stretch, want.role == Role::FloorBar) << "the floor bar alone is stretched";
        EXPECT_EQ(part.wordWrap, want.role == Role::InstructionsLabel);
    }
}

// The client size has to hold every part: the floor bar ends at 336 + 33 = 369 of 370, and the
// count label and buttons at 392 + 97 = 489 of 508.
TEST(Layout, WindowHasTheGamesCaptionPlaceSizeAndFont) {
    EXPECT_EQ(lay::kForm1.name, "Form1");
    // U+3000 is the ideographic space, easily mistaken for an ordinary one in an editor; the
    // escapes keep the two apart.
    EXPECT_EQ(utf32(lay::kForm1.caption), U"Pimbolo\u3000by\u3000Kesaru");
    EXPECT_EQ(lay::kForm1.outerLeft, 223);
    EXPECT_EQ(lay::kForm1.outerTop, 108);
    EXPECT_EQ(lay::kForm1.clientWidth, 508);
    EXPECT_EQ(lay::kForm1.clientHeight, 370);
    // The space between the two words is an ordinary one, unlike those in the caption, and the
    // name must match exactly.
    EXPECT_EQ(utf32(lay::kForm1.fontFace), U"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");  // full-width MS P
    EXPECT_EQ(lay::kForm1.fontPixels, 12);
    EXPECT_EQ(lay::kForm1.icon, "pimbolo.ico");
    EXPECT_EQ(lay::kTimer1.intervalMs, 100);
}

// The rules and the table agree on where the balls start, and each role finds its own part.
TEST(Layout, RolesFindTheirPartsAndBallsStartWhereTheRulesPutThem) {
    // Balls are numbered from 1, and partFor takes that number, not an index into kParts: ball 1
    // is "Image1".
    for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
        const lay::Part& part = lay::partFor(Role::Ball, ball);
        EXPECT_EQ(part.name, "Image" + std::to_string(ball));
        // The first test fixes the same tops at 280, so moving the start height means changing the
        // rules, the table and kGameValues together.
        EXPECT_EQ(part.place.top, pimbolo::kStartTop);
    }
    // Roles with a single part are looked up without a ball number. The floor bar follows the nine
    // balls in the naming, so "Image10" is no ball.
    EXPECT_EQ(lay::partFor(Role::FloorBar).name, "Image10");
    EXPECT_EQ(lay::partFor(Role::CountLabel).name, "Label1");
    EXPECT_EQ(lay::partFor(Role::InstructionsLabel).name, "Label2");
    EXPECT_EQ(lay::partFor(Role::StartButton).name, "Button1");
    EXPECT_EQ(lay::partFor(Role::EndButton).name, "Button2");
    // Together with the check for 100 in the window test, this ties the rules' starting period to
    // 100 ms as well.
    EXPECT_EQ(lay::kTimer1.intervalMs, pimbolo::kPeriodAtStart);
}

}  // namespace
