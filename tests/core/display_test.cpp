// display_test.cpp: the game's texts as the toolkits show them, and the application title.
#include <gtest/gtest.h>

#include <string>

#include "pimbolo/app_title.h"
#include "pimbolo/display_text.h"
#include "pimbolo/texts.h"

namespace {

// A row of the line-break table: displayLines gets text and lineBreak, and its result must equal
// shown byte for byte. The two views own nothing, so a row may only point at text that outlives
// the test run, as string literals do.
struct LinesCase {
    const char* name;
    std::string_view text;
    std::string_view lineBreak;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class DisplayLines : public testing::TestWithParam<LinesCase> {};

TEST_P(DisplayLines, BreakWhereTheGameBreaks) {
    EXPECT_EQ(pimbolo::displayLines(GetParam().text, GetParam().lineBreak), GetParam().shown);
}

// A CR, or a CR LF pair, becomes one lineBreak, so the three CRs of "\r\ra\r" give three breaks
// and the empty lines survive. A lone LF passes through even when lineBreak is "\r\n". The
// lambda's names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DisplayLines,
    testing::Values(LinesCase{"warningForQt", pimbolo::kIdleBallWarning, "\n",
                              "あなた、ズルしましたね\n動いていないボールがあります"},
                    LinesCase{"warningForWindows", pimbolo::kIdleBallWarning, "\r\n",
                              "あなた、ズルしましたね\r\n動いていないボールがあります"},
                    LinesCase{"crLfIsOneBreak", "a\r\nb", "\n", "a\nb"},
                    LinesCase{"emptyLinesStay", "\r\ra\r", "\n", "\n\na\n"},
                    LinesCase{"oneLineIsUnchanged", "わざと失敗しましたね", "\n", "わざと失敗しましたね"},
                    LinesCase{"lineFeedAloneIsKept", "a\nb", "\r\n", "a\nb"}),
    [](const auto& info) { return std::string(info.param.name); });

// The title comes back in two pieces: first is one whole character, however many bytes it takes,
// and rest is what follows it up to the first dot of the file name.
struct TitleCase {
    const char* name;
    std::string_view path;
    std::string_view first;
    std::string_view rest;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class TitleRule : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleRule, CutsFolderAndEverythingFromTheFirstDot) {
    const auto parts = pimbolo::applicationTitleParts(GetParam().path);
    EXPECT_EQ(parts.first, GetParam().first);
    EXPECT_EQ(parts.rest, GetParam().rest);
}

// "/opt/PIMBOLO.bin.x" loses its folder, then everything from ".bin" on, leaving "P" and "IMBOLO".
// Both kinds of slash end a folder, on any platform. The literal "\x80" "AB" is in two pieces
// because a hex escape takes in every hex digit after it, and A and B are hex digits.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleRule,
    testing::Values(TitleCase{"linuxProgram", "/usr/games/pimbolo", "p", "imbolo"},
                    TitleCase{"firstDotNotLast", "/opt/PIMBOLO.bin.x", "P", "IMBOLO"},
                    TitleCase{"windowsFolders", "C:\\Games\\Zorro.Game.exe", "Z", "orro"},
                    TitleCase{"mixedSeparators", "C:/Games\\sub/PIMBOLO.EXE", "P", "IMBOLO"},
                    TitleCase{"dotInTheFolderIsNoCut", "/home/a.b/pimbolo", "p", "imbolo"},
                    TitleCase{"webModule", "pimbolo.wasm", "p", "imbolo"},
                    TitleCase{"nameThatStartsWithADot", "/tmp/.hidden", "", ""},
                    TitleCase{"noNameAtAll", "/usr/games/", "", ""},
                    TitleCase{"firstCharacterIsWholeUtf8", "/x/\u00C9COLE.exe", "\u00C9", "COLE"},
                    TitleCase{"japaneseName", "C:\\ゲーム.exe", "ゲ", "ーム"},
                    TitleCase{"straySecondByteCountsAsOne", "\x80" "AB", "\x80", "AB"},
                    TitleCase{"truncatedSequenceStaysWhole", "\xE3\x81", "\xE3\x81", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
