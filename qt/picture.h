// picture.h: a picture part: a stored bitmap, see-through where it has its bottom-left colour, or
// stretched to its place; a ball's picture also tells a click on it from the mouse it is given.
#pragma once

#include <QImage>
#include <QWidget>

#include "pimbolo/click_gesture.h"
#include "pimbolo/form1_layout.h"

class Picture final : public QWidget {
    Q_OBJECT
public:
    Picture(const pimbolo::layout::Part& part, QWidget* parent);

    // The mouse as the window hands it on, with the pointer's exact place in the window's client
    // coordinates (the window finds the ball under it; see Form1).
    void press(Qt::MouseButton button);
    void doubleClickPress(Qt::MouseButton button);
    void release(Qt::MouseButton button, QPointF at);  // emits clicked() when it completes a click
    void captureLost();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& atDeviceSize(qreal ratio);

    QImage image_;  // as stored, its key colour made see-through
    QImage scaled_;  // image_ at the device size it was last drawn at, at a fractional scale
    bool stretch_;
    pimbolo::ClickGesture gesture_;
};
