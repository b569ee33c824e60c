// utf8.h: the one reading of UTF-8 the game's code uses, for its titles, texts and tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pimbolo {

// The length of the UTF-8 sequence that starts with this byte; a stray byte counts as one.
constexpr std::size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// The text's characters, one UTF-8 sequence each (a sequence cut off at the end is kept whole).
inline std::u32string utf32(std::string_view utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = utf8SequenceLength(lead);
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        out.push_back(code);
        i += length;
    }
    return out;
}

}  // namespace pimbolo
