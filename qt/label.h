// label.h: an opaque label, text from its top-left corner, lines broken at lone carriage returns.
#pragma once

#include <QLabel>
#include <string_view>

#include "pimbolo/form1_layout.h"

class Label final : public QLabel {
    Q_OBJECT
public:
    Label(const pimbolo::layout::Part& part, QWidget* parent);
    void setCaption(std::string_view utf8);
};

// QLabel shows a lone CR as a space, so the game's CR line breaks become LFs for display.
QString displayText(std::string_view utf8);
