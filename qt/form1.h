// form1.h: Form1, the game's one window on Qt: built from the layout table, it turns Qt's mouse,
// keys, ticks and the closing of its boxes into the game's events and draws what the game tells it
// to. Each part is the child widget named as in the layout.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>

#include "pimbolo/form1_layout.h"
#include "pimbolo/front_end.h"
#include "pimbolo/game.h"
#include "timer1.h"

class Label;
class Picture;
class PushButton;
class QMouseEvent;

class Form1 final : public QWidget, public pimbolo::FrontEnd {
    Q_OBJECT
public:
    // Timer1 runs on the system's precise timer unless given another.
    explicit Form1(QString applicationTitle,
                   std::unique_ptr<pimbolo::SystemTimer> systemTimer = std::make_unique<PreciseTimer>(),
                   QWidget* parent = nullptr);
    ~Form1() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Tab and Shift+Tab move the focus by the game's rule alone (see eventFilter): Qt's own focus
    // chain, which every child's Tab reaches through its window, never moves it.
    bool focusNextPrevChild(bool) override { return false; }

private:
    QWidget* makePart(const pimbolo::layout::Part& part);
    void passMouse(const QMouseEvent& event);
    PushButton* button(pimbolo::Focus focus) const;
    void keepOnScreen();

    // What the game asks of the window.
    void drawBall(int ball, int top) override;
    void showLabelText(pimbolo::Label label, std::string_view text) override;
    void hideLabel2() override;
    void enableButton(pimbolo::Focus button, bool enabled) override;
    pimbolo::Focus platformFocus() const override;
    void giveFocus(pimbolo::Focus focus, pimbolo::FocusCause cause) override;
    void clickButton(pimbolo::Focus button) override;
    void showBox(pimbolo::BoxKind kind, std::string_view text) override;
    void closeWindow() override { close(); }

    QString title_;
    std::unique_ptr<pimbolo::SystemTimer> timer_;  // outlives the game that runs on it
    std::array<Picture*, pimbolo::kBallCount> balls_{};
    Label* label1_ = nullptr;
    Label* label2_ = nullptr;
    PushButton* button1_ = nullptr;
    PushButton* button2_ = nullptr;
    pimbolo::Game game_;
    bool placing_ = true;  // until the window stands framed on the screen
    QTimer settled_;  // the window manager has stopped moving the window
};
