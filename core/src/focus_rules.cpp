// focus_rules.cpp: the focus moves and key presses of the game window.
#include "pimbolo/focus_rules.h"

#include <array>

namespace pimbolo {

bool FocusRules::enabled(Focus part) const {
    switch (part) {
    case Focus::Button1: return button1Enabled_;
    case Focus::Button2: return button2Enabled_;
    case Focus::Form: return true;
    }
    return false;
}

Focus FocusRules::setEnabled(Focus button, bool enabled) {
    (button == Focus::Button1 ? button1Enabled_ : button2Enabled_) = enabled;
    if (!enabled && focus_ == button) focus_ = Focus::Form;
    return focus_;
}

KeyOutcome FocusRules::key(Key key) const {
    switch (key) {
    case Key::Space:
    case Key::Return:
    case Key::KeypadEnter:
        if (focus_ != Focus::Form && enabled(focus_)) return {KeyOutcome::Action::Press, focus_};
        return {KeyOutcome::Action::Nothing, focus_};
    case Key::Tab: return {KeyOutcome::Action::MoveFocus, next(+1)};
    case Key::BackTab: return {KeyOutcome::Action::MoveFocus, next(-1)};
    }
    return {KeyOutcome::Action::Nothing, focus_};
}

// The enabled buttons in tab order, wrapping; from the window, Tab starts at the first and BackTab at
// the last. With no button enabled the focus stays where it is.
Focus FocusRules::next(int direction) const {
    constexpr std::array<Focus, 2> kOrder{Focus::Button1, Focus::Button2};
    constexpr int n = static_cast<int>(kOrder.size());
    int at = focus_ == Focus::Form ? (direction > 0 ? -1 : n) : (focus_ == Focus::Button1 ? 0 : 1);
    for (int step = 0; step < n; ++step) {
        at = ((at + direction) % n + n) % n;
        const Focus candidate = kOrder[static_cast<std::size_t>(at)];
        if (enabled(candidate)) return candidate;
    }
    return focus_;
}

Focus FocusRules::boxClosed() {
    focus_ = enabled(beforeBox_) ? beforeBox_ : Focus::Form;
    return focus_;
}

}  // namespace pimbolo
