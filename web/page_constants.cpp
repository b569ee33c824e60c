// page_constants.cpp: writes the numbers that cross between the page's script and the module, each
// from the game's own enum, as a script library the module is linked with; and the browser's names
// for the game's keys, pointer kinds and mouse buttons beside them. Run at build time.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "pimbolo/front_end.h"
#include "pimbolo/midend.h"
#include "pimbolo/pointer.h"

namespace {

template <typename Enum>
using Names = std::initializer_list<std::pair<std::string_view, Enum>>;

// A script object from names to the enum's values.
template <typename Enum>
std::string object(std::string_view name, Names<Enum> values) {
    std::ostringstream out;
    out << "$" << name << ": {";
    const char* separator = "";
    for (const auto& [key, value] : values) {
        out << separator << "'" << key << "': " << static_cast<long long>(value);
        separator = ", ";
    }
    out << "},\n";
    return out.str();
}

std::string library() {
    using pimbolo::Focus;
    using pimbolo::Key;
    using pimbolo::MouseButton;
    using pimbolo::PointerKind;
    std::string out =
        "// Written by the build from the game's enums (web/page_constants.cpp): the numbers the page and\n"
        "// the module pass each other.\n"
        "mergeInto(LibraryManager.library, {\n";
    out += object<Focus>("Focus", {{"Form", Focus::Form}, {"Button1", Focus::Button1}, {"Button2", Focus::Button2}});
    out += object<pimbolo::BoxKind>("BoxKind",
                                    {{"Message", pimbolo::BoxKind::Message}, {"Error", pimbolo::BoxKind::Error}});
    // The browser's event.button: 0 the main button, 1 the middle (wheel) one, 2 the secondary one,
    // 3 and 4 the back and forward ones; any other is Other.
    out += object<MouseButton>("MouseButtons", {{"0", MouseButton::Left},
                                                {"1", MouseButton::Middle},
                                                {"2", MouseButton::Right},
                                                {"3", MouseButton::Back},
                                                {"4", MouseButton::Forward},
                                                {"Other", MouseButton::Other}});
    // The browser's event.buttons bits, each with the game's bit for the same button.
    out += object<unsigned>("ButtonBits", {{"1", pimbolo::kLeftBit}, {"4", pimbolo::kMiddleBit}, {"2", pimbolo::kRightBit}});
    // event.pointerType; a kind the browser adds later is taken as a mouse.
    out += object<PointerKind>("PointerKinds",
                               {{"mouse", PointerKind::Mouse}, {"touch", PointerKind::Touch}, {"pen", PointerKind::Pen}});
    // event.code for the keypad's Enter, whose event.key is plain "Enter"; event.key for the rest
    // (Shift+Tab is Tab with shiftKey).
    out += object<Key>("PageKeys",
                       {{"NumpadEnter", Key::KeypadEnter}, {" ", Key::Space}, {"Enter", Key::Return}, {"Tab", Key::Tab}});
    return out + "});\n";
}

}  // namespace

// page_constants OUT_JS
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: page_constants constants.js\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << library();
    if (!out) {
        std::cerr << "page_constants: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
