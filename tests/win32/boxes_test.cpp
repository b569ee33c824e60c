// boxes_test.cpp: the boxes a game ends with (the verdict, the idle-ball warning) on the real
// program, and the error box of a timer the system refuses, on the window built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "form1.h"
#include "hand_timer.h"
#include "parts.h"
#include "pimbolo/texts.h"
#include "timer1.h"
#include "wtext.h"

namespace driver {
namespace {

// A whole game to its verdict, the box it ends with, and the idle-ball warning of the next one.
TEST(Boxes, AGameToItsVerdictBoxAndTheIdleBallWarning) {
    Game g;
    ASSERT_NE(g.form, nullptr) << "the window appears";
    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    EXPECT_FALSE(IsWindowVisible(g.part(Role::InstructionsLabel))) << "Start hides the instructions";
    g.clicks({5, 5, 1, 1});  // up, then down again: they fall past the limit within five ticks
    HWND box = g.waitForBox();
    EXPECT_NE(box, nullptr) << "a fall ends the game with a box";
    if (box != nullptr) {
        const BoxView v = view(box);
        EXPECT_EQ(v.caption, L"Pimbolo") << "the box carries the application title";
        EXPECT_EQ(v.text, win32::widen(pimbolo::verdictFor(4))) << "the verdict for four clicks";
        EXPECT_TRUE(v.buttons == std::vector<std::wstring>{L"OK"} && !v.icon) << "one OK button and no icon";
        EXPECT_TRUE(v.centred && v.onScreen) << "the box is centred on the screen and wholly on it";
        EXPECT_FALSE(IsWindowEnabled(g.form)) << "the window takes no input while the box is open";
        const HWND ok = FindWindowExW(box, nullptr, L"Button", nullptr);
        EXPECT_TRUE(waitFor([&] { return g.focus() == ok; })) << "the box's OK has the keyboard";
        // Real clicks on a ball and on Start must not count; the real Escape after them comes in the
        // same queue, so once it has closed the box they have been handled while it was open.
        mouseClick(g, centreOf(3));
        const lay::Rect& start = lay::partFor(Role::StartButton).place;
        mouseClick(g, {start.left + start.width / 2, start.top + start.height / 2});
        sendKey(Key::Escape);
        EXPECT_TRUE(waitFor([&] { return g.box() == nullptr; })) << "Escape closes the box";
    }
    EXPECT_TRUE(waitFor([&] { return IsWindowEnabled(g.part(Role::StartButton)) != FALSE; })) << "Start is enabled again";
    ASSERT_TRUE(g.settle());
    EXPECT_NE(IsWindowEnabled(g.part(Role::StartButton)), FALSE) << "a click on Start under the box started nothing";
    EXPECT_EQ(g.count(), countShown(4)) << "the count of the last tick stays";

    ASSERT_TRUE(g.startAGame()) << "Start disables itself";
    g.clicks({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    box = g.waitForBox();
    EXPECT_NE(box, nullptr) << "21 clicks with idle balls stop the game: Label1 shows " << g.count() << ", ball 1 at "
                            << g.top(1) << ", Start " << (IsWindowEnabled(g.part(Role::StartButton)) ? "enabled" : "disabled");
    if (box != nullptr) {
        EXPECT_EQ(view(box).text, withCrLf(pimbolo::kIdleBallWarning)) << "the idle-ball warning, in two lines";
        PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_TRUE(waitFor([&] { return g.box() == nullptr; })) << "Enter closes the box";
    }
    g.press(Role::EndButton);
    EXPECT_TRUE(g.exitedWith0()) << "End ends the program with status 0";
}

enum class RefusedAt { Start, SpeedUp };

class TimerRefused : public testing::TestWithParam<RefusedAt> {};

// A refused timer shows the system's error in an error box and leaves the game stopped, so that
// Start works again, whether the system refuses it at Start or at the first speed-up (20 clicks).
// The window runs on a timer that ticks when the window's WM_TIMER comes, sent here, and that has
// none to give while told to refuse.
TEST_P(TimerRefused, StopsTheGame) {
    forgetQuit();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    win32::Form1::registerClasses(instance);
    HandTimer timer;
    win32::Form1 form(instance, L"Driver", &timer);
    form.show(SW_SHOWNORMAL);
    const HWND start = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::StartButton)));
    const HWND end = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::EndButton)));
    if (GetParam() == RefusedAt::SpeedUp) {
        SendMessageW(start, BM_CLICK, 0, 0);
        const HWND ball = GetDlgItem(form.handle(), win32::partId(lay::partFor(Role::Ball, 1)));
        for (int i = 0; i < pimbolo::kClicksForPeriodFrom20; ++i) {
            RECT at;
            GetWindowRect(ball, &at);
            MapWindowPoints(nullptr, form.handle(), reinterpret_cast<POINT*>(&at), 2);
            const int x = (at.left + at.right) / 2 + (i % 2 == 0 ? -4 : 4), y = (at.top + at.bottom) / 2;
            SendMessageW(form.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageW(form.handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        }
        ASSERT_TRUE(timer.running() && !IsWindowEnabled(start)) << "a game runs";
    }
    timer.refuse = true;
    // At Start the box opens after the press; at the speed-up, after the next tick, which the 20
    // clicks before it bring.
    const BoxView box = readBoxOpenedBy([&] {
        if (GetParam() == RefusedAt::Start) SendMessageW(start, BM_CLICK, 0, 0);
        if (GetParam() == RefusedAt::SpeedUp) SendMessageW(form.handle(), WM_TIMER, win32::WindowTimer::kId, 0);
    });
    EXPECT_TRUE(box.text == win32::widen(pimbolo::kTimerRefused) && box.caption == L"Driver" && box.icon)
        << "the out-of-resources error shows in an error box: " << box.text;
    EXPECT_TRUE(IsWindowEnabled(start) && IsWindowEnabled(end) && !timer.running())
        << "the game is stopped with both buttons enabled";
    timer.refuse = false;
    SendMessageW(start, BM_CLICK, 0, 0);
    EXPECT_TRUE(timer.running() && !IsWindowEnabled(start)) << "Start starts a game again";
}

INSTANTIATE_TEST_SUITE_P(When, TimerRefused, testing::Values(RefusedAt::Start, RefusedAt::SpeedUp),
                         [](const testing::TestParamInfo<RefusedAt>& info) {
                             return std::string(info.param == RefusedAt::Start ? "AtStart" : "AtTheSpeedUp");
                         });

}  // namespace
}  // namespace driver
