// picture.h: a picture part: a stored bitmap, transparent by its bottom-left colour or stretched,
// and the ball's click: left press on it, left release still inside it.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "pimbolo/form1_layout.h"

class Picture final : public QWidget {
    Q_OBJECT
public:
    Picture(const pimbolo::layout::Part& part, QWidget* parent);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap pixmap_;
    bool pressed_ = false;
};
