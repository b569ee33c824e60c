// dispatch.h: how every front end runs the rules' handlers, and what an error leaves behind.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "pimbolo/game_window.h"

namespace pimbolo {

// An error that ended a handler with the timer off (the system refused it at Start or at a speed
// change) would leave a game with no ticks and Start disabled for good; the game stops instead, so
// the player can start again.
inline void stopAfterError(GameWindow& window) {
    if (window.timer1Enabled()) return;
    window.setButton1Enabled(true);
    window.enableButton2();
}

// Runs one event's handler. An error it raises ends that handler and no more, as the platform's
// own errors do; the event loop goes on. Returns the error's text for the front end's error box.
template <typename Handler>
std::optional<std::string> dispatch(GameWindow& window, Handler&& handler) {
    try {
        handler();
        return std::nullopt;
    } catch (const std::exception& error) {
        stopAfterError(window);
        return std::string(error.what());
    }
}

}  // namespace pimbolo
