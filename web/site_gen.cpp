// site_gen.cpp: writes the game page from the layout table, and lists every character the game
// shows (for the font subset) and every picture with how it is drawn. Run at build time.
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "pimbolo/app_title.h"
#include "pimbolo/display_text.h"
#include "pimbolo/form1_layout.h"
#include "pimbolo/shown_texts.h"
#include "pimbolo/texts.h"
#include "pimbolo/utf8.h"
#include "web_texts.h"

namespace lay = pimbolo::layout;

namespace {

std::string escapeHtml(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void replaceAll(std::string& text, std::string_view marker, std::string_view value) {
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
        text.replace(at, marker.size(), value);
    }
}

// Pictures are served as PNG, their see-through colour already made transparent.
std::string pngName(std::string_view picture) { return std::string(picture.substr(0, picture.rfind('.'))) + ".png"; }

std::string place(const lay::Rect& r, int zIndex) {
    std::ostringstream out;
    out << "left:" << r.left << "px;top:" << r.top << "px;width:" << r.width << "px;height:" << r.height
        << "px;z-index:" << zIndex;
    return out.str();
}

// A part's place lives in the stylesheet (a strict host allows no style attributes), by its id.
std::string attributes(const lay::Part& part, std::string_view classes) {
    std::string out = "id=\"" + std::string(part.name) + "\" class=\"" + std::string(classes) + "\"";
    if (!part.hint.empty()) out += " title=\"" + escapeHtml(part.hint) + "\"";
    return out;
}

std::string partRule(const lay::Part& part, int zIndex) {
    std::string style = place(part.place, zIndex);
    if (part.fontPixels != 0) style += ";font-size:" + std::to_string(part.fontPixels) + "px";
    // Lines in the window's face stand as far apart as every front end sets them.
    if (part.kind == lay::PartKind::Label && part.fontPixels == 0) {
        style += ";line-height:" + std::to_string(lay::kForm1.linePixels) + "px";
    }
    return "#" + std::string(part.name) + "{" + style + "}\n";
}

// The page's own face: the game's font cut down to the characters it shows, served with the page,
// so it is asked for before the faces the game falls back on.
constexpr std::string_view kPageFace = "Pimbolo P Gothic";

// The page's font-family list: its own face, the game's fallbacks, then the browser's sans-serif.
std::string fontFamilies() {
    std::string out = "\"" + std::string(kPageFace) + "\"";
    for (const std::string_view face : lay::kFallbackFaces) out += ", \"" + std::string(face) + "\"";
    return out + ", sans-serif";
}

// The stylesheet with its face names filled in.
std::string stylesheet(std::string style) {
    replaceAll(style, "@PAGE_FACE@", kPageFace);
    replaceAll(style, "@FONT_FAMILIES@", fontFamilies());
    return style;
}

// The buttons lie above every picture and label.
constexpr int kButtonLayer = 100;

std::string partElement(const lay::Part& part) {
    const std::string caption = escapeHtml(pimbolo::displayLines(part.caption, "\n"));
    switch (part.kind) {
    case lay::PartKind::Picture:
        return "<img " + attributes(part, part.stretch ? "picture stretch" : "picture") + " src=\"pictures/" +
               pngName(part.picture) + "\" alt=\"\" draggable=\"false\">";
    case lay::PartKind::Label:
        return "<div " + attributes(part, part.wordWrap ? "label wrap" : "label") + ">" + caption + "</div>";
    case lay::PartKind::PushButton:
        return "<button type=\"button\" " + attributes(part, "button") + ">" + caption + "</button>";
    }
    return {};
}

std::string partsHtml() {
    std::string out;
    for (const lay::Part& part : lay::kParts) out += partElement(part) + "\n";
    return out;
}

// The window's size and every part's place, appended to the page's stylesheet.
std::string partsCss() {
    std::string out = "\n/* The window and its parts, placed by the layout table. */\n#" +
                      std::string(lay::kForm1.name) + "{width:" + std::to_string(lay::kForm1.clientWidth) +
                      "px;height:" + std::to_string(lay::kForm1.clientHeight) +
                      "px;font-size:" + std::to_string(lay::kForm1.fontPixels) + "px}\n";
    int order = 0;
    for (const lay::Part& part : lay::kParts) {
        ++order;
        out += partRule(part, part.kind == lay::PartKind::PushButton ? kButtonLayer + order : order);
    }
    return out;
}

// Every character the game can show in its own font: its texts, the box's button and the page's
// own notices. The boxes' title is the browser's to lower-case, so the font step adds its characters
// as the page's script shows it.
std::string shownCharacters() {
    std::string all = lay::everyShownText();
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

// Sizes an installed app's icon is asked for in, each a PNG of its own beside the icon file.
constexpr std::array<int, 2> kIconSizes{192, 512};

// Every file the page serves from the stored pictures, a line each: the stored name, the served
// name and how it is made (transparent, opaque, copy, or icon with its size in pixels).
std::string picturesList() {
    std::string out;
    std::set<std::string_view> listed;
    for (const lay::Part& part : lay::kParts) {
        if (part.picture.empty() || !listed.insert(part.picture).second) continue;
        out += std::string(part.picture) + " " + pngName(part.picture) +
               (part.transparent ? " transparent" : " opaque") + "\n";
    }
    const std::string icon(lay::kForm1.icon);
    out += icon + " " + icon + " copy\n";
    const std::string base = icon.substr(0, icon.rfind('.'));
    for (const int size : kIconSizes) {
        out += icon + " " + base + "-" + std::to_string(size) + ".png icon " + std::to_string(size) + "\n";
    }
    return out;
}

std::string page(std::string page) {
    // The template's own comment is not served: every first visit would download it.
    if (const std::size_t from = page.find("<!--"), to = page.find("-->\n");
        from != std::string::npos && to != std::string::npos) {
        page.erase(from, to + 4 - from);
    }
    replaceAll(page, "@CAPTION@", escapeHtml(lay::kForm1.caption));
    replaceAll(page, "@ICON@", "pictures/" + std::string(lay::kForm1.icon));
    replaceAll(page, "@FORM@", lay::kForm1.name);
    replaceAll(page, "@PARTS@\n", partsHtml());
    replaceAll(page, "@OK@", escapeHtml(web::kOk));
    replaceAll(page, "@ENDED@", escapeHtml(web::kEnded));
    replaceAll(page, "@PLAY_AGAIN@", escapeHtml(web::kPlayAgain));
    replaceAll(page, "@LOAD_FAILED@", escapeHtml(web::kLoadFailed));
    replaceAll(page, "@PAGE_FAILED@", escapeHtml(web::kPageFailed));
    replaceAll(page, "@RELOAD@", escapeHtml(web::kReload));
    replaceAll(page, "@FILE_FAILED@", escapeHtml(web::kOpenThroughServer));
    replaceAll(page, "@NO_WASM@", escapeHtml(web::kNoWebAssembly));
    replaceAll(page, "@NO_SCRIPT@", escapeHtml(web::kNoScript));
    replaceAll(page, "@NOT_STARTED@", escapeHtml(web::kNotStarted));
    return page;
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

// What the page must show, as the layout table and the rules give it, for the page's tests.
std::string facts(std::string_view moduleFile) {
    std::ostringstream out;
    // The boxes' title as the rules cut it from the module's name; the page lower-cases the rest.
    const pimbolo::TitleParts title = pimbolo::applicationTitleParts(moduleFile);
    out << "{\n  \"caption\": " << json(lay::kForm1.caption) << ",\n  \"title\": {\"first\": " << json(title.first)
        << ", \"rest\": " << json(title.rest) << "},\n  \"pageFace\": " << json(kPageFace)
        << ",\n  \"form\": {\"name\": " << json(lay::kForm1.name) << ", \"width\": " << lay::kForm1.clientWidth
        << ", \"height\": " << lay::kForm1.clientHeight << ", \"fontPixels\": " << lay::kForm1.fontPixels
        << ", \"linePixels\": " << lay::kForm1.linePixels
        << ", \"icon\": " << json(lay::kForm1.icon) << "},\n  \"parts\": [";
    const char* separator = "\n";
    for (const lay::Part& p : lay::kParts) {
        out << separator << "    {\"name\": " << json(p.name) << ", \"role\": " << json(roleName(p.role))
            << ", \"ball\": " << p.ball << ", \"left\": " << p.place.left << ", \"top\": " << p.place.top
            << ", \"width\": " << p.place.width << ", \"height\": " << p.place.height
            << ", \"caption\": " << shown(p.caption) << ", \"hint\": " << json(p.hint)
            << ", \"picture\": " << json(p.picture)
            << ", \"fontPixels\": " << (p.fontPixels != 0 ? p.fontPixels : lay::kForm1.fontPixels)
            << ", \"transparent\": " << (p.transparent ? "true" : "false") << "}";
        separator = ",\n";
    }
    out << "\n  ],\n  \"instructions\": " << shown(pimbolo::kInstructions)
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
        << ", \"notStarted\": " << json(web::kNotStarted)
        << "}\n}\n";
    return out.str();
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// site_gen TEMPLATE INDEX_HTML CHARACTERS PICTURES MODULE_FILE FACTS CSS_TEMPLATE CSS
int main(int argc, char** argv) {
    if (argc != 9) {
        std::cerr << "usage: site_gen template.html index.html characters.txt pictures.txt module.wasm facts.json "
                     "template.css page.css\n";
        return 2;
    }
    const auto read = [](const char* path, std::string& text) {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in || in.eof()) return true;
        std::cerr << "site_gen: cannot read " << path << "\n";
        return false;
    };
    std::string templateText, styleText;
    if (!read(argv[1], templateText) || !read(argv[7], styleText)) return 1;
    if (!writeFile(argv[2], page(templateText)) || !writeFile(argv[3], shownCharacters()) ||
        !writeFile(argv[4], picturesList()) || !writeFile(argv[6], facts(argv[5])) ||
        !writeFile(argv[8], stylesheet(styleText) + partsCss())) {
        std::cerr << "site_gen: cannot write its output\n";
        return 1;
    }
    return 0;
}
