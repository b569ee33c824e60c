// pushbutton.cpp: the Start and End buttons.
#include "pushbutton.h"

#include <QKeyEvent>

#include "parts.h"
#include "qtext.h"

PushButton::PushButton(const pimbolo::layout::Part& part, QWidget* parent) : QPushButton(parent) {
    applyPart(*this, part);
    setText(qtext(part.caption));
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
