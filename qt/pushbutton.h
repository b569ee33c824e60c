// pushbutton.h: a push button that also clicks on Enter or Return while it has the focus, as
// buttons on the game's home desktop do (a Qt button outside a dialog takes only Space).
#pragma once

#include <QPushButton>

#include "pimbolo/form1_layout.h"

class PushButton final : public QPushButton {
    Q_OBJECT
public:
    PushButton(const pimbolo::layout::Part& part, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
