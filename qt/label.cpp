// label.cpp: the game's labels.
#include "label.h"

#include "parts.h"
#include "pimbolo/display_text.h"
#include "qtext.h"

Label::Label(const pimbolo::layout::Part& part, QWidget* parent) : QLabel(parent) {
    applyPart(*this, part);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(part.wordWrap);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setCaption(part.caption);
}

void Label::setCaption(std::string_view utf8) { setText(displayText(utf8)); }

QString displayText(std::string_view utf8) { return qtext(pimbolo::displayLines(utf8, "\n")); }
