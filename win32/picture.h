// picture.h: a picture part: a stored bitmap, drawn see-through as the build made it, or stretched.
// The mouse goes through it to the window, which asks the game what lies under the pointer.
#pragma once

#include <windows.h>

#include "pimbolo/form1_layout.h"

namespace win32 {

class Picture {
public:
    static bool registerClass(HINSTANCE instance);

    Picture(HWND form, const pimbolo::layout::Part& part, int dpi);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Moves the picture to this top, in device pixels, without drawing anything: the window paints
    // the place it left and the place it now covers (Form1::drawBall).
    void moveTo(int top);
    // Where the picture stands in the window's client area, in device pixels.
    RECT place() const;
    // Draws the picture into dc with its top-left corner at (left, top), over what dc holds there:
    // the see-through pixels show it.
    void drawInto(HDC dc, int left, int top) const;
    HWND handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void paint();

    HBITMAP bitmap_;
    bool transparent_;
    HWND hwnd_ = nullptr;
};

}  // namespace win32
