// app_title.cpp: cutting the program file's name down to the application title.
#include "pimbolo/app_title.h"

#include "pimbolo/utf8.h"

namespace pimbolo {

TitleParts applicationTitleParts(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty()) return {};
    std::size_t first = utf8SequenceLength(static_cast<unsigned char>(name.front()));
    if (first > name.size()) first = name.size();
    return {name.substr(0, first), name.substr(first)};
}

}  // namespace pimbolo
