// midend.cpp: the keys and focus moves of the game window.
#include "pimbolo/midend.h"

#include <array>

#include "pimbolo/front_end.h"

namespace pimbolo {

// Decides what a key press does and where the focus goes; key() only returns its decision, while
// the other moves go straight to the window. The platform owns the focus, so focus_ is a copy that
// key() and setEnabled() refresh before using it. boxOpening() has to run before boxClosed(),
// which goes back to the place it noted.
bool Midend::enabled(Focus part) const {
    switch (part) {
    case Focus::Button1: return button1Enabled_;
    case Focus::Button2: return button2Enabled_;
    case Focus::Form: return true;
    }
    return false;
}

void Midend::setEnabled(Focus button, bool enabled) {
    focus_ = window_.platformFocus();
    // The focus leaves the button while it is still enabled, so it never rests on a disabled one.
    if (!enabled && focus_ == button) {
        giveFocus(Focus::Form);
    }
    (button == Focus::Button1 ? button1Enabled_ : button2Enabled_) = enabled;
    window_.enableButton(button, enabled);
}

void Midend::giveFocus(Focus focus) {
    focus_ = focus;
    window_.giveFocus(focus, FocusCause::Game);
}

void Midend::boxOpening() { beforeBox_ = window_.platformFocus(); }
void Midend::boxClosed() { giveFocus(enabled(beforeBox_) ? beforeBox_ : Focus::Form); }

KeyOutcome Midend::key(KeyPress press) {
    focus_ = window_.platformFocus();
    const KeyOutcome nothing{KeyOutcome::Action::Nothing, focus_};
    if (press.modifiers.alt || press.modifiers.system) return nothing;
    switch (press.key) {
    case Key::Space:
    case Key::Return:
    case Key::KeypadEnter:
        // Auto-repeat is dropped here but not for Tab, so a held Tab keeps moving the focus.
        if (focus_ == Focus::Form || !enabled(focus_) || press.repeat) return nothing;
        if (press.key == Key::Space) return {KeyOutcome::Action::PressOnRelease, focus_};
        if (press.modifiers.shift || press.modifiers.control) return nothing;
        return {KeyOutcome::Action::Press, focus_};
    case Key::Tab:
    case Key::BackTab:
        if (press.modifiers.control) return nothing;
        return {KeyOutcome::Action::MoveFocus, next(press.key == Key::BackTab || press.modifiers.shift ? -1 : +1)};
    }
    return nothing;
}

// The enabled buttons in tab order, wrapping; from the window, Tab starts at the first and BackTab at
// the last. With no button enabled the focus stays where it is.
Focus Midend::next(int direction) const {
    constexpr std::array<Focus, 2> kOrder{Focus::Button1, Focus::Button2};
    constexpr int n = static_cast<int>(kOrder.size());
    // From the form, +1 starts at -1 and reaches 0; -1 starts at 2 and reaches 1.
    int at = focus_ == Focus::Form ? (direction > 0 ? -1 : n) : (focus_ == Focus::Button1 ? 0 : 1);
    for (int step = 0; step < n; ++step) {
        // Adding n keeps the index from going negative: from 0 backwards, -1 % 2 is -1, then 1.
        at = ((at + direction) % n + n) % n;
        const Focus candidate = kOrder[static_cast<std::size_t>(at)];
        if (enabled(candidate)) return candidate;
    }
    return focus_;
}

}  // namespace pimbolo
