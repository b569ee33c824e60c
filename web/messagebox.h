// messagebox.h: the page's modal message box: the application title as its caption, the text, one
// OK button that Enter and Escape press; the error box with the error icon.
#pragma once

#include <string_view>

#include "pimbolo/front_end.h"

// Opens the box and returns at once; its closing comes back to the game (pimbolo_box_closed).
void showMessageBox(pimbolo::BoxKind kind, std::string_view text);
