// site_gen.cpp: writes the game's facts as one JSON file: the window and its parts as the layout
// table has them, every text the rules and the page show, the characters the page's font must hold
// and the stored pictures. The page's build renders the site from it (web/site.py), and the tests
// read it for the places and texts they check. Run at build time; it writes nothing else.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "pimbolo/app_title.h"
#include "pimbolo/display_text.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/shown_texts.h"
#include "pimbolo/texts.h"
#include "pimbolo/tform1.h"
#include "pimbolo/utf8.h"
#include "web_texts.h"

namespace lay = pimbolo::layout;

namespace {

// The page's own face: the game's font cut down to the characters it shows, served with the page,
// so it is asked for before the faces the game falls back on.
constexpr std::string_view kPageFace = "Pimbolo P Gothic";

// Every character the game can show in its own font: its texts, the box's button and the page's
// own notices. The boxes' title is the browser's to lower-case, so the page's build adds its
// characters as the page's script shows it.
std::string shownCharacters() {
    std::string all = pimbolo::everyShownText();
    for (const std::string_view text :
         {web::kOk, web::kEnded, web::kPlayAgain, web::kLoadFailed, web::kPageFailed, web::kReload}) {
        all += text;
    }
    // One of each, without the line breaks (which are no glyphs).
    std::set<std::string> seen;
    std::string out;
    for (std::size_t i = 0; i < all.size();) {
        const std::size_t length = pimbolo::utf8SequenceLength(static_cast<unsigned char>(all[i]));
        const std::string character = all.substr(i, length);
        i += length;
        if (character == "\r" || character == "\n") continue;
        if (seen.insert(character).second) out += character;
    }
    return out;
}

std::string json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr std::string_view kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string shown(std::string_view text) { return json(pimbolo::displayLines(text, "\n")); }

constexpr std::string_view roleName(lay::Role role) {
    switch (role) {
    case lay::Role::Ball: return "Ball";
    case lay::Role::FloorBar: return "FloorBar";
    case lay::Role::CountLabel: return "CountLabel";
    case lay::Role::InstructionsLabel: return "InstructionsLabel";
    case lay::Role::StartButton: return "StartButton";
    case lay::Role::EndButton: return "EndButton";
    }
    return "";
}

constexpr std::string_view kindName(lay::PartKind kind) {
    switch (kind) {
    case lay::PartKind::Picture: return "Picture";
    case lay::PartKind::Label: return "Label";
    case lay::PartKind::PushButton: return "PushButton";
    }
    return "";
}

constexpr std::string_view flag(bool on) { return on ? "true" : "false"; }

template <typename List, typename Write>
void list(std::ostream& out, const List& items, Write write) {
    const char* separator = "";
    for (const auto& item : items) {
        out << separator;
        write(item);
        separator = ", ";
    }
}

// The game's facts: the window, its parts in the layout table's order (each with its place in
// client pixels, its caption and hint as shown, its picture and how it is drawn), the steps Start
// gives the balls, the rules' texts, the page's own texts and the characters its font must hold. The boxes' title is the one the
// rules cut from the module's file name.
std::string facts(std::string_view moduleFile) {
    std::ostringstream out;
    const pimbolo::TitleParts title = pimbolo::applicationTitleParts(moduleFile);
    out << "{\n  \"caption\": " << json(lay::kForm1.caption) << ",\n  \"title\": {\"first\": " << json(title.first)
        << ", \"rest\": " << json(title.rest) << "},\n  \"pageFace\": " << json(kPageFace)
        << ",\n  \"fallbackFaces\": [";
    list(out, lay::kFallbackFaces, [&](std::string_view face) { out << json(face); });
    out << "],\n  \"form\": {\"name\": " << json(lay::kForm1.name) << ", \"width\": " << lay::kForm1.clientWidth
        << ", \"height\": " << lay::kForm1.clientHeight << ", \"fontPixels\": " << lay::kForm1.fontPixels
        << ", \"linePixels\": " << lay::kForm1.linePixels
        << ", \"icon\": " << json(lay::kForm1.icon) << "},\n  \"parts\": [";
    const char* separator = "\n";
    for (const lay::Part& p : lay::kParts) {
        out << separator << "    {\"name\": " << json(p.name) << ", \"role\": " << json(roleName(p.role))
            << ", \"kind\": " << json(kindName(p.kind))
            << ", \"ball\": " << p.ball << ", \"left\": " << p.place.left << ", \"top\": " << p.place.top
            << ", \"width\": " << p.place.width << ", \"height\": " << p.place.height
            << ", \"caption\": " << shown(p.caption) << ", \"hint\": " << json(p.hint)
            << ", \"picture\": " << json(p.picture)
            << ", \"fontPixels\": " << (p.fontPixels != 0 ? p.fontPixels : lay::kForm1.fontPixels)
            << ", \"ownFont\": " << flag(p.fontPixels != 0) << ", \"transparent\": " << flag(p.transparent)
            << ", \"stretch\": " << flag(p.stretch) << ", \"wordWrap\": " << flag(p.wordWrap) << "}";
        separator = ",\n";
    }
    // The stored pictures, each once: the window's icon, then the parts' in the table's order; and
    // the ones drawn see-through.
    std::set<std::string_view> listed{lay::kForm1.icon};
    out << "\n  ],\n  \"pictures\": [" << json(lay::kForm1.icon);
    for (const lay::Part& p : lay::kParts) {
        if (!p.picture.empty() && listed.insert(p.picture).second) out << ", " << json(p.picture);
    }
    out << "],\n  \"seeThroughPictures\": [";
    list(out, lay::kSeeThroughPictures, [&](std::string_view picture) { out << json(picture); });
    out << "],\n  \"startSteps\": [";
    list(out, pimbolo::kStartSteps, [&](std::int32_t step) { out << step; });
    out << "],\n  \"instructions\": " << shown(pimbolo::kInstructions)
        << ",\n  \"idleBallWarning\": " << shown(pimbolo::kIdleBallWarning)
        << ",\n  \"timerRefused\": " << shown(pimbolo::kTimerRefused) << ",\n  \"verdicts\": [";
    for (std::int32_t count = 0; count <= 81; ++count) out << (count ? ", " : "") << shown(pimbolo::verdictFor(count));
    out << "],\n  \"countTexts\": [";
    for (std::int32_t count = 0; count <= 81; ++count) out << (count ? ", " : "") << json(pimbolo::countText(count));
    out << "],\n  \"page\": {\"ok\": " << json(web::kOk) << ", \"ended\": " << json(web::kEnded)
        << ", \"playAgain\": " << json(web::kPlayAgain) << ", \"loadFailed\": " << json(web::kLoadFailed)
        << ", \"pageFailed\": " << json(web::kPageFailed) << ", \"reload\": " << json(web::kReload)
        << ", \"openThroughServer\": " << json(web::kOpenThroughServer)
        << ", \"noWebAssembly\": " << json(web::kNoWebAssembly) << ", \"noScript\": " << json(web::kNoScript)
        << ", \"notStarted\": " << json(web::kNotStarted) << ", \"stalled\": " << json(web::kStalled)
        << ", \"sandboxed\": " << json(web::kSandboxed)
        << "},\n  \"characters\": " << json(shownCharacters()) << "\n}\n";
    return out.str();
}

}  // namespace

// site_gen MODULE_FILE FACTS_JSON: MODULE_FILE is the name of the page's module (pimbolo.wasm),
// from which the rules make the boxes' title.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: site_gen MODULE_FILE facts.json\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << facts(argv[1]);
    out.close();
    if (!out) {
        std::cerr << "site_gen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
