// form1.h: Form1, the game's one window on the plain Win32 API: built from the layout table, it
// carries out the rules' window operations and passes clicks and ticks to the rules.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <stdexcept>
#include <string>

#include "pimbolo/game_window.h"
#include "pimbolo/tform1.h"
#include "pimbolo/timer_rules.h"

namespace win32 {

inline constexpr wchar_t kFormClass[] = L"TForm1";
inline constexpr wchar_t kPictureClass[] = L"TImage";

// Child control ids: the layout's rows in order, from 1.
inline constexpr int kFirstPartId = 1;

std::wstring widen(std::string_view utf8);
// Lone carriage returns become CR LF, the line break every Windows control understands.
std::wstring displayText(std::string_view utf8);

class Timer1 {
public:
    Timer1(HWND owner, int intervalMs) : owner_(owner), rules_(intervalMs) {}
    void setEnabled(bool enabled) { apply(rules_.setEnabled(enabled)); }
    void setInterval(int milliseconds) { apply(rules_.setInterval(milliseconds)); }
    bool isEnabled() const { return rules_.enabled(); }
    static constexpr UINT_PTR kId = 1;
    void refuseTimers(bool refuse) { refuse_ = refuse; }  // for tests: no timer left to give

private:
    void apply(pimbolo::TimerRules::Action action);
    HWND owner_;
    pimbolo::TimerRules rules_;
    bool refuse_ = false;
};

class Form1 final : public pimbolo::GameWindow {
public:
    static bool registerClasses(HINSTANCE instance);
    Form1(HINSTANCE instance, std::wstring applicationTitle);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    HWND handle() const { return hwnd_; }
    void show(int showCommand);
    // Keyboard handling of a plain window: Tab between the buttons, Space and Enter press them.
    bool translateKeys(MSG& msg);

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

    Timer1& timer1() { return timer1_; }
    void ballClicked(int ball);

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void createParts(HINSTANCE instance);
    int scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    template <typename Handler>
    void dispatch(Handler&& handler);
    void reportError(const std::exception& error);

    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    std::wstring title_;
    pimbolo::TForm1 rules_{*this};
    Timer1 timer1_{nullptr, 100};
    std::array<HWND, pimbolo::kBallCount> balls_{};
    std::array<int, pimbolo::kBallCount> tops_{};
    HWND label1_ = nullptr, label2_ = nullptr, button1_ = nullptr, button2_ = nullptr, tooltip_ = nullptr;
    HFONT font_ = nullptr, label1Font_ = nullptr;
    std::array<HBITMAP, 11> bitmaps_{};
};

// The plain modal message box, centred on the screen; returns once the player has closed it.
void showModalMessage(HWND owner, const std::wstring& title, const std::wstring& text, UINT icon);

// "C:\Games\PIMBOLO.bin.exe" gives "Pimbolo": no folder, nothing from the first dot on, every
// character after the first in lower case.
std::wstring applicationTitle(std::wstring programFilePath);
std::wstring runningProgramTitle();

}  // namespace win32
