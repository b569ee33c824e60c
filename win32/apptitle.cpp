// apptitle.cpp: the application title rule.
#include "apptitle.h"

#include <windows.h>

#include "pimbolo/app_title.h"
#include "wtext.h"

namespace win32 {

// CharLowerBuffW lower-cases as Windows does for its users' language, which is what the title of
// a Windows program should follow.
std::wstring applicationTitle(const std::wstring& programFilePath) {
    const std::string path = narrow(programFilePath);
    const pimbolo::TitleParts parts = pimbolo::applicationTitleParts(path);
    std::wstring rest = widen(parts.rest);
    if (!rest.empty()) CharLowerBuffW(rest.data(), static_cast<DWORD>(rest.size()));
    return widen(parts.first) + rest;
}

std::wstring runningProgramTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return applicationTitle(path);
}

}  // namespace win32
