// click_gesture.h: what counts as a click on a ball, fed with the mouse events every front end sees.
#pragma once

namespace pimbolo {

// Window client coordinates, unrounded: at a scaled screen a pointer lies between logical pixels.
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

enum class MouseButton { Left, Middle, Right };

// One ball's press and release. A click is a left press on the ball followed by the left release
// while the pointer is still inside the ball where it is now, so a ball that moved away from under
// the pointer gets no click. The second press of a double-click is no press, so a quick
// double-click counts once. The picture's whole rectangle counts, see-through corners included.
class ClickGesture {
public:
    void press(MouseButton button) {
        if (button == MouseButton::Left) pressed_ = true;
    }
    void doubleClickPress(MouseButton button) {
        if (button == MouseButton::Left) pressed_ = false;
    }
    // True when this release completes a click.
    bool release(MouseButton button, PointF at, RectF ballNow) {
        if (button != MouseButton::Left) return false;
        const bool click = pressed_ && ballNow.contains(at);
        pressed_ = false;
        return click;
    }
    // The press ended without a release reaching the ball (another window took the mouse).
    void captureLost() { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace pimbolo
