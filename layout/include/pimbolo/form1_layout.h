// form1_layout.h: the game window's layout as plain data, shared by every front end.
#pragma once

#include <array>
#include <string_view>

namespace pimbolo::layout {

enum class PartKind { Picture, Label, PushButton };

// What a part is to the game; front ends wire parts by it, never by their names.
enum class Role { Ball, FloorBar, CountLabel, InstructionsLabel, StartButton, EndButton };

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

struct Part {
    std::string_view name;  // the part's name in the game, for object names and element ids
    Role role;
    int ball;  // 1 to 9 for a ball, left to right; 0 for every other part
    PartKind kind;
    Rect place;  // client pixels at 96 pixels per inch
    std::string_view caption;
    std::string_view hint;      // shown as a tooltip; empty for none
    std::string_view picture;   // file name in pictures/; empty for none
    int fontPixels;             // 0: the window's font
    bool transparent;           // picture drawn see-through (kSeeThroughPictures)
    bool stretch;               // picture stretched to the part's size
    bool wordWrap;
};

struct Window {
    std::string_view name;
    std::string_view caption;
    int outerLeft;
    int outerTop;
    int clientWidth;
    int clientHeight;
    std::string_view fontFace;  // asked for first; front ends fall back to a look-alike
    int fontPixels;
    // From one line's top to the next in a label of several lines: the face's own height, as the
    // game's face sets it; a front end whose fallback face would set lines further apart sets them
    // this far.
    int linePixels;
    std::string_view icon;
};

// Timer1 starts disabled; its period until the first Start.
struct Timer {
    int intervalMs;
};

inline constexpr Window kForm1{
    "Form1",
    "Pimbolo\u3000by\u3000Kesaru",  // ideographic spaces around "by"
    223, 108, 508, 370,
    "ＭＳ Ｐゴシック", 12, 12,
    "pimbolo.ico",
};

// The faces asked for, in this order, where the window's own face is missing: its English name,
// the Japanese UI faces of older and newer Windows, then the Japanese faces Linux desktops carry.
inline constexpr std::array<std::string_view, 9> kFallbackFaces{
    "MS PGothic", "MS UI Gothic", "Yu Gothic UI", "Meiryo UI", "IPAPGothic",
    "IPAGothic", "VL PGothic", "Noto Sans CJK JP", "Droid Sans Japanese",
};

namespace detail {
constexpr Part ball(std::string_view name, int number, int left, std::string_view picture) {
    return {name, Role::Ball, number, PartKind::Picture, {left, 280, 32, 32}, {}, {}, picture, 0, true, false, false};
}
}  // namespace detail

// In creation order: a later part covers an earlier one, for drawing and for the mouse.
inline constexpr std::array<Part, 14> kParts{{
    detail::ball("Image1", 1, 8, "ball1.bmp"),
    detail::ball("Image2", 2, 48, "ball2.bmp"),
    detail::ball("Image3", 3, 88, "ball3.bmp"),
    detail::ball("Image4", 4, 128, "ball4.bmp"),
    detail::ball("Image5", 5, 168, "ball5.bmp"),
    detail::ball("Image6", 6, 208, "ball6.bmp"),
    detail::ball("Image7", 7, 256, "ball7.bmp"),  // the gap before ball 7 is 48 pixels, not 40
    detail::ball("Image8", 8, 296, "ball8.bmp"),
    detail::ball("Image9", 9, 336, "ball9.bmp"),
    {"Image10", Role::FloorBar, 0, PartKind::Picture, {0, 336, 401, 33}, {}, {}, "floor.bmp", 0, false, true,
     false},
    {"Label1", Role::CountLabel, 0, PartKind::Label, {392, 144, 97, 49}, "回数",
     "ゲーム中ここにクリック回数が表示されます", {}, 24, false, false, false},
    {"Label2", Role::InstructionsLabel, 0, PartKind::Label, {24, 16, 313, 97}, {}, {}, {}, 0, false, false, true},
    // Tab order: Start, then End (the order of pimbolo::Focus).
    {"Button1", Role::StartButton, 0, PartKind::PushButton, {392, 40, 97, 33}, "Start", "ゲームを始めます", {}, 0,
     false, false, false},
    {"Button2", Role::EndButton, 0, PartKind::PushButton, {392, 88, 97, 33}, "End", "ゲームを終了します", {}, 0,
     false, false, false},
}};

// The stored pictures drawn see-through: the window shows wherever a picture has the colour of its
// bottom-left pixel. The build makes them so once, for every front end (tools/pictures.py), and reads
// this list to know which they are.
inline constexpr std::array<std::string_view, 9> kSeeThroughPictures{
    "ball1.bmp", "ball2.bmp", "ball3.bmp", "ball4.bmp", "ball5.bmp", "ball6.bmp", "ball7.bmp", "ball8.bmp", "ball9.bmp",
};

namespace detail {
constexpr bool listedSeeThrough(std::string_view picture) {
    for (const std::string_view listed : kSeeThroughPictures) {
        if (listed == picture) return true;
    }
    return false;
}
constexpr bool seeThroughAgrees() {
    for (const Part& part : kParts) {
        if (part.transparent != listedSeeThrough(part.picture)) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::seeThroughAgrees(), "a part is drawn see-through exactly when its picture is listed so");

inline constexpr Timer kTimer1{100};

// The part that plays this role; every role but Ball has exactly one part.
constexpr const Part& partFor(Role role, int ball = 0) {
    for (const Part& part : kParts) {
        if (part.role == role && part.ball == ball) return part;
    }
    throw "no such part";  // a compile-time error where the look-up is constexpr
}

}  // namespace pimbolo::layout
