// parts.cpp: fonts, the settings shared by every part, and where a part lands in device pixels.
#include "parts.h"

#include <QStringList>

#include "qtext.h"

// Qt tries the families in list order, so the form's own face must go in first. The size is in
// pixels, so the text does not grow with the screen's DPI setting.
QFont gameFont(int pixels) {
    QFont font;
    QStringList families{qtext(pimbolo::layout::kForm1.fontFace)};
    for (const std::string_view face : pimbolo::layout::kFallbackFaces) families << qtext(face);
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

// Geometry is relative to the parent. An empty hint or a font size of 0 leaves the widget's
// tooltip or font as it was.
void applyPart(QWidget& widget, const pimbolo::layout::Part& part) {
    widget.setObjectName(qtext(part.name));
    widget.setGeometry(part.place.left, part.place.top, part.place.width, part.place.height);
    if (!part.hint.empty()) widget.setToolTip(qtext(part.hint));  // screen readers read it as the description
    if (part.fontPixels != 0) widget.setFont(gameFont(part.fontPixels));
}

namespace {

// pos() counts from the parent, so the mapping starts there: a child at (10, 5) in a panel at
// (100, 20) of the window gives (110, 25). A window's own pos() is a screen position, hence the
// origin instead.
pimbolo::layout::Rect placeInWindow(const QWidget& part) {
    const QPoint at = part.isWindow() ? QPoint() : part.parentWidget()->mapTo(part.window(), part.pos());
    return {at.x(), at.y(), part.width(), part.height()};
}

}  // namespace

// Width and height are scaled on their own, so left plus width need not equal the rounded right
// edge.
QRect devicePlace(const QWidget& part) {
    const qreal ratio = part.devicePixelRatioF();
    const pimbolo::layout::Rect place = placeInWindow(part);
    const auto device = [ratio](int logical) { return pimbolo::toDevicePixels(logical, ratio); };
    return {device(place.left), device(place.top), device(place.width), device(place.height)};
}

pimbolo::RectF drawnPlace(const QWidget& part) { return pimbolo::drawnPlace(placeInWindow(part), part.devicePixelRatioF()); }

pimbolo::Box screenBox(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QPoint screenPoint(pimbolo::Place p) { return {p.left, p.top}; }
