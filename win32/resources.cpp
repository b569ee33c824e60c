// resources.cpp: reading the stored pictures from the program file.
#include "resources.h"

#include "wtext.h"

namespace win32 {

std::wstring resourceName(std::string_view fileName) {
    std::wstring name = widen(fileName.substr(0, fileName.find('.')));
    CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return name;
}

// As a DIB section, so the picture's own pixels (and a see-through one's alpha) are kept exactly.
HBITMAP loadBitmap(std::string_view fileName) {
    return static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), resourceName(fileName).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

HICON loadIcon(std::string_view fileName, int size) {
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), resourceName(fileName).c_str(), IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace win32
