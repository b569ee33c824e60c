// timer1.cpp: the window's timer.
#include "timer1.h"

namespace win32 {

// SetTimer on a running timer restarts its wait, and the system never queues more than one
// WM_TIMER. A timer it refuses leaves none running.
bool WindowTimer::start(int milliseconds) {
    if (owner_ != nullptr && SetTimer(owner_, kId, static_cast<UINT>(milliseconds), nullptr) != 0) return true;
    stop();
    return false;
}

void WindowTimer::stop() {
    if (owner_ != nullptr) KillTimer(owner_, kId);
}

}  // namespace win32
