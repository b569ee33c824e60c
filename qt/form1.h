// form1.h: Form1, the game's one window on Qt: built from the layout table, it carries out the
// rules' window operations and passes clicks, keys and ticks to the rules.
#pragma once

#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <array>

#include "pimbolo/form1_layout.h"
#include "pimbolo/game_window.h"
#include "pimbolo/midend.h"
#include "pimbolo/tform1.h"
#include "timer1.h"

class Label;
class Picture;
class PushButton;

class Form1 final : public QWidget, public pimbolo::GameWindow, private pimbolo::FocusWindow {
    Q_OBJECT
public:
    explicit Form1(QString applicationTitle, QWidget* parent = nullptr);

    int ballTop(int ball) const override;
    void setBallTop(int ball, int top) override;
    void setButton1Enabled(bool enabled) override;
    void enableButton2() override;
    void setTimer1Enabled(bool enabled) override;
    void setTimer1Interval(int milliseconds) override;
    bool timer1Enabled() const override { return timer1_.isEnabled(); }
    void setLabel1Text(std::string_view text) override;
    void setLabel2Text(std::string_view text) override;
    void hideLabel2() override;
    void showMessage(std::string_view text) override;

    const pimbolo::TForm1& rules() const { return rules_; }
    // Timer1's tick as the timer delivers it; for harnesses that watch or time the ticks.
    void timer1Tick();
    Timer1& timer1() { return timer1_; }
    // The widget that plays a part of the layout.
    QWidget* widgetFor(pimbolo::layout::Role role, int ball = 0) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* makePart(const pimbolo::layout::Part& part);
    void Button2Click();
    template <typename Handler>
    void run(Handler&& handler);
    void showBox(std::string_view text, QMessageBox::Icon icon);
    Picture* ballAt(QPointF at) const;
    bool pressKey(const QKeyEvent& event);
    pimbolo::Focus platformFocus() const override;
    void giveFocus(pimbolo::Focus focus) override { giveFocus(focus, Qt::OtherFocusReason); }
    void giveFocus(pimbolo::Focus focus, Qt::FocusReason reason);
    void enableButton(pimbolo::Focus button, bool enabled) override;
    PushButton* button(pimbolo::Focus focus) const;
    void keepOnScreen();

    QString title_;
    pimbolo::TForm1 rules_{*this};
    pimbolo::Midend midend_{*this};
    Timer1 timer1_;
    std::array<QWidget*, pimbolo::layout::kParts.size()> widgets_{};  // in the table's order
    std::array<Picture*, pimbolo::kBallCount> balls_{};
    Label* label1_ = nullptr;
    Label* label2_ = nullptr;
    PushButton* button1_ = nullptr;
    PushButton* button2_ = nullptr;
    bool placing_ = true;  // until the window stands framed on the screen
    QTimer settled_;  // the window manager has stopped moving the window
};
