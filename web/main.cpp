// main.cpp: the web front end's start-up: Form1 built over the page, then the page's own event loop.
#include <emscripten.h>

#include <string_view>
#include "form1.h"

#include "page.h"
#include "pimbolo/midend.h"

namespace {

pimbolo::MouseButton mouseButton(int button) {
    switch (button) {
    case 1: return pimbolo::MouseButton::Middle;
    case 2: return pimbolo::MouseButton::Right;
    default: return pimbolo::MouseButton::Left;
    }
}

// The browser's names for the game's keys: event.key, or event.code for the keypad's Enter, whose
// key is plain "Enter". Shift+Tab is Tab with shiftKey.
struct PageKey {
    pimbolo::Key key;
    std::string_view name;
};
constexpr PageKey kPageKeys[] = {
    {pimbolo::Key::KeypadEnter, "NumpadEnter"},
    {pimbolo::Key::Space, " "},
    {pimbolo::Key::Return, "Enter"},
    {pimbolo::Key::Tab, "Tab"},
};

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

EMSCRIPTEN_KEEPALIVE void pimbolo_ball_capture_lost(Form1* form, int ball) { form->ballCaptureLost(ball); }
EMSCRIPTEN_KEEPALIVE void pimbolo_button_click(Form1* form, int button) { form->buttonClick(focusPart(button)); }
EMSCRIPTEN_KEEPALIVE void pimbolo_focus_in(Form1* form, int focus) { form->focusIn(focusPart(focus)); }
EMSCRIPTEN_KEEPALIVE void pimbolo_tick(Form1* form) { form->timer1Tick(); }

// A key as bound by pimbolo_page_bind_key; see Form1::key for what the page does with the answer.
EMSCRIPTEN_KEEPALIVE int pimbolo_key(Form1* form, int key, bool shift, bool control, bool alt, bool system,
                                     bool repeat) {
    return form->key({static_cast<pimbolo::Key>(key), repeat, {shift, control, alt, system}});
}

}  // extern "C"

int main() {
    // The window lives as long as the page; the page's events reach it through the calls above.
    for (const PageKey& key : kPageKeys)
        pimbolo_page_bind_key(static_cast<int>(key.key), key.name.data(), key.name.size());
    auto* form = new Form1();
    form->show();
    return 0;
}
