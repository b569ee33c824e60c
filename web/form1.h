// form1.h: Form1, the game's one window on the page: bound to the page's elements by the layout
// table's roles, it draws what the game says and passes the page's events to the game.
#pragma once

#include <string_view>

#include "pimbolo/front_end.h"
#include "pimbolo/game.h"
#include "pimbolo/form1_layout.h"
#include "timer1.h"

class Form1 final : public pimbolo::FrontEnd {
public:
    Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Runs FormCreate and puts the window on the page.
    void show();
    // The page's events reach the game through it (see the calls in form1.cpp and pushbutton.cpp; the
    // timer's ticks come through its own).
    pimbolo::Game& game() { return game_; }
    // A press on the window: the keyboard comes back to it.
    void pressed();

    void drawBall(int ball, int top) override;
    void showLabelText(pimbolo::Label label, std::string_view text) override;
    void hideLabel2() override;
    void enableButton(pimbolo::Focus button, bool enabled) override;
    pimbolo::Focus platformFocus() const override;
    void giveFocus(pimbolo::Focus focus, pimbolo::FocusCause cause) override;
    void clickButton(pimbolo::Focus button) override;
    void showBox(pimbolo::BoxKind kind, std::string_view text) override;
    void closeWindow() override;

private:
    void bindPart(const pimbolo::layout::Part& part);

    PageTimer timer1_;
    // The page has no double-click time of its own: the game's is the desktop's.
    pimbolo::Game game_{*this, timer1_};
};
