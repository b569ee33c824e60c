// resources.h: the pictures compiled into the program file, and how they are read.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace win32 {

// A stored picture's resource name: its file name's stem in capitals ("ball1.bmp" is BALL1), as
// the build writes them into the resource script from the layout's list.
std::wstring resourceName(std::string_view fileName);

HBITMAP loadBitmap(std::string_view fileName);  // the caller deletes it
HICON loadIcon(std::string_view fileName, int size);

}  // namespace win32
