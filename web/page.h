// page.h: what the C++ window asks of the page (page.js), and the events the page sends back.
#pragma once

#include <cstddef>

class Form1;

extern "C" {
// Parts are bound to their elements by id: balls 1 to 9, buttons 1 (Start) and 2 (End), labels 1
// (the count) and 2 (the instructions).
void pimbolo_page_bind_ball(int ball, const char* id, std::size_t idLength);
void pimbolo_page_bind_button(int button, const char* id, std::size_t idLength);
void pimbolo_page_bind_label(int label, const char* id, std::size_t idLength);
// The page's name for a key (its key, or its code where the key alone cannot tell it) and the number
// the page passes back for it.
void pimbolo_page_bind_key(int key, const char* name, std::size_t nameLength);
void pimbolo_page_module_file(char* buffer, int size);
void pimbolo_page_set_title(const char* first, std::size_t firstLength, const char* rest, std::size_t restLength);
void pimbolo_page_show(Form1* form);

void pimbolo_page_set_top(int ball, int top);
void pimbolo_page_set_enabled(int button, bool enabled);
void pimbolo_page_focus(int focus);  // 0 the window, else a button
void pimbolo_page_set_text(int label, const char* text, std::size_t length);
void pimbolo_page_hide(int label);
bool pimbolo_page_timer_start(int milliseconds);  // false: no timer to give
void pimbolo_page_timer_stop();
// Modal: returns once the player has closed the box.
void pimbolo_page_show_box(const char* text, std::size_t length);
void pimbolo_page_end();
}
