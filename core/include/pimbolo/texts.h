// texts.h: every text the game rules produce: verdicts, the count, the warning and the instructions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pimbolo {

// Lines are joined by a lone carriage return; the front ends break lines there.
inline constexpr std::string_view kIdleBallWarning =
    "あなた、ズルしましたね\r"
    "動いていないボールがあります";

inline constexpr std::string_view kInstructions =
    "遊び方\r"
    " \u2460動きのよいマウスを使ってください\r"
    " \u2461始めるにはStartボタンを押してください\r"
    " \u2462ボールをクリックして落ちないようにしてください";

// What the error box says when the system has no timer left to give the game.
inline constexpr std::string_view kTimerRefused = "タイマーを取得できません";

// The verdict that rates a finished game; counts outside 0 to 80 get the last one.
std::string_view verdictFor(std::int32_t clickCount);

// The count as Label1 shows it: "23 回".
std::string countText(std::int32_t clickCount);

}  // namespace pimbolo
