// apptitle.h: the application title, made from the program file's name.
#pragma once

#include <string>

namespace win32 {

// "C:\Games\PIMBOLO.bin.exe" gives "Pimbolo": no folder, nothing from the first dot on, and every
// character after the first in lower case.
std::wstring applicationTitle(const std::wstring& programFilePath);
// The title of the program file this process runs.
std::wstring runningProgramTitle();

}  // namespace win32
