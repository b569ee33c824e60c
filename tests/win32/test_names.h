// test_names.h: a table row as GoogleTest names a case, in letters, digits and underscores: its
// words joined by '_', a lone '-' (none) as "none", a minus sign as "minus" and '@' as "at"
// ("press 2, release 2@-1,16  -" is press_2_release_2_at_minus1_16_none).
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <string_view>

namespace driver {

inline std::string testName(std::string_view row) {
    std::istringstream words{std::string(row)};
    std::string name;
    const auto separate = [&] {
        if (!name.empty() && name.back() != '_') name += '_';
    };
    for (std::string word; words >> word;) {
        separate();
        if (word == "-") {
            name += "none";
            continue;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            const char c = word[i];
            const bool digitNext = i + 1 < word.size() && std::isdigit(static_cast<unsigned char>(word[i + 1])) != 0;
            if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
                name += c;
            } else if (c == '-' && digitNext) {
                name += "minus";
            } else if (c == '@') {
                separate();
                name += "at_";
            } else {
                separate();
            }
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

}  // namespace driver
