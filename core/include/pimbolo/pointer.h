// pointer.h: what the pointer does in the game window, decided once for every front end: which part
// is under it, which presses and releases make a click on a ball, the double-click rule, and what a
// box that opens over a press does to it.
#pragma once

#include <array>
#include <cstdint>

#include "pimbolo/form1_layout.h"
#include "pimbolo/game_window.h"

namespace pimbolo {

// Window client coordinates in layout pixels, unrounded: at a scaled screen a pointer lies between
// logical pixels. A front end divides the platform's device pixels by its scale.
struct PointF {
    double x;
    double y;
};

// The top and left edges belong to the rectangle, the right and bottom ones do not.
struct RectF {
    double left;
    double top;
    double width;
    double height;

    constexpr bool contains(PointF p) const {
        return p.x >= left && p.x < left + width && p.y >= top && p.y < top + height;
    }
};

// A front end passes every button its platform reports. The game counts three: left, middle and
// right, as a desktop window's mouse messages do; the back and forward buttons and any other do
// nothing in the window, and never break a double-click.
enum class MouseButton { Left, Middle, Right, Back, Forward, Other };

// The buttons a pointer holds, as bits (a platform that reports a second button only in a move
// passes the set it holds now); the buttons the game does not count have none.
enum ButtonBits : unsigned { kNoButton = 0, kLeftBit = 1, kMiddleBit = 2, kRightBit = 4 };
constexpr unsigned bitOf(MouseButton button) {
    switch (button) {
    case MouseButton::Left: return kLeftBit;
    case MouseButton::Middle: return kMiddleBit;
    case MouseButton::Right: return kRightBit;
    default: return kNoButton;
    }
}

enum class PointerKind { Mouse, Touch, Pen };

// The double-click rule: a second left press on the same ball within this time of the first and
// within this distance of it (in layout pixels, either way) is the second press of a double-click,
// and no click follows its release. A platform with a double-click time of its own passes it in; the
// distances are the desktop's (a 4 by 4 pixel box for a mouse) and a finger's looser one.
inline constexpr double kDoubleClickMs = 500;
constexpr double doubleClickSlack(PointerKind kind) { return kind == PointerKind::Mouse ? 2 : 8; }

struct PointerEvent {
    MouseButton button = MouseButton::Left;  // the button that changed; moves ignore it
    PointF at{};
    double timeMs = 0;  // the event's own time, from any fixed origin
    PointerKind kind = PointerKind::Mouse;
    int pointer = 0;  // the platform's id of the pointer; the mouse has one id for all its events
};

// A part's place in the window as drawn on a screen of `scale` device pixels per layout pixel: each
// of its edge and size rounded to a whole device pixel, then given back in layout pixels. The hit
// test uses it, so that a ball takes a click exactly on the device pixels it covers.
constexpr int toDevicePixels(double layoutPixels, double scale) {
    const double device = layoutPixels * scale + 0.5;
    const auto whole = static_cast<long long>(device);
    return static_cast<int>(whole - (static_cast<double>(whole) > device ? 1 : 0));  // floor, for tops above 0
}
constexpr RectF drawnPlace(layout::Rect place, double scale) {
    return {toDevicePixels(place.left, scale) / scale, toDevicePixels(place.top, scale) / scale,
            toDevicePixels(place.width, scale) / scale, toDevicePixels(place.height, scale) / scale};
}
// Whether a point lies on the device pixels a part is drawn on. A platform gives a pointer on device
// pixel n as n / scale, so each edge is that one division too: a right or bottom edge made by adding
// the size to the left or top edge can round a hair past it, and put the pixel just beyond the part
// on it.
constexpr bool drawnContains(layout::Rect place, double scale, PointF p) {
    const int left = toDevicePixels(place.left, scale), top = toDevicePixels(place.top, scale);
    const int right = left + toDevicePixels(place.width, scale), bottom = top + toDevicePixels(place.height, scale);
    return p.x >= left / scale && p.x < right / scale && p.y >= top / scale && p.y < bottom / scale;
}

// The presses and releases of every pointer over the window. A click is a left press on a ball
// followed by the left release while the pointer is still inside that ball where it is now, so a
// ball that moved away from under the pointer gets no click. The ball's whole rectangle counts,
// see-through corners included; parts later in the layout table cover it (the floor bar, the
// instructions while they show, the buttons). A press or release of a button the pointer already
// holds, or does not hold, changes nothing: platforms repeat them.
class Pointer {
public:
    // Where each ball is now (ball 1 first) and whether the instructions still cover the balls' area:
    // the game's own state, which the pointer only reads.
    struct Window {
        const std::array<int, kBallCount>& ballTops;
        const bool& instructionsShown;
    };

    Pointer(Window window, double doubleClickMs) : window_(window), doubleClickMs_(doubleClickMs) {}

    void setScale(double devicePixelsPerLayoutPixel) { scale_ = devicePixelsPerLayoutPixel; }

    void press(const PointerEvent& event);
    // The ball (1 to 9) this release clicks, or 0.
    int release(const PointerEvent& event);
    // The buttons held now, for a platform that reports a change of a second button in a move. The
    // ball this clicks, or 0.
    int move(const PointerEvent& event, unsigned heldButtons);
    // The system took the pointer over (a touch that became a scroll): its presses end.
    void cancel(int pointer);
    // Another window or a box took the mouse: every press ends, and the next press is a first one.
    void captureLost();

    // The part the pointer is over, in the table's covering order: the top-most part that contains
    // it; nullptr over the window's background.
    const layout::Part* partAt(PointF at) const;
    // The ball (1 to 9) at this point, or 0 where there is none or another part covers it.
    int ballAt(PointF at) const;

private:
    struct Held {
        int pointer = 0;
        unsigned buttons = kNoButton;
        int pressedBall = 0;  // the ball the left button went down on
    };
    struct LastPress {
        int ball = 0;
        double timeMs = 0;
        PointF at{};
        bool second = false;  // it was itself the second press of a double-click
        bool valid = false;
    };

    Held& heldBy(int pointer);
    // The slot of a pointer that holds a button now, or nullptr: a look that claims no slot.
    Held* holding(int pointer);
    bool isSecondPress(const PointerEvent& event, int ball) const;
    layout::Rect ballNow(int ball) const;

    Window window_;
    double doubleClickMs_;
    double scale_ = 1;
    std::array<Held, 10> held_{};  // one slot a pointer, for as many fingers as a screen tells apart
    LastPress last_;
};

}  // namespace pimbolo
