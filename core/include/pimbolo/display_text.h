// display_text.h: the game's texts as a toolkit shows them.
#pragma once

#include <string>
#include <string_view>

namespace pimbolo {

// The game joins lines with a lone carriage return, which toolkits show as a space or not at all;
// each one becomes the toolkit's own line break ("\n", or "\r\n" for Windows controls).
std::string displayLines(std::string_view text, std::string_view lineBreak);

}  // namespace pimbolo
