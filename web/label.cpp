// label.cpp: the labels over the page's elements (label.js).
#include "label.h"

#include <cstddef>
#include <string>

#include "pimbolo/display_text.h"

extern "C" {
void pimbolo_label_bind(pimbolo::Label label, const char* id, std::size_t idLength) noexcept;
void pimbolo_label_set_text(pimbolo::Label label, const char* text, std::size_t length) noexcept;
void pimbolo_label_hide(pimbolo::Label label) noexcept;
}

// The id crosses as pointer and length, since a string_view need not end in a zero byte.
void bindLabel(pimbolo::Label label, std::string_view id) { pimbolo_label_bind(label, id.data(), id.size()); }

void setLabelText(pimbolo::Label label, std::string_view text) {
    // Held in a named local so that the characters outlive the call below, which passes only their
    // address and their count in bytes.
    const std::string shown = pimbolo::displayLines(text, "\n");
    pimbolo_label_set_text(label, shown.data(), shown.size());
}

void hideLabel(pimbolo::Label label) { pimbolo_label_hide(label); }
