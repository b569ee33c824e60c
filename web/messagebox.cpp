// messagebox.cpp: the message box over the page's dialog (messagebox.js).
#include "messagebox.h"

#include <cstddef>
#include <string>

#include "pimbolo/display_text.h"

// Opens the box and returns at once.
extern "C" void pimbolo_messagebox_show(pimbolo::BoxKind kind, const char* text, std::size_t length) noexcept;

void showMessageBox(pimbolo::BoxKind kind, std::string_view text) {
    const std::string shown = pimbolo::displayLines(text, "\n");
    pimbolo_messagebox_show(kind, shown.data(), shown.size());
}
