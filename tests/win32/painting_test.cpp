// painting_test.cpp: what the screen shows of the balls and the labels: a moved ball at once and
// whole in every frame, and a label's lines at the layout's pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver.h"
#include "form1.h"
#include "hand_timer.h"
#include "label.h"
#include "parts.h"
#include "pimbolo/game_window.h"
#include "pimbolo/texts.h"
#include "timer1.h"

namespace driver {
namespace {

// A moved ball is drawn at its new place, and its old place cleared, before the window takes its
// next message: the screen never shows a ball late, or in two places. The window's ticks are its
// WM_TIMER messages, sent here one after another with no other message between them.
TEST(Painting, AMovedBallIsDrawnAtOnce) {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    HandTimer timer;
    win32::Form1 form(instance, L"Driver", &timer);
    form.show(SW_SHOWNORMAL);
    const HWND start = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::StartButton)));
    SendMessageW(start, BM_CLICK, 0, 0);  // Start hides the instructions, which would cover the risen ball
    ASSERT_TRUE(timer.running()) << "Start starts the timer";
    const lay::Rect& place = lay::partFor(Role::Ball, 1).place;
    const int centreX = place.left + place.width / 2, centreY = place.top + place.height / 2;
    SendMessageW(form.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centreX, centreY));
    SendMessageW(form.handle(), WM_LBUTTONUP, 0, MAKELPARAM(centreX, centreY));
    // The first paint, done now, as the window would do it in its loop.
    RedrawWindow(form.handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const int risen = place.top - 2 * place.height;
    const HWND ball = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::Ball, 1)));
    const auto topNow = [&] {
        RECT at;
        GetWindowRect(ball, &at);
        MapWindowPoints(nullptr, form.handle(), reinterpret_cast<POINT*>(&at), 2);
        return at.top;
    };
    const DWORD background = backgroundPixel();
    // How many pixels of a row, away from the ball's see-through corners, are not background: read
    // from a window's own pixels at (left, y) of that window.
    const auto drawnIn = [&](HWND hwnd, int left, int y) {
        HDC dc = GetDC(hwnd);
        HDC memory = CreateCompatibleDC(dc);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), place.width, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP row = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, row);
        BitBlt(memory, 0, 0, place.width, 1, dc, left, y, SRCCOPY);
        GdiFlush();
        const auto* pixel = static_cast<const DWORD*>(bits);
        int drawn = 0;
        for (int x = 2; x < place.width - 2; ++x) drawn += (pixel[x] & 0xFFFFFF) != background;
        SelectObject(memory, old);
        DeleteObject(row);
        DeleteDC(memory);
        ReleaseDC(hwnd, dc);
        return drawn;
    };
    // The ball's own window shows what stands where it is now; the window's, what its old place shows.
    const int middle = place.height / 2;
    const int before = drawnIn(ball, 0, middle);
    EXPECT_GT(before, 0) << "the ball is drawn at its place before the move";
    // The clicked ball rises a step a tick: ticks until it stands at least two of its heights higher.
    for (int ticks = 0; topNow() > risen && ticks < place.height; ++ticks) {
        SendMessageW(form.handle(), WM_TIMER, win32::WindowTimer::kId, 0);
    }
    ASSERT_LE(topNow(), risen) << "the ticks raise the clicked ball";
    const int atNew = drawnIn(ball, 0, middle), atOld = drawnIn(form.handle(), place.left, place.top + middle);
    EXPECT_TRUE(atNew > 0 && atOld == 0) << "the ball is drawn at its new place and gone from the old at once: "
                                         << atNew << " pixels drawn at the new place, " << atOld << " at the old";
}

