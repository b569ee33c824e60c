// parts.h: what every part of the window takes from its layout row: name, place, hint and font.
#pragma once

#include <QFont>
#include <QWidget>

#include "pimbolo/form1_layout.h"

// The design's font is not on Linux: ask for it first, then for its metric twin and other Japanese
// faces, so Japanese text never shows as empty boxes.
QFont gameFont(int pixels);

void applyPart(QWidget& widget, const pimbolo::layout::Part& part);
