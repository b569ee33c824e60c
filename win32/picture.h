// picture.h: a picture part: a stored bitmap, transparent by its bottom-left colour or stretched,
// and for a ball the press and release that make a click.
#pragma once

#include <windows.h>

#include <functional>

#include "pimbolo/click_gesture.h"
#include "pimbolo/form1_layout.h"

namespace win32 {

class Picture {
public:
    static bool registerClass(HINSTANCE instance);

    Picture(HWND form, const pimbolo::layout::Part& part, int dpi);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    void onClick(std::function<void()> handler) { clicked_ = std::move(handler); }
    // Moves the picture to this top, in device pixels, and repaints the place it left and the place
    // it now covers at once, so that no frame shows it in both.
    void moveTo(int top);
    HWND handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void paint();
    void release(LPARAM lParam);

    HBITMAP bitmap_;
    bool transparent_;
    COLORREF key_;
    pimbolo::ClickGesture gesture_;
    std::function<void()> clicked_;
    HWND hwnd_ = nullptr;
};

}  // namespace win32
