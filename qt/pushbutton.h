// pushbutton.h: the Start and End buttons. Their keys (Space, Enter, keypad Enter, Tab) are the
// window's to decide, by the game's focus rules (see Form1).
#pragma once

#include <QPushButton>

#include "pimbolo/form1_layout.h"

class PushButton final : public QPushButton {
    Q_OBJECT
public:
    PushButton(const pimbolo::layout::Part& part, QWidget* parent);
};
