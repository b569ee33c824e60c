// messagebox.h: the game's plain modal message box: the application title as caption, one OK button
// that Enter and Escape press, centred on the screen and always wholly on it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win32 {

// Shows the box and returns once the player has closed it. icon: 0 or an MB_ICON... flag.
void showModalMessage(HWND owner, const std::wstring& title, std::string_view text, UINT icon = 0);

}  // namespace win32
