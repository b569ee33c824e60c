// display_text.cpp: the game's line breaks as toolkits show them.
#include "pimbolo/display_text.h"

namespace pimbolo {

std::string displayLines(std::string_view text, std::string_view lineBreak) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.append(lineBreak);
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;  // a CR LF pair is one break too
    }
    return out;
}

}  // namespace pimbolo
