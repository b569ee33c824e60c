// parts.cpp: fonts and the settings shared by every part.
#include "parts.h"

#include <QStringList>

#include "qtext.h"

QFont gameFont(int pixels) {
    QFont font;
    font.setFamilies({qtext(pimbolo::layout::kForm1.fontFace), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("Droid Sans Japanese")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

void applyPart(QWidget& widget, const pimbolo::layout::Part& part) {
    widget.setObjectName(qtext(part.name));
    widget.setGeometry(part.place.left, part.place.top, part.place.width, part.place.height);
    if (!part.hint.empty()) widget.setToolTip(qtext(part.hint));  // screen readers read it as the description
    if (part.fontPixels != 0) widget.setFont(gameFont(part.fontPixels));
}
