// timer1.h: the system's timer that Timer1 runs on: the window's own timer, whose WM_TIMER ends
// each wait.
#pragma once

#include <windows.h>

#include "pimbolo/front_end.h"

namespace win32 {

class WindowTimer final : public pimbolo::SystemTimer {
public:
    // The window's WM_TIMER with this id is the end of a wait.
    static constexpr UINT_PTR kId = 1;

    // The window the timer runs on, once it exists: until then the system has no timer to give.
    void attach(HWND owner) { owner_ = owner; }
    bool start(int milliseconds) override;
    void stop() override;

private:
    HWND owner_ = nullptr;
};

}  // namespace win32
