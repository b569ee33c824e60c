// headless_timer_test.cpp: the headless timer keeps the period rules the real timers keep, so the
// games played on it mean what they would mean in a window.
#include <gtest/gtest.h>

#include "headless_window.h"

namespace {

using pimbolo::HeadlessWindow;

struct Fixture {
    Fixture() { window.onTick([this] { ++ticks; }); }
    HeadlessWindow window;
    int ticks = 0;
};

TEST(HeadlessTimer, TicksOncePerPeriodOnlyWhileEnabled) {
    Fixture f;
    EXPECT_EQ(f.window.advance(500), 0);
    f.window.setTimer1Enabled(true);
    EXPECT_EQ(f.window.advance(99), 0);
    EXPECT_EQ(f.window.advance(1), 1);
    EXPECT_EQ(f.window.advance(350), 3);
    EXPECT_EQ(f.window.elapsedInWait(), 50);
    f.window.setTimer1Enabled(false);
    EXPECT_EQ(f.window.advance(1000), 0);
    EXPECT_EQ(f.ticks, 4);
}

struct PeriodCase {
    const char* what;
    bool enabled;
    int newPeriod;
    int waitAfter;      // elapsed time of the current wait after the change
    int firstTickAt;    // ms after the change until the next tick, once enabled
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.what; }

class HeadlessTimerPeriod : public testing::TestWithParam<PeriodCase> {};

// 60 ms into a 100 ms wait, the period changes.
TEST_P(HeadlessTimerPeriod, FollowsThePeriodRules) {
    const PeriodCase& c = GetParam();
    Fixture f;
    f.window.setTimer1Enabled(true);
    f.window.advance(60);
    f.window.setTimer1Enabled(c.enabled);
    f.window.setTimer1Interval(c.newPeriod);
    EXPECT_EQ(f.window.elapsedInWait(), c.waitAfter) << c.what;
    f.window.setTimer1Enabled(true);
    EXPECT_EQ(f.window.advance(c.firstTickAt - 1), 0) << c.what;
    EXPECT_EQ(f.window.advance(1), 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HeadlessTimerPeriod,
    testing::Values(PeriodCase{"samePeriodChangesNothing", true, 100, 60, 40},
                    PeriodCase{"newPeriodRestartsTheWait", true, 80, 0, 80},
                    PeriodCase{"newPeriodWhileDisabledIsStoredAndEnablingStartsTheWait", false, 80, 60, 80},
                    PeriodCase{"enablingAgainAfterDisablingStartsAFreshWait", false, 100, 60, 100}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
