// window_test.cpp: the real program's window and its parts, its title, how it closes, and its size
// and place on dense and small screens.
#include <gtest/gtest.h>

#include "driver.h"
#include "pimbolo/texts.h"
#include "wtext.h"

namespace driver {
namespace {

TEST(Window, OpensAsLaidOut) {
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    EXPECT_EQ(textOf(g.form), win32::widen(lay::kForm1.caption)) << "caption";
    RECT client, outer;
    GetClientRect(g.form, &client);
    GetWindowRect(g.form, &outer);
    EXPECT_TRUE(client.right == lay::kForm1.clientWidth && client.bottom == lay::kForm1.clientHeight)
        << "client area size";
    EXPECT_TRUE(outer.left == lay::kForm1.outerLeft && outer.top == lay::kForm1.outerTop)
        << "the window opens at its laid-out place where it fits: " << outer.left << "," << outer.top;
    const LONG style = GetWindowLongW(g.form, GWL_STYLE);
    EXPECT_TRUE((style & WS_THICKFRAME) == 0 && (style & WS_MINIMIZEBOX) && (style & WS_MAXIMIZEBOX) &&
                (style & WS_SYSMENU))
        << "fixed border with system menu, minimise and maximise";
    for (const lay::Part& part : lay::kParts) {
        const RECT r = g.place(g.part(part.role, part.ball));
        const lay::Rect& p = part.place;
        EXPECT_TRUE(r.left == p.left && r.top == p.top && r.right == p.left + p.width && r.bottom == p.top + p.height)
            << "every part at its laid-out place: " << part.name;
    }
    EXPECT_EQ(g.count(), win32::widen(lay::partFor(Role::CountLabel).caption)) << "Label1 shows its caption";
    EXPECT_EQ(textOf(g.part(Role::InstructionsLabel)), withCrLf(pimbolo::kInstructions))
        << "Label2 shows the instructions, a line at each of their line breaks";
    EXPECT_TRUE(textOf(g.part(Role::StartButton)) == win32::widen(lay::partFor(Role::StartButton).caption) &&
                textOf(g.part(Role::EndButton)) == win32::widen(lay::partFor(Role::EndButton).caption))
        << "button captions";
    EXPECT_TRUE(waitFor([&] { return g.focus() == g.part(Role::StartButton); }))
        << "the keyboard focus starts on Start";
    PostMessageW(g.form, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(g.exitedWith0()) << "the close button ends the idle program with status 0";
}

TEST(Window, CloseButtonEndsARunningGame) {
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    PostMessageW(g.form, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(g.exitedWith0()) << "the close button ends a running game with status 0";
}

TEST(Window, BoxTitleFollowsTheFileName) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring copy = std::wstring(temp) + L"ZORRO.Game.exe";
    ASSERT_TRUE(CopyFileW(programPath().c_str(), copy.c_str(), FALSE)) << "a copy of the program";
    const struct RemovedAtTheEnd {  // once the program started from it has ended
        const std::wstring& path;
        ~RemovedAtTheEnd() { DeleteFileW(path.c_str()); }
    } removed{copy};
    Game g(copy);
    ASSERT_NE(g.form, nullptr) << "the window appears";
    g.press(Role::StartButton);
    g.clicks({1, 1});
    const HWND box = g.waitForBox();
    EXPECT_TRUE(box != nullptr && view(box).caption == L"Zorro")
        << "a copy named ZORRO.Game.exe titles its boxes Zorro: " << (box ? view(box).caption : L"no box");
    EXPECT_EQ(textOf(g.form), win32::widen(lay::kForm1.caption)) << "the window keeps its own caption";
}

// On a 192 dpi screen everything is twice as large and every picture pixel a crisp 2x2 block.
TEST(Window, TwiceAsLargeAt192Dpi) {
    const ScreenDpi dpi(192);
    Game g(programPath(), 192);
    ASSERT_NE(g.form, nullptr) << "the window appears";
    RECT client;
    GetClientRect(g.form, &client);
    EXPECT_TRUE(client.right == 2 * lay::kForm1.clientWidth && client.bottom == 2 * lay::kForm1.clientHeight)
        << "the client area is twice the layout's: " << client.right << "x" << client.bottom;
    const auto twice = [](const lay::Rect& r) {
        return RECT{2 * r.left, 2 * r.top, 2 * (r.left + r.width), 2 * (r.top + r.height)};
    };
    const auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; };
    const RECT ball = g.place(g.ball(1)), bar = g.place(g.part(Role::FloorBar));
    EXPECT_TRUE(same(ball, twice(lay::partFor(Role::Ball, 1).place)) &&
                same(bar, twice(lay::partFor(Role::FloorBar).place)))
        << "ball 1 and the floor bar stand at twice their places";
    HDC dc = GetDC(g.form);
    const int x = ball.left, y = ball.top;
    // The ball's middle is blue once the screen shows it painted.
    EXPECT_TRUE(waitFor([&] { return GetPixel(dc, x + 32, y + 32) == RGB(0, 0, 255); })) << "ball 1 is painted";
    // Row 0 of the ball: columns 11 and 12 are see-through and outline, so device columns 22-23
    // show the background and 24-25 are black, on both device rows.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    bool crisp = true;
    for (int dy = 0; dy < 2; ++dy) {
        crisp = crisp && GetPixel(dc, x + 22, y + dy) == face && GetPixel(dc, x + 23, y + dy) == face &&
                GetPixel(dc, x + 24, y + dy) == RGB(0, 0, 0) && GetPixel(dc, x + 25, y + dy) == RGB(0, 0, 0);
    }
    ReleaseDC(g.form, dc);
    EXPECT_TRUE(crisp) << "the ball's pixels are crisp 2x2 blocks";
    // The real mouse on device pixels: the column right of ball 3 is no ball, ball 2's last is. A
    // ball launched by the first click would have moved by the tick that moves the second.
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    const RECT ball2 = g.place(g.ball(2)), ball3 = g.place(g.ball(3));
    const int row = (ball2.top + ball2.bottom) / 2;
    mouseClick(g, {ball3.right, row});
    mouseClick(g, {ball2.right - 1, row});
    EXPECT_TRUE(waitFor([&] { return g.top(2) < ball2.top; }))
        << "a real click on ball 2's last device column launches it: " << ball2.right - 1 << "," << row;
    EXPECT_EQ(g.top(3), ball3.top) << "a real click on the device column right of ball 3 launches nothing: "
                                   << ball3.right << "," << row;
    g.press(Role::StartButton);
    g.clicks({1, 1});
    const HWND box = g.waitForBox();
    EXPECT_TRUE(box != nullptr && view(box).onScreen) << "the verdict box is wholly on the screen";
}

// At three times the size the window is larger than the room below and right of its laid-out
// place: it opens at the nearest place where it is wholly on the screen.
TEST(Window, WhollyOnAScreenTooSmallForItsPlace) {
    const ScreenDpi dpi(288);
    Game g(programPath(), 288);
    ASSERT_NE(g.form, nullptr) << "the window appears";
    RECT outer, work;
    GetWindowRect(g.form, &outer);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const std::wstring where = number(outer.left) + L"," + number(outer.top) + L"-" + number(outer.right) + L"," +
                               number(outer.bottom) + L" on " + number(work.right) + L"x" + number(work.bottom);
    EXPECT_TRUE(outer.right - outer.left <= work.right - work.left && outer.bottom - outer.top <= work.bottom - work.top)
        << "the window is smaller than the screen (else this case proves nothing): " << where;
    EXPECT_TRUE(outer.left >= work.left && outer.top >= work.top && outer.right <= work.right &&
                outer.bottom <= work.bottom)
        << "the whole window is on the screen: " << where;
    EXPECT_TRUE(outer.right == work.right || outer.bottom == work.bottom)
        << "it moved no further than it had to: " << where;
}

}  // namespace
}  // namespace driver
