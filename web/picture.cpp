// picture.cpp: the balls' pictures over the page's elements (picture.js).
#include "picture.h"

#include <cstddef>

extern "C" {
void pimbolo_picture_bind(int ball, const char* id, std::size_t idLength) noexcept;
void pimbolo_picture_set_top(int ball, int top) noexcept;
}

void bindPicture(int ball, std::string_view id) { pimbolo_picture_bind(ball, id.data(), id.size()); }
void setPictureTop(int ball, int top) { pimbolo_picture_set_top(ball, top); }
