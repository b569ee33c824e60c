// picture.h: a ball's picture on the page: the element the layout names, moved where the game says.
#pragma once

#include <string_view>

void bindPicture(int ball, std::string_view id);
// Moves ball 1 to 9 to this top; the browser repaints the place it left and the one it covers.
void setPictureTop(int ball, int top);
