// test_names.h: a table row's name as GoogleTest names a case: letters and digits, each word
// capitalised ("the ball's last column" is TheBallSLastColumn).
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace driver {

inline std::string testName(std::string_view row) {
    std::string name;
    bool wordStarts = true;
    for (const char c : row) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            wordStarts = true;
            continue;
        }
        name += wordStarts ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStarts = false;
    }
    return name;
}

}  // namespace driver
