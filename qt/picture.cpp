// picture.cpp: drawing a stored picture pixel-exact at any scale.
#include "picture.h"

#include <QPainter>
#include <cmath>

#include "parts.h"
#include "resources.h"

using pimbolo::layout::Part;

namespace {

// Kept in the format the painter draws without converting: opaque, or premultiplied where the build
// made it see-through. The build writes a see-through pixel as clear black, so the picture's
// colours are premultiplied as they stand and it is taken as such, with no copy.
QImage imageFor(const Part& part) {
    QImage image = loadPicture(part.picture);
    Q_ASSERT(!image.isNull());
    if (!part.transparent) return image.convertToFormat(QImage::Format_RGB32);
    if (image.format() != QImage::Format_ARGB32 || !image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied)) {
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return image;
}

}  // namespace

Picture::Picture(const Part& part, QWidget* parent) : QWidget(parent), image_(imageFor(part)), stretch_(part.stretch) {
    applyPart(*this, part);
    setAttribute(Qt::WA_OpaquePaintEvent, !part.transparent);
    // The game finds the part under the pointer itself, from the window's mouse (see Form1).
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// At a fractional scale, the picture scaled once, nearest-neighbour, to the whole device pixels it
// covers: every place then shows the same pixels, where scaling at each place would round the
// outline differently and make a moving ball shimmer.
const QImage& Picture::atDeviceSize(qreal ratio) {
    const QSize size = devicePlace(*this).size();
    if (scaled_.isNull() || scaled_.devicePixelRatio() != ratio || scaled_.size() != size) {
        scaled_ = image_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled_.setDevicePixelRatio(ratio);
    }
    return scaled_;
}

// Drawn at whole device pixels, exactly where the game's hit test finds it (drawnPlace). At a
// whole scale that is the part's own place, and the stored picture is drawn there as it is, each of
// its pixels a solid block. The floor bar is solid: stretched where the scaled layout puts it.
void Picture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (stretch_) {
        painter.drawImage(rect(), image_);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    if (ratio == std::floor(ratio)) {
        painter.drawImage(0, 0, image_);
        return;
    }
    const pimbolo::RectF drawn = drawnPlace(*this);
    const QPointF at = QPointF(drawn.left, drawn.top) - QPointF(mapTo(window(), QPoint(0, 0)));
    painter.drawImage(at, atDeviceSize(ratio));
}
