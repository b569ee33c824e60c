// placement.h: where a window or a box goes so that it is whole on the screen.
#pragma once

#include <algorithm>

namespace pimbolo {

// Screen pixels, as the platform gives them.
struct Box {
    int left;
    int top;
    int width;
    int height;
};

struct Place {
    int left;
    int top;

    friend bool operator==(const Place&, const Place&) = default;
};

// The nearest place to the frame's own where it lies whole inside the area (the screen's usable
// part). A frame larger than the area keeps its top-left corner, and so its title bar, inside it.
constexpr Place nearestPlaceInside(Box frame, Box area) {
    return {std::max(area.left, std::min(frame.left, area.left + area.width - frame.width)),
            std::max(area.top, std::min(frame.top, area.top + area.height - frame.height))};
}

// A message box: in the middle of the area, and whole on it however small the screen.
constexpr Place centredInside(Box frame, Box area) {
    const Box centred{area.left + (area.width - frame.width) / 2, area.top + (area.height - frame.height) / 2,
                      frame.width, frame.height};
    return nearestPlaceInside(centred, area);
}

// What stands beside a box's title in its title bar, in the platform's pixels: the window's icon,
// one button, and the frame's edge on either side.
struct TitleBar {
    int icon;
    int button;
    int frame;
};

// How wide a box must be to show its title whole, not cut short ("pi… lo"). Window managers draw
// titles in a bold face of their own, often larger than the one the program measures with, so a
// quarter more is allowed, with room for the icon and up to five buttons beside it.
constexpr int boxWidthForTitle(int titleWidth, TitleBar bar) {
    constexpr int kButtons = 5, kGap = 16;
    return titleWidth * 5 / 4 + bar.icon + kButtons * bar.button + 2 * bar.frame + kGap;
}

}  // namespace pimbolo
