// layout_facts.cpp: prints the window's layout as shell assignments, so that the end-to-end scripts
// aim at the places the layout table gives instead of numbers of their own.
#include <iostream>
#include <string_view>

#include "pimbolo/form1_layout.h"

namespace lay = pimbolo::layout;

namespace {

constexpr std::string_view shellName(lay::Role role) {
    switch (role) {
    case lay::Role::Ball: return "BALL";
    case lay::Role::FloorBar: return "FLOOR_BAR";
    case lay::Role::CountLabel: return "COUNT_LABEL";
    case lay::Role::InstructionsLabel: return "INSTRUCTIONS_LABEL";
    case lay::Role::StartButton: return "START_BUTTON";
    case lay::Role::EndButton: return "END_BUTTON";
    }
    return "";
}

}  // namespace

// Every part as NAME=(left top width height) in client pixels; the balls as BALL1 to BALL9.
int main() {
    std::cout << "FORM_WIDTH=" << lay::kForm1.clientWidth << "\nFORM_HEIGHT=" << lay::kForm1.clientHeight << "\n";
    for (const lay::Part& part : lay::kParts) {
        const lay::Rect& r = part.place;
        std::cout << shellName(part.role);
        if (part.ball != 0) std::cout << part.ball;
        std::cout << "=(" << r.left << ' ' << r.top << ' ' << r.width << ' ' << r.height << ")\n";
    }
    return 0;
}
