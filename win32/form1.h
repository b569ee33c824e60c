// form1.h: Form1, the game's one window on the plain Win32 API: built from the layout table, it
// turns the system's mouse, key, focus and timer messages and the closing of its boxes into the
// game's events, and draws what the game says.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "label.h"
#include "picture.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/front_end.h"
#include "pimbolo/game.h"
#include "pushbutton.h"
#include "timer1.h"

namespace win32 {

inline constexpr wchar_t kFormClass[] = L"TForm1";

class Form1 final : public pimbolo::FrontEnd {
public:
    static bool registerClasses(HINSTANCE instance);
    // Check created() before use: with no display there is no window to build. timer: the one
    // Timer1 runs on, the window's own unless one is given (a test's, that it drives by hand or
    // that refuses); the window's WM_TIMER with WindowTimer::kId ends its wait.
    Form1(HINSTANCE instance, std::wstring applicationTitle, pimbolo::SystemTimer* timer = nullptr);
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    bool created() const { return hwnd_ != nullptr; }
    DWORD creationError() const { return creationError_; }  // GetLastError's code when not created
    HWND handle() const { return hwnd_; }
    void show(int showCommand);
    // The keys of the window and its buttons; true when the message was the game's to handle.
    bool translateKeys(MSG& msg);

private:
    // What the game asks of the window.
    void drawBall(int ball, int top) override;
    void showLabelText(pimbolo::Label label, std::string_view text) override;
    void hideLabel2() override { label2_->hide(); }
    void enableButton(pimbolo::Focus button, bool enabled) override;
    pimbolo::Focus platformFocus() const override;
    void giveFocus(pimbolo::Focus focus, pimbolo::FocusCause cause) override;
    void clickButton(pimbolo::Focus button) override;
    void showBox(pimbolo::BoxKind kind, std::string_view text) override;
    void closeWindow() override;

    // The box the game asked for, opened from the window's own message once the game's call has
    // returned.
    struct Box {
        pimbolo::BoxKind kind;
        std::string text;
    };
    void openBox();

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void createParts();
    HWND makePart(const pimbolo::layout::Part& part);
    void keepOnScreen();
    LRESULT onNotify(const NMHDR& header);
    void onButtonDown(pimbolo::MouseButton button, LPARAM lParam);
    void onButtonUp(pimbolo::MouseButton button, WPARAM wParam, LPARAM lParam);
    pimbolo::PointerEvent pointerEvent(pimbolo::MouseButton button, LPARAM lParam) const;
    void paintAtOnce(const RECT& area);
    pimbolo::Focus focusedPart() const;
    HWND button(pimbolo::Focus focus) const;
    int scaled(int pixels) const;

    HWND hwnd_ = nullptr;
    DWORD creationError_ = 0;
    int dpi_ = 96;
    double scale_ = 1;  // device pixels per layout pixel
    std::wstring title_;
    WindowTimer ownTimer_;  // runs on the window once CreateWindowExW has made it
    pimbolo::SystemTimer& timer_;
    pimbolo::Game game_;
    std::optional<Box> box_;
    bool releasingCapture_ = false;  // the window lets the mouse go itself: no press is lost
    std::array<std::unique_ptr<Picture>, pimbolo::kBallCount> balls_;
    std::unique_ptr<Picture> image10_;
    std::unique_ptr<Label> label1_, label2_;
    std::unique_ptr<PushButton> button1_, button2_;
    HWND tooltip_ = nullptr;
    HFONT font_ = nullptr;
    HFONT hintFont_ = nullptr;  // only where the system's tooltip font cannot draw the hints
};

}  // namespace win32
