// dispatch.h: what an error that ended one of the rules' handlers leaves behind, in every window
// the rules play in.
#pragma once

#include "pimbolo/game_window.h"

namespace pimbolo {

// An error that ended a handler with the timer off (the system refused it at Start or at a speed
// change) would leave a game with no ticks and Start disabled for good; the game stops instead, so
// the player can start again. An error while the timer runs leaves the game running.
inline void stopAfterError(GameWindow& window) {
    if (window.timer1Enabled()) return;
    window.setButton1Enabled(true);
    window.enableButton2();
}

}  // namespace pimbolo
