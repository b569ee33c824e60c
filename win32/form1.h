// form1.h: Form1, the game's one window on the plain Win32 API: built from the layout table, it
// carries out the rules' window operations and passes clicks, keys and ticks to the rules.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "label.h"
#include "picture.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/game_window.h"
#include "pimbolo/midend.h"
#include "pimbolo/tform1.h"
#include "pushbutton.h"
#include "timer1.h"

namespace win32 {

inline constexpr wchar_t kFormClass[] = L"TForm1";

class Form1 final : public pimbolo::GameWindow, private pimbolo::FocusWindow {
public:
    static bool registerClasses(HINSTANCE instance);
    // Check created() before use: with no display there is no window to build.
    Form1(HINSTANCE instance, std::wstring applicationTitle);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    bool created() const { return hwnd_ != nullptr; }
    DWORD creationError() const { return creationError_; }  // GetLastError's code when not created
    HWND handle() const { return hwnd_; }
    void show(int showCommand);
    // The keys of the window and its buttons; true when the message was the game's to handle.
    bool translateKeys(MSG& msg);

    int ballTop(int ball) const override;
    void setBallTop(int ball, int top) override;
    void setButton1Enabled(bool enabled) override;
    void enableButton2() override;
    void setTimer1Enabled(bool enabled) override { timer1_.setEnabled(enabled); }
    void setTimer1Interval(int milliseconds) override { timer1_.setInterval(milliseconds); }
    bool timer1Enabled() const override { return timer1_.isEnabled(); }
    void setLabel1Text(std::string_view text) override { label1_->setCaption(text); }
    void setLabel2Text(std::string_view text) override { label2_->setCaption(text); }
    void hideLabel2() override { label2_->hide(); }
    void showMessage(std::string_view text) override;

    const pimbolo::TForm1& rules() const { return rules_; }
    Timer1& timer1() { return timer1_; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void createParts();
    HWND makePart(const pimbolo::layout::Part& part);
    void keepOnScreen();
    void Button2Click();
    // Runs one event's handler through the rules' dispatch.
    template <typename Handler>
    void run(Handler&& handler);
    void showBox(std::string_view text, UINT icon);
    pimbolo::Focus focusedPart() const;
    pimbolo::Focus platformFocus() const override;
    void giveFocus(pimbolo::Focus focus) override;
    void enableButton(pimbolo::Focus button, bool enabled) override;
    HWND button(pimbolo::Focus focus) const;
    int scaled(int pixels) const;

    HWND hwnd_ = nullptr;
    DWORD creationError_ = 0;
    int dpi_ = 96;
    std::wstring title_;
    pimbolo::TForm1 rules_{*this};
    pimbolo::Midend midend_{*this};
    // Built here without its window, which does not exist yet: SetTimer needs the window, so the
    // constructor builds Timer1 again, once CreateWindowExW has made it.
    Timer1 timer1_{nullptr, pimbolo::layout::kTimer1.intervalMs};
    std::array<std::unique_ptr<Picture>, pimbolo::kBallCount> balls_;
    // The rules' tops, in layout pixels. The windows stand at the scaled tops, which on a 120 or
    // 144 dpi screen are rounded and cannot be turned back into the rules' exact values.
    std::array<int, pimbolo::kBallCount> tops_{};
    std::unique_ptr<Picture> image10_;
    std::unique_ptr<Label> label1_, label2_;
    std::unique_ptr<PushButton> button1_, button2_;
    HWND tooltip_ = nullptr;
    HFONT font_ = nullptr;
    HFONT hintFont_ = nullptr;  // only where the system's tooltip font cannot draw the hints
};

}  // namespace win32
