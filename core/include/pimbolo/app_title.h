// app_title.h: the application title, made from the program file's name.
#pragma once

#include <string_view>

namespace pimbolo {

// The title is the file's name without its folder and without everything from its first dot, with
// every character after the first in lower case. Lower case is the platform's to give (it knows
// the Unicode case mappings its users expect), so this cuts the name and splits off the first
// character (one UTF-8 code point) for the front end to join with `rest` in lower case.
struct TitleParts {
    std::string_view first;
    std::string_view rest;
};

// Folders end at '/' and at '\\', so a Windows path is cut the same on every platform.
TitleParts applicationTitleParts(std::string_view programFilePath);

}  // namespace pimbolo
