// picture.h: a picture part: a stored bitmap, drawn see-through as the build made it, or
// stretched to its place. The mouse passes through it to the window, which hands it to the game.
#pragma once

#include <QImage>
#include <QWidget>

#include "pimbolo/form1_layout.h"

class Picture final : public QWidget {
    Q_OBJECT
public:
    Picture(const pimbolo::layout::Part& part, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& atDeviceSize(qreal ratio);

    QImage image_;  // as stored, in the format it is drawn in
    QImage scaled_;  // image_ at the device size it was last drawn at, at a fractional scale
    bool stretch_;
};