// Moving balls are shown whole and in one place in every frame of the screen: the rows of each
// ball's columns that are not background make one run exactly as tall as the ball. A ball shown in
// two places makes a longer run or two; one half drawn (its old place erased before its new one is
// painted) a shorter one.
TEST(Painting, MovingBallsAreWholeInEveryFrame) {
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    g.clicks({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const lay::Part& last = lay::partFor(Role::Ball, pimbolo::kBallCount);
    const int width = last.place.left + last.place.width, height = last.place.height;
    const int rows = lay::partFor(Role::FloorBar).place.top;  // above it, only balls stand in their columns
    HDC window = GetDC(g.form);
    HDC memory = CreateCompatibleDC(window);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -rows, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP strip = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, strip);
    const DWORD background = backgroundPixel();
    const auto* pixel = static_cast<const DWORD*>(bits);
    const auto readFrame = [&] {
        BitBlt(memory, 0, 0, width, rows, window, 0, 0, SRCCOPY);
        GdiFlush();
    };
    // Frames count from the first that shows the instructions gone: Start hid them, and on a busy
    // machine their place may be repainted a while after.
    const lay::Rect& instructions = lay::partFor(Role::InstructionsLabel).place;
    EXPECT_TRUE(waitFor([&] {
        readFrame();
        for (int y = instructions.top; y < instructions.top + instructions.height; ++y) {
            for (int x = 0; x < width; ++x) {
                if ((pixel[y * width + x] & 0xFFFFFF) != background) return false;
            }
        }
        return true;
    })) << "the instructions are gone from the screen once the game runs";
    // Frames are read back to back while the balls rise, until ball 1 has risen this far: the
    // balls' own progress says when they have been watched long enough, however slow the ticks.
    const int risen = lay::partFor(Role::Ball, 1).place.top - 100;
    int frames = 0, broken = 0, tallest = 0, shortest = height;
    const DWORD start = GetTickCount();
    while (g.top(1) >= risen && GetTickCount() - start < static_cast<DWORD>(kPatienceMs)) {
        readFrame();
        ++frames;
        bool seenBroken = false;
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
            const int left = lay::partFor(Role::Ball, ball).place.left;
            int first = -1, lastRow = -1, drawn = 0;
            for (int y = 0; y < rows; ++y) {
                bool any = false;
                for (int x = left; x < left + height; ++x) any = any || (pixel[y * width + x] & 0xFFFFFF) != background;
                if (!any) continue;
                if (first < 0) first = y;
                lastRow = y;
                ++drawn;
            }
            const int span = first < 0 ? 0 : lastRow - first + 1;
            if (span != height || drawn != span) {
                seenBroken = true;
                tallest = std::max(tallest, span);
                shortest = std::min(shortest, drawn);
            }
        }
        if (seenBroken) ++broken;
    }
    SelectObject(memory, old);
    DeleteObject(strip);
    DeleteDC(memory);
    ReleaseDC(g.form, window);
    EXPECT_LT(g.top(1), risen) << "the balls rose while they were watched";
    EXPECT_TRUE(frames > 100 && broken == 0) << "no frame shows a moving ball in two places or half drawn: " << broken
                                             << " of " << frames << " frames, runs of " << shortest << " to "
                                             << tallest << " rows";
}

// The lines of a label stand the layout's line pitch apart on the screen, whatever height the
// face would give them: lines of one short stroke each make one run of ink rows per line. The
// label is the instructions' own kind, in the window's face, on a window of its own.
TEST(Painting, ALabelsLinesStandTheLinePitchApart) {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    win32::Form1 form(instance, L"Driver");
    const HWND instructions = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::InstructionsLabel)));
    const auto font = reinterpret_cast<HFONT>(SendMessageW(instructions, WM_GETFONT, 0, 0));
    const HWND parent = CreateWindowExW(0, L"STATIC", L"Driver", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                                        lay::kForm1.clientWidth, lay::kForm1.clientHeight, nullptr, nullptr,
                                        instance, nullptr);
    ASSERT_NE(parent, nullptr) << "a window for the label";
    win32::Label shown(parent, lay::partFor(Role::InstructionsLabel), 96, font);
    shown.setCaption("\u4e00\r\u4e00\r\u4e00\r\u4e00");  // 一, four times
    const HWND label = shown.handle();
    int width = 0, height = 0;
    const std::vector<DWORD> pixels = clientPixels(label, width, height);
    const DWORD background = backgroundPixel();
    std::vector<int> tops;
    bool inked = false;
    for (int y = 0; y < height; ++y) {
        bool any = false;
        for (int x = 0; x < width; ++x) any = any || pixels[static_cast<std::size_t>(y * width + x)] != background;
        if (any && !inked) tops.push_back(y);
        inked = any;
    }
    std::wstring seen;
    for (const int top : tops) seen += number(top) + L" ";
    bool even = tops.size() == 4;
    for (std::size_t i = 1; even && i < tops.size(); ++i) even = tops[i] - tops[i - 1] == lay::kForm1.linePixels;
    EXPECT_TRUE(even) << "four lines, each its line pitch below the last: lines' ink from rows " << seen;
    DestroyWindow(parent);
}

}  // namespace
}  // namespace driver
