// messagebox.cpp: the message box over the page's dialog (messagebox.js).
#include "messagebox.h"

#include <cstddef>
#include <string>

#include "pimbolo/display_text.h"

// Returns to its caller only once the player has closed the box (one of ASYNCIFY_IMPORTS).
extern "C" void pimbolo_messagebox_show(pimbolo::BoxKind kind, const char* text, std::size_t length);

void showMessageBox(pimbolo::BoxKind kind, std::string_view text) {
    const std::string shown = pimbolo::displayLines(text, "\n");
    pimbolo_messagebox_show(kind, shown.data(), shown.size());
}
