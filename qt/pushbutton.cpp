// pushbutton.cpp: the Start and End buttons.
#include "pushbutton.h"

#include "parts.h"
#include "qtext.h"

PushButton::PushButton(const pimbolo::layout::Part& part, QWidget* parent) : QPushButton(parent) {
    applyPart(*this, part);
    setText(qtext(part.caption));
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}
