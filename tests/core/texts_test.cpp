// texts_test.cpp: the verdict table's boundaries, the count text and the exact characters of every text.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "pimbolo/texts.h"
#include "utf32.h"

namespace {

using pimbolo::countText;
using pimbolo::verdictFor;

// Expected texts as UTF-32, so a look-alike (an ASCII '!' for U+FF01, a space for U+3000, '･'
// typed as U+30FB) fails the comparison.
const std::u32string kRow1 = U"わざと失敗しましたね";
const std::u32string kRow2 = U"あなたのマウスは多分不良品です";
const std::u32string kRow3 = U"マウスにごみがたまっているんじゃないですか\uFF1F";
const std::u32string kRow4 = U"へたくそ\uFF01\uFF01";
const std::u32string kRow5 = U"もうちょっと頑張って";
const std::u32string kRow6 = U"まあこんなもんでしょう";
const std::u32string kRow7 = U"良くできました";
const std::u32string kRow8 = U"うまい\uFF01\u3000なかなかのテクニシャンですね";
const std::u32string kRow9 = U"あなたはクリックの天才です。恐れ入りました。";
const std::u32string kLast = U"注意\uFF65\uFF65\uFF65もうやめて\uFF01\u3000これ以上やるとマウスが壊れてしまいます";

struct VerdictCase {
    std::int32_t count;
    const std::u32string* text;
};

class VerdictAtBoundary : public testing::TestWithParam<VerdictCase> {};

// A wrong comparison (< for <=) or a shifted row would move a count across a boundary.
TEST_P(VerdictAtBoundary, GivesTheRowThatHoldsTheCount) {
    EXPECT_EQ(utf32(verdictFor(GetParam().count)), *GetParam().text) << "count " << GetParam().count;
}

INSTANTIATE_TEST_SUITE_P(
    EveryRow, VerdictAtBoundary,
    testing::Values(VerdictCase{0, &kRow1}, VerdictCase{5, &kRow1}, VerdictCase{6, &kRow2},
                    VerdictCase{10, &kRow2}, VerdictCase{11, &kRow3}, VerdictCase{20, &kRow3},
                    VerdictCase{21, &kRow4}, VerdictCase{30, &kRow4}, VerdictCase{31, &kRow5},
                    VerdictCase{40, &kRow5}, VerdictCase{41, &kRow6}, VerdictCase{50, &kRow6},
                    VerdictCase{51, &kRow7}, VerdictCase{60, &kRow7}, VerdictCase{61, &kRow8},
                    VerdictCase{70, &kRow8}, VerdictCase{71, &kRow9}, VerdictCase{80, &kRow9},
                    VerdictCase{81, &kLast}, VerdictCase{1000, &kLast}, VerdictCase{INT32_MAX, &kLast},
                    VerdictCase{-1, &kLast}, VerdictCase{-5, &kLast}, VerdictCase{INT32_MIN, &kLast}));

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << "count " << c.count; }

struct CountCase {
    std::int32_t count;
    std::u32string text;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << "count " << c.count; }

class CountText : public testing::TestWithParam<CountCase> {};

// No padding, a minus sign only when negative, an ordinary space before 回.
TEST_P(CountText, IsTheDigitsASpaceAndKai) {
    EXPECT_EQ(utf32(countText(GetParam().count)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Counts, CountText,
                         testing::Values(CountCase{7, U"7 回"}, CountCase{23, U"23 回"},
                                         CountCase{-5, U"-5 回"}, CountCase{0, U"0 回"},
                                         CountCase{INT32_MAX, U"2147483647 回"},
                                         CountCase{INT32_MIN, U"-2147483648 回"}));

// Lines are joined by a lone CR (no LF); the instructions' lines 2 to 4 start with one ASCII space
// and carry the circled digits U+2460 to U+2462.
TEST(FixedTexts, AreExactCodePointsJoinedByCarriageReturns) {
    EXPECT_EQ(utf32(pimbolo::kIdleBallWarning), U"あなた、ズルしましたね\r動いていないボールがあります");
    EXPECT_EQ(utf32(pimbolo::kInstructions),
              U"遊び方\r \u2460動きのよいマウスを使ってください\r \u2461始めるにはStartボタンを押してください"
              U"\r \u2462ボールをクリックして落ちないようにしてください");
    EXPECT_EQ(utf32(pimbolo::kTimerRefused), U"タイマーを取得できません");
}

}  // namespace
