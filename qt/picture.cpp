// picture.cpp: drawing a stored picture and turning press and release into a ball click.
#include "picture.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "parts.h"
#include "resources.h"

using pimbolo::layout::Part;

namespace {

QPixmap pixmapFor(const Part& part) {
    const QImage image = loadPicture(part.picture);
    Q_ASSERT(!image.isNull());
    QPixmap pixmap = QPixmap::fromImage(image);
    if (part.transparent) {
        const QColor key = image.pixelColor(0, image.height() - 1);
        pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
    }
    return pixmap;
}

}  // namespace

Picture::Picture(const Part& part, QWidget* parent) : QWidget(parent), pixmap_(pixmapFor(part)) {
    applyPart(*this, part);
    setAttribute(Qt::WA_OpaquePaintEvent, !part.transparent);
}

// No smoothing: stretched or scaled for a dense screen, every picture pixel stays a crisp block.
void Picture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), pixmap_);
}

void Picture::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    event->accept();
}

// The pointer is checked where it is at release, against where the ball is now: a ball that moved
// away from under the pointer gets no click.
void Picture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit clicked();
}

// The second press of a double-click is no press, so a quick double-click counts once. (Qt's default
// handler would treat it as a press.)
void Picture::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = false;
    event->accept();
}
