// main.cpp: the web front end's start-up: Form1 built over the page, then the page's own event loop.
#include <emscripten.h>

#include "form1.h"
#include "pimbolo/focus_rules.h"

namespace {

pimbolo::MouseButton mouseButton(int button) {
    switch (button) {
    case 1: return pimbolo::MouseButton::Middle;
    case 2: return pimbolo::MouseButton::Right;
    default: return pimbolo::MouseButton::Left;
    }
}

pimbolo::Focus focusPart(int focus) {
    switch (focus) {
    case 1: return pimbolo::Focus::Button1;
    case 2: return pimbolo::Focus::Button2;
    default: return pimbolo::Focus::Form;
    }
}

}  // namespace

// The page's events (page.js), each for the one Form1 that main made.
extern "C" {

EMSCRIPTEN_KEEPALIVE void pimbolo_ball_press(Form1* form, int ball, int button, int secondOfDoubleClick) {
    form->ballPress(ball, mouseButton(button), secondOfDoubleClick != 0);
}

EMSCRIPTEN_KEEPALIVE void pimbolo_ball_release(Form1* form, int ball, int button, double x, double y) {
    form->ballRelease(ball, mouseButton(button), {x, y});
}

EMSCRIPTEN_KEEPALIVE void pimbolo_ball_leave(Form1* form, int ball) { form->ballLeave(ball); }
EMSCRIPTEN_KEEPALIVE void pimbolo_ball_capture_lost(Form1* form, int ball) { form->ballCaptureLost(ball); }
EMSCRIPTEN_KEEPALIVE void pimbolo_button_click(Form1* form, int button) { form->buttonClick(focusPart(button)); }
EMSCRIPTEN_KEEPALIVE void pimbolo_focus_in(Form1* form, int focus) { form->focusIn(focusPart(focus)); }
EMSCRIPTEN_KEEPALIVE void pimbolo_tick(Form1* form) { form->timer1Tick(); }

// Keys 0 Space, 1 Return, 2 keypad Enter, 3 Tab, 4 back-tab; the outcome is its action (0 nothing,
// 1 press, 2 move the focus) times 4 plus its target (0 the window, 1 Start, 2 End).
EMSCRIPTEN_KEEPALIVE int pimbolo_key(Form1* form, int key) {
    const pimbolo::KeyOutcome outcome = form->key(static_cast<pimbolo::Key>(key));
    return static_cast<int>(outcome.action) * 4 + static_cast<int>(outcome.target);
}

}  // extern "C"

int main() {
    // The window lives as long as the page; the page's events reach it through the calls above.
    auto* form = new Form1();
    form->show();
    return 0;
}
