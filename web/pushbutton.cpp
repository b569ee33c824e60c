// pushbutton.cpp: the buttons over the page's elements (pushbutton.js), and their events.
#include "pushbutton.h"

#include <emscripten.h>

#include <cstddef>

#include "form1.h"

using pimbolo::Focus;

extern "C" {
void pimbolo_pushbutton_bind(Focus button, const char* id, std::size_t idLength) noexcept;
void pimbolo_pushbutton_set_enabled(Focus button, bool enabled) noexcept;
void pimbolo_pushbutton_focus(Focus button, bool markShown) noexcept;
void pimbolo_pushbutton_click_after_key(Focus button) noexcept;
}

void bindPushButton(Focus button, std::string_view id) { pimbolo_pushbutton_bind(button, id.data(), id.size()); }
void setPushButtonEnabled(Focus button, bool enabled) { pimbolo_pushbutton_set_enabled(button, enabled); }
void focusPushButton(Focus button, bool markShown) { pimbolo_pushbutton_focus(button, markShown); }
void clickPushButton(Focus button) { pimbolo_pushbutton_click_after_key(button); }

// A click on a button by the mouse, a tap or the browser's own keys.
extern "C" EMSCRIPTEN_KEEPALIVE void pimbolo_button_clicked(Form1* form, Focus button) {
    form->game().buttonClicked(button);
}
