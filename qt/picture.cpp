// picture.cpp: drawing a stored picture pixel-exact at any scale, and a ball's click.
#include "picture.h"

#include <QPainter>

#include "parts.h"
#include "resources.h"

using pimbolo::layout::Part;

namespace {

QImage imageFor(const Part& part) {
    QImage image = loadPicture(part.picture).convertToFormat(QImage::Format_ARGB32);
    Q_ASSERT(!image.isNull());
    if (part.transparent) {
        const QRgb key = image.pixel(0, image.height() - 1);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == key) image.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    return image;
}

pimbolo::MouseButton buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return pimbolo::MouseButton::Left;
    case Qt::RightButton: return pimbolo::MouseButton::Right;
    default: return pimbolo::MouseButton::Middle;
    }
}

}  // namespace

Picture::Picture(const Part& part, QWidget* parent) : QWidget(parent), image_(imageFor(part)), stretch_(part.stretch) {
    applyPart(*this, part);
    setAttribute(Qt::WA_OpaquePaintEvent, !part.transparent);
    // The window finds the part under the pointer itself (see Form1).
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The picture scaled once, nearest-neighbour, to the whole device pixels it covers: at a fractional
// scale every place then shows the same pixels, where scaling at each place would round the
// outline differently and make a moving ball shimmer. At whole scales each pixel is a solid block.
const QPixmap& Picture::atDeviceSize(qreal ratio) {
    const QSize size = devicePlace(*this).size();
    if (scaled_.isNull() || scaled_.devicePixelRatio() != ratio || scaled_.size() != size) {
        scaled_ = QPixmap::fromImage(image_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        scaled_.setDevicePixelRatio(ratio);
    }
    return scaled_;
}

// Drawn at whole device pixels, exactly where the window's hit test finds it (drawnPlace). The
// floor bar is solid: stretched where the scaled layout puts it.
void Picture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (stretch_) {
        painter.drawImage(rect(), image_);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const pimbolo::RectF drawn = drawnPlace(*this);
    const QPointF at = QPointF(drawn.left, drawn.top) - QPointF(mapTo(window(), QPoint(0, 0)));
    painter.drawPixmap(at, atDeviceSize(ratio));
}

void Picture::press(Qt::MouseButton button) { gesture_.press(buttonOf(button)); }
void Picture::doubleClickPress(Qt::MouseButton button) { gesture_.doubleClickPress(buttonOf(button)); }
void Picture::captureLost() { gesture_.captureLost(); }

// Checked against where the ball is drawn now: a ball that moved away from under the pointer gets
// no click.
void Picture::release(Qt::MouseButton button, QPointF at) {
    if (gesture_.release(buttonOf(button), {at.x(), at.y()}, drawnPlace(*this))) emit clicked();
}
