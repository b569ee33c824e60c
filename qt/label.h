// label.h: an opaque label, text from its top-left corner, lines broken at the game's line breaks and
// set the game's line pitch apart.
#pragma once

#include <QLabel>
#include <string_view>

#include "pimbolo/form1_layout.h"

class Label final : public QLabel {
    Q_OBJECT
public:
    Label(const pimbolo::layout::Part& part, QWidget* parent);
    void setCaption(std::string_view utf8);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The game's text as Qt shows it: its lone carriage returns become Qt's line breaks.
QString displayText(std::string_view utf8);
