// pushbutton.h: Start and End on the page: the browser's own buttons, with their keys and focus.
#pragma once

#include <string_view>

#include "pimbolo/midend.h"

void bindPushButton(pimbolo::Focus button, std::string_view id);
void setPushButtonEnabled(pimbolo::Focus button, bool enabled);
// markShown: whether the focus mark shows (Game::focusMarkShown).
void focusPushButton(pimbolo::Focus button, bool markShown);
// The browser's own press of the button, once the key that asked for it has been handled: the box a
// click may open is then opened from the page, not from inside the key's call.
void clickPushButton(pimbolo::Focus button);
