// messagebox.h: the page's modal message box: the application title as its caption, the text, one
// OK button that Enter and Escape press; the error box with the error icon.
#pragma once

#include <string_view>

#include "pimbolo/front_end.h"

// Returns once the player has closed the box; the page's events go on meanwhile.
void showMessageBox(pimbolo::BoxKind kind, std::string_view text);
