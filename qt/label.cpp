// label.cpp: the game's labels.
#include "label.h"

#include "parts.h"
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

// Every tick writes the count; only a changed text is worth a repaint.
void Label::setCaption(std::string_view utf8) {
    const QString text = displayText(utf8);
    if (text != this->text()) setText(text);
}

QString displayText(std::string_view utf8) {
    QString text = qtext(utf8);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
