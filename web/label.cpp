// label.cpp: the labels over the page's elements (label.js).
#include "label.h"

#include <cstddef>

extern "C" {
void pimbolo_label_bind(pimbolo::Label label, const char* id, std::size_t idLength) noexcept;
void pimbolo_label_set_text(pimbolo::Label label, const char* text, std::size_t length) noexcept;
void pimbolo_label_hide(pimbolo::Label label) noexcept;
}

void bindLabel(pimbolo::Label label, std::string_view id) { pimbolo_label_bind(label, id.data(), id.size()); }

// The text as the game wrote it; the page shows its line breaks (label.js).
void setLabelText(pimbolo::Label label, std::string_view text) { pimbolo_label_set_text(label, text.data(), text.size()); }

void hideLabel(pimbolo::Label label) { pimbolo_label_hide(label); }
