// texts.cpp: the verdict table and the count text.
#include "pimbolo/texts.h"

#include <array>

namespace pimbolo {
namespace {

struct VerdictRow {
    std::int32_t lowest;
    std::int32_t highest;
    std::string_view text;
};

// Look-alike characters are written as escapes so that nobody retypes them as their ASCII twins:
// U+FF1F full-width question mark, U+FF01 full-width exclamation mark, U+3000 ideographic space,
// U+FF65 half-width katakana middle dot.
constexpr std::array<VerdictRow, 9> kVerdicts{{
    {0, 5, "わざと失敗しましたね"},
    {6, 10, "あなたのマウスは多分不良品です"},
    {11, 20, "マウスにごみがたまっているんじゃないですか\uFF1F"},
    {21, 30, "へたくそ\uFF01\uFF01"},
    {31, 40, "もうちょっと頑張って"},
    {41, 50, "まあこんなもんでしょう"},
    {51, 60, "良くできました"},
    {61, 70, "うまい\uFF01\u3000なかなかのテクニシャンですね"},
    {71, 80, "あなたはクリックの天才です。恐れ入りました。"},
}};

constexpr std::string_view kBeyondVerdict =
    "注意\uFF65\uFF65\uFF65もうやめて\uFF01\u3000これ以上やるとマウスが壊れてしまいます";

}  // namespace

std::string_view verdictFor(std::int32_t clickCount) {
    for (const VerdictRow& row : kVerdicts) {
        if (clickCount >= row.lowest && clickCount <= row.highest) return row.text;
    }
    return kBeyondVerdict;
}

std::string countText(std::int32_t clickCount) {
    return std::to_string(clickCount) + " 回";
}

}  // namespace pimbolo
