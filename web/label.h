// label.h: the count and instructions labels on the page.
#pragma once

#include <string_view>

#include "pimbolo/front_end.h"

void bindLabel(pimbolo::Label label, std::string_view id);
// The game's text, its carriage returns shown as the page's line breaks.
void setLabelText(pimbolo::Label label, std::string_view text);
void hideLabel(pimbolo::Label label);
