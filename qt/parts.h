// parts.h: what every part of the window takes from its layout row (name, place, hint, font), and
// the device pixels it covers on a scaled screen.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>

#include "pimbolo/form1_layout.h"
#include "pimbolo/placement.h"
#include "pimbolo/pointer.h"

// The game's own font is not on Linux: ask for it first, then for its metric twin and other Japanese
// faces, so Japanese text never shows as empty boxes.
QFont gameFont(int pixels);

void applyPart(QWidget& widget, const pimbolo::layout::Part& part);

// A part's place in the window in device pixels: each of its edge and size scaled and rounded to a
// whole device pixel, as Qt rounds the area it repaints for it, and as the game's hit test rounds it.
QRect devicePlace(const QWidget& part);
// The same place in the window's client coordinates, unrounded: where the part's pixels are drawn.
pimbolo::RectF drawnPlace(const QWidget& part);

// Screen rectangles and places between Qt and the game's placement rules (pimbolo/placement.h).
pimbolo::Box screenBox(const QRect& r);
QPoint screenPoint(pimbolo::Place p);
