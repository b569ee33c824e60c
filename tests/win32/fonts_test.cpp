// fonts_test.cpp: the faces the game's texts, its box and its hints are drawn in, in the prefix with
// the game's face replaced (Fonts) and in the plain one without (FontFallback), where Wine finds the
// desktop's IPA face and the Windows faces of the list are missing.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver.h"
#include "form1.h"
#include "messagebox.h"
#include "parts.h"
#include "pimbolo/shown_texts.h"
#include "pimbolo/texts.h"
#include "wtext.h"

namespace driver {
namespace {

// Every character the game shows, its fixed captions and hints included.
std::wstring everyGameText() {
    std::wstring shown;
    for (wchar_t c : win32::widen(pimbolo::everyShownText())) {
        if (c != L'\r') shown += c;
    }
    return shown;
}

// The characters of `text` that the font selected into dc has no glyph for.
std::wstring missingGlyphs(HDC dc, const std::wstring& text) {
    std::vector<WORD> glyphs(text.size());
    GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    std::wstring missing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (glyphs[i] == 0xFFFF && text[i] >= L' ' && missing.find(text[i]) == std::wstring::npos) missing += text[i];
    }
    return missing;
}

// The face the game asked for is the face it got, and that face draws every character it shows.
void expectGameFont(const std::wstring& expectedFace) {
    const std::wstring& face = win32::gameFontFace();
    EXPECT_EQ(face, expectedFace) << "the game's texts are drawn in the expected face";
    HFONT font = win32::gameFont(12);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    wchar_t matched[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, matched);
    EXPECT_EQ(face, std::wstring(matched)) << "the font the system matched is the face asked for";
    const std::wstring missing = missingGlyphs(dc, everyGameText());
    EXPECT_TRUE(missing.empty()) << "the face has a glyph for every character the game shows: missing " << missing;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}

// Whatever font the system gives its message boxes, the game's box draws every character of its
// text, holds it whole and keeps its button centred below it.
void expectBoxDrawsItsText() {
    std::wstring missing = L"no box";
    bool holdsText = false, buttonCentred = false;
    const BoxView box = readBoxOpenedBy(
        [] { win32::showModalMessage(nullptr, L"Driver", pimbolo::kIdleBallWarning); },
        [&](HWND box) {
            const HWND label = GetDlgItem(box, 0xFFFF);
            HDC dc = GetDC(label);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
            const std::wstring text = textOf(label);
            missing = missingGlyphs(dc, text);
            RECT need{0, 0, 10000, 0}, have, client;
            DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(label, dc);
            GetClientRect(label, &have);
            holdsText = need.right <= have.right && need.bottom <= have.bottom;
            GetClientRect(box, &client);
            const HWND ok = FindWindowExW(box, nullptr, L"Button", nullptr);
            RECT button;
            GetWindowRect(ok, &button);
            MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&button), 2);
            // The system's own layout leaves a few pixels more on the left; a box widened for its
            // text without moving the button would be off by half the growth.
            buttonCentred = std::abs(button.left - (client.right - button.right)) <= 8;
        });
    EXPECT_TRUE(missing.empty()) << "the box's font has a glyph for every character of its text: missing " << missing;
    EXPECT_TRUE(holdsText) << "the box's text is whole in its place";
    EXPECT_TRUE(buttonCentred) << "the box's button is centred";
    EXPECT_TRUE(box.onScreen && box.centred) << "the box is centred on the screen and wholly on it";
}

// Whatever font the system gives its tooltips, the game's hints draw every character.
void expectHintsDrawTheirText() {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    const win32::Form1 form(instance, L"Driver");
    struct Search {
        HWND owner, found;
    } search{form.handle(), nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t cls[32] = {};
            GetClassNameW(hwnd, cls, 32);
            if (lstrcmpiW(cls, TOOLTIPS_CLASSW) != 0 || GetWindow(hwnd, GW_OWNER) != s->owner) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.found, nullptr) << "the window has its tooltips";
    std::string hints;
    for (const lay::Part& part : lay::kParts) hints += part.hint;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(search.found, WM_GETFONT, 0, 0)));
    const std::wstring missing = missingGlyphs(dc, win32::widen(hints));
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(missing.empty()) << "the tooltips' font has a glyph for every character of the hints: missing "
                                 << missing;
}

TEST(Fonts, TheGamesOwnFaceDrawsItsTexts) { expectGameFont(win32::widen(lay::kForm1.fontFace)); }
TEST(Fonts, ABoxDrawsItsText) { expectBoxDrawsItsText(); }
TEST(Fonts, TheHintsDrawTheirText) { expectHintsDrawTheirText(); }

TEST(FontFallback, WithoutTheGamesFaceTheFirstInstalledJapaneseUiFace) { expectGameFont(L"IPAPGothic"); }
TEST(FontFallback, WithoutTheGamesFaceABoxStillDrawsItsText) { expectBoxDrawsItsText(); }
TEST(FontFallback, WithoutTheGamesFaceTheHintsStillDrawTheirText) { expectHintsDrawTheirText(); }

}  // namespace
}  // namespace driver
