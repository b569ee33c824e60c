// shown_texts.h: every text the game shows in its own font, for checking and subsetting fonts.
#pragma once

#include <cstdint>
#include <string>

#include "pimbolo/form1_layout.h"
#include "pimbolo/texts.h"

namespace pimbolo {

// The rules' texts (every verdict, every character of a count), the window's caption and its
// parts' captions and hints; lines still joined by the game's carriage returns. A front end adds
// the texts of its own (a box's button, the page's notices).
inline std::string everyShownText() {
    std::string all;
    for (std::int32_t count = -1; count <= 81; ++count) all += verdictFor(count);
    all += countText(-1234567890);  // every digit, the sign and the unit
    all += kIdleBallWarning;
    all += kInstructions;
    all += kTimerRefused;
    all += layout::kForm1.caption;
    for (const layout::Part& part : layout::kParts) {
        all += part.caption;
        all += part.hint;
    }
    return all;
}

}  // namespace pimbolo
