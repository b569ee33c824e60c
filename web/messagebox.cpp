// messagebox.cpp: the message box over the page's dialog (messagebox.js).
#include "messagebox.h"

#include <cstddef>

// Opens the box and returns at once; the page shows the text's line breaks.
extern "C" void pimbolo_messagebox_show(pimbolo::BoxKind kind, const char* text, std::size_t length) noexcept;

void showMessageBox(pimbolo::BoxKind kind, std::string_view text) { pimbolo_messagebox_show(kind, text.data(), text.size()); }
