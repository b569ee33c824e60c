// apptitle.cpp: the game's rule cuts the module's file name; the page lower-cases the rest
// (apptitle.js), with the browser's Unicode case mappings.
#include "apptitle.h"

#include <array>
#include <cstddef>

#include "pimbolo/app_title.h"

extern "C" {
void pimbolo_apptitle_module_file(char* buffer, int size) noexcept;
void pimbolo_apptitle_set(const char* first, std::size_t firstLength, const char* rest, std::size_t restLength) noexcept;
}

void setApplicationTitle() {
    std::array<char, 1024> path{};
    pimbolo_apptitle_module_file(path.data(), static_cast<int>(path.size()));
    const pimbolo::TitleParts title = pimbolo::applicationTitleParts(path.data());
    pimbolo_apptitle_set(title.first.data(), title.first.size(), title.rest.data(), title.rest.size());
}
