// main.cpp: the Windows driver's command line.
// Usage: win32_driver.exe [GoogleTest's options] [--plain-prefix] PIMBOLO.EXE
//   --plain-prefix: the Wine prefix has no replacement for the game's font; only the FontFallback
//   cases run there, and they run nowhere else.
//   --gtest_filter=Mouse*: only some cases, to replay one.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver.h"

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::vector<std::wstring> args(argv + 1, argv + argc);
    const auto plainAt = std::find(args.begin(), args.end(), L"--plain-prefix");
    const bool plain = plainAt != args.end();
    if (plain) args.erase(plainAt);
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: win32_driver [GoogleTest's options] [--plain-prefix] PIMBOLO.EXE\n");
        return 2;
    }
    wchar_t full[MAX_PATH];
    GetFullPathNameW(args[0].c_str(), MAX_PATH, full, nullptr);
    driver::setProgramPath(full);

    // The font cases of the plain prefix expect another face than every other case.
    std::string filter = GTEST_FLAG_GET(filter);
    if (plain) {
        if (filter == "*") filter = "FontFallback.*";
    } else {
        filter += filter.find('-') == std::string::npos ? "-FontFallback.*" : ":FontFallback.*";
    }
    GTEST_FLAG_SET(filter, filter);
    return RUN_ALL_TESTS();
}
