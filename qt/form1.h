// form1.h: Form1, the game's one window on Qt: built from the layout table, it carries out the
// rules' window operations and passes clicks and ticks to the rules.
#pragma once

#include <QWidget>
#include <array>

#include "pimbolo/game_window.h"
#include "pimbolo/tform1.h"
#include "timer1.h"

class Label;
class Picture;
class PushButton;

class Form1 final : public QWidget, public pimbolo::GameWindow {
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
    const QString& applicationTitle() const { return title_; }

private:
    void Button2Click();
    // Runs one event's handler; an error it raises ends that handler and is reported in an error
    // box, and the event loop goes on.
    template <typename Handler>
    void dispatch(Handler&& handler);
    void reportError(const std::exception& error);

    QString title_;
    pimbolo::TForm1 rules_{*this};
    Timer1 timer1_;
    std::array<Picture*, pimbolo::kBallCount> balls_{};
    Label* label1_ = nullptr;
    Label* label2_ = nullptr;
    PushButton* button1_ = nullptr;
    PushButton* button2_ = nullptr;
};
