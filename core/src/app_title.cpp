// app_title.cpp: cutting the program file's name down to the application title.
#include "pimbolo/app_title.h"

namespace pimbolo {
namespace {

// The length of the UTF-8 sequence that starts with this byte; a stray byte counts as one.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

TitleParts applicationTitleParts(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) return {};
    std::size_t first = sequenceLength(static_cast<unsigned char>(name.front()));
    if (first > name.size()) first = name.size();
    return {name.substr(0, first), name.substr(first)};
}

}  // namespace pimbolo
