// pointer.cpp: the hit test, presses and releases, and the double-click rule.
#include "pimbolo/pointer.h"

#include <algorithm>
#include <cmath>

namespace pimbolo {

namespace lay = layout;

namespace {
// The balls' places as laid out, ball 1 first, found in the table when the game is built.
constexpr std::array<lay::Rect, kBallCount> kBallPlaces = [] {
    std::array<lay::Rect, kBallCount> places{};
    for (const lay::Part& part : lay::kParts) {
        // Balls are numbered from 1 and the array from 0, so the table's own order of balls does
        // not matter.
        if (part.role == lay::Role::Ball) places[static_cast<std::size_t>(part.ball - 1)] = part.place;
    }
    return places;
}();
}  // namespace

const lay::Part* Pointer::partAt(PointF at) const {
    // Later parts cover earlier ones, so the walk runs backwards and the first hit is the top-most
    // part.
    for (auto part = lay::kParts.rbegin(); part != lay::kParts.rend(); ++part) {
        if (part->role == lay::Role::InstructionsLabel && !window_.instructionsShown) continue;
        lay::Rect place = part->place;
        // The table holds only the top a ball is laid out at; the current one comes from the
        // game's state.
        if (part->role == lay::Role::Ball) place.top = window_.ballTops[static_cast<std::size_t>(part->ball - 1)];
        if (drawnContains(place, scale_, at)) return &*part;
    }
    return nullptr;
}

int Pointer::ballAt(PointF at) const {
    const lay::Part* part = partAt(at);
    return part != nullptr && part->role == lay::Role::Ball ? part->ball : 0;
}

lay::Rect Pointer::ballNow(int ball) const {
    lay::Rect place = kBallPlaces[static_cast<std::size_t>(ball - 1)];
    place.top = window_.ballTops[static_cast<std::size_t>(ball - 1)];
    return place;
}

// The slot of a pointer that holds a button, or a free one for it. More pointers than slots at once
// (more fingers than a screen tells apart) share the last one.
Pointer::Held& Pointer::heldBy(int pointer) {
    // A freed slot keeps its old pointer id, so the id counts only while a button is held.
    const auto own = std::find_if(held_.begin(), held_.end(),
                                  [&](const Held& h) { return h.buttons != kNoButton && h.pointer == pointer; });
    if (own != held_.end()) return *own;
    const auto free = std::find_if(held_.begin(), held_.end(), [](const Held& h) { return h.buttons == kNoButton; });
    Held& slot = free != held_.end() ? *free : held_.back();
    slot = {pointer, kNoButton, 0};
    return slot;
}

Pointer::Held* Pointer::holding(int pointer) {
    const auto own = std::find_if(held_.begin(), held_.end(),
                                  [&](const Held& h) { return h.buttons != kNoButton && h.pointer == pointer; });
    return own != held_.end() ? &*own : nullptr;
}

bool Pointer::isSecondPress(const PointerEvent& event, int ball) const {
    const double since = event.timeMs - last_.timeMs;
    const double slack = doubleClickSlack(event.kind);
    // A press that was itself second cannot begin another pair: quick presses on one ball at 0,
    // 200 and 400 ms are first, second and first again. The slack applies to x and y separately,
    // making a box and not a circle.
    return last_.valid && !last_.second && ball != 0 && last_.ball == ball && since >= 0 &&
           since <= doubleClickMs_ && std::abs(event.at.x - last_.at.x) <= slack &&
           std::abs(event.at.y - last_.at.y) <= slack;
}

void Pointer::press(const PointerEvent& event) {
    const unsigned bit = bitOf(event.button);
    if (bit == kNoButton) return;
    Held& held = heldBy(event.pointer);
    if ((held.buttons & bit) != 0) return;
    held.buttons |= bit;
    if (event.button != MouseButton::Left) {
        last_.valid = false;  // a press of another button breaks a double-click
        return;
    }
    const int ball = ballAt(event.at);
    const bool second = isSecondPress(event, ball);
    last_ = {ball, event.timeMs, event.at, second, true};
    held.pressedBall = second ? 0 : ball;
}

int Pointer::release(const PointerEvent& event) {
    const unsigned bit = bitOf(event.button);
    if (bit == kNoButton) return 0;
    Held* const slot = holding(event.pointer);  // a release of a pointer that holds nothing takes no slot
    if (slot == nullptr || (slot->buttons & bit) == 0) return 0;
    Held& held = *slot;
    held.buttons &= ~bit;
    if (event.button != MouseButton::Left) return 0;
    const int ball = held.pressedBall;
    held.pressedBall = 0;
    return ball != 0 && drawnContains(ballNow(ball), scale_, event.at) ? ball : 0;
}

int Pointer::move(const PointerEvent& event, unsigned heldButtons) {
    int clicked = 0;
    for (const MouseButton button : {MouseButton::Left, MouseButton::Middle, MouseButton::Right}) {
        const unsigned bit = bitOf(button);
        // A pointer that passes by holding nothing takes no slot: with every slot held, it would
        // take the last finger's.
        const Held* const slot = holding(event.pointer);
        const bool holds = slot != nullptr && (slot->buttons & bit) != 0;
        if (((heldButtons & bit) != 0) == holds) continue;
        PointerEvent changed = event;
        changed.button = button;
        if (holds) {
            if (const int ball = release(changed)) clicked = ball;
        } else {
            press(changed);
        }
    }
    return clicked;
}

void Pointer::cancel(int pointer) {
    for (Held& held : held_) {
        if (held.pointer == pointer) held = {};
    }
}

void Pointer::captureLost() {
    held_.fill({});
    // Without this, a press soon after the box closes could pass as the second of a double-click
    // and lose its click.
    last_ = {};
}

}  // namespace pimbolo
