// label.cpp: the game's labels.
#include "label.h"

#include <QPainter>
#include <QTextLayout>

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

// Each line one line pitch below the last: the game's face sets its lines as far apart as it is
// high, where the Japanese faces of a Linux desktop set them further apart (IPAPGothic at 12 pixels,
// 13). A label in a face of its own size keeps the same proportion.
void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const qreal pitch = qreal(pimbolo::layout::kForm1.linePixels) * font().pixelSize() / pimbolo::layout::kForm1.fontPixels;
    QTextOption option(alignment());
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    qreal top = 0;
    for (const QString& paragraph : text().split(QLatin1Char('\n'))) {
        QTextLayout lines(paragraph, font(), this);
        lines.setTextOption(option);
        lines.beginLayout();
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            line.setLineWidth(area.width());
            line.setPosition({0, top});
            top += pitch;
        }
        lines.endLayout();
        lines.draw(&painter, area.topLeft());
    }
}

QString displayText(std::string_view utf8) { return qtext(pimbolo::displayLines(utf8, "\n")); }
