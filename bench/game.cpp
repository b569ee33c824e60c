// game.cpp: the real game window, built as the game builds it, in scripted runs for the benchmarks.
//   bench_game cost TICKS [full]  one ball kept moving for TICKS ticks; prints the CPU time per
//                                 tick ("full": the whole window repainted after every tick)
//   bench_game ticks PER_PERIOD   plays through the 100, 80 and 60 ms periods, PER_PERIOD ticks
//                                 each; prints the error of every interval against its period
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <map>
#include <vector>

#include <QTimerEvent>
#include <array>
#include <functional>

#include "apptitle.h"
#include "common.h"
#include "form1.h"
#include "qtext.h"
#include "startup.h"
#include "timer1.h"

namespace {

namespace lay = pimbolo::layout;
using lay::Role;

// The system's own timer, as the game runs on it, with a word to the benchmark around each tick:
// before the game takes it and after.
class WatchedTimer final : public PreciseTimer {
public:
    std::function<void()> beforeTick, afterTick;

    bool start(int milliseconds) override {
        running_ = PreciseTimer::start(milliseconds);
        period_ = milliseconds;
        return running_;
    }
    void stop() override {
        running_ = false;
        PreciseTimer::stop();
    }
    bool running() const { return running_; }
    int period() const { return period_; }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (beforeTick) beforeTick();
        PreciseTimer::timerEvent(event);
        if (afterTick) afterTick();
    }

private:
    bool running_ = false;
    int period_ = 0;
};

// The game's window as the player sees it: its parts, found once by their names in the layout, and
// the way each ball went in the last tick.
struct Window {
    Window(Form1& form, WatchedTimer& timer) : form(form), timer(timer), start(part(Role::StartButton)) {
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
            const auto i = static_cast<std::size_t>(ball - 1);
            balls[i] = part(Role::Ball, ball);
            tops[i] = balls[i]->y();
        }
    }
    QWidget* part(Role role, int ball = 0) const {
        return form.findChild<QWidget*>(qtext(lay::partFor(role, ball).name), Qt::FindDirectChildrenOnly);
    }

    Form1& form;
    WatchedTimer& timer;
    QWidget* start;
    std::array<QWidget*, pimbolo::kBallCount> balls{};
    std::array<int, pimbolo::kBallCount> tops{};
    std::array<int, pimbolo::kBallCount> falling{};  // moved down in the last tick

    int top(int ball) const { return balls[static_cast<std::size_t>(ball - 1)]->y(); }
    void clickBall(int ball) const {
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {},
                          balls[static_cast<std::size_t>(ball - 1)]->geometry().center());
    }
    void pressStart() const { QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, start->geometry().center()); }
    // After a tick: which way each ball went.
    void ticked() {
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
            const auto i = static_cast<std::size_t>(ball - 1);
            const int now = top(ball);
            falling[i] = now > tops[i];
            tops[i] = now;
        }
    }
    // Sends back up any ball that is falling low, so the game goes on.
    void keepInTheAir(int ball) const {
        if (falling[static_cast<std::size_t>(ball - 1)] && top(ball) > 230) clickBall(ball);
    }
};

int runCost(Window& window, int ticks, bool fullRepaint) {
    int seen = 0;
    double cpuAtStart = 0;
    window.timer.beforeTick = [&] {
        if (seen == 0) cpuAtStart = bench::cpuSeconds();
    };
    window.timer.afterTick = [&] {
        window.ticked();
        if (fullRepaint) window.form.update();
        window.keepInTheAir(1);
        if (++seen > ticks) {
            std::printf("cpu-ms-per-tick %.4f\n", (bench::cpuSeconds() - cpuAtStart) * 1000.0 / ticks);
            QApplication::quit();
        }
    };
    QTimer::singleShot(200, [&] {
        window.pressStart();
        window.clickBall(1);
    });
    return QApplication::exec();
}

struct Tick {
    long long at;
    int intervalAfter;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * double(v.size() - 1) + 0.5);
    return v[i];
}

void printAccuracy(const std::vector<Tick>& ticks) {
    std::map<int, std::vector<double>> errors;
    // An interval counts when the period did not change in the tick that began its wait.
    for (std::size_t i = 2; i < ticks.size(); ++i) {
        if (ticks[i - 2].intervalAfter != ticks[i - 1].intervalAfter) continue;
        const int period = ticks[i - 1].intervalAfter;
        const double ms = double(ticks[i].at - ticks[i - 1].at) / 1e6;
        errors[period].push_back(std::abs(ms - period));
    }
    for (auto it = errors.rbegin(); it != errors.rend(); ++it) {
        std::printf("period %d ms: intervals %zu, median error %.3f ms, p95 error %.3f ms\n", it->first,
                    it->second.size(), percentile(it->second, 0.5), percentile(it->second, 0.95));
    }
}

// 9 clicks launch every ball; extra pairs of clicks on ball 1 keep its direction and raise the
// count to 20, then to 40, after PER_PERIOD ticks at each period.
int runAccuracy(Window& window, int perPeriod) {
    std::vector<Tick> ticks;
    int inPeriod = 0;
    int clicks = 0;  // since Start; each click on a ball counts during a game
    long long at = 0;
    const auto click = [&](int ball) {
        window.clickBall(ball);
        ++clicks;
    };
    window.timer.beforeTick = [&] { at = bench::monotonicNs(); };
    window.timer.afterTick = [&] {
        ticks.push_back({at, window.timer.period()});
        window.ticked();
        for (int ball = 1; ball <= 9; ++ball) {
            if (window.falling[static_cast<std::size_t>(ball - 1)] && window.top(ball) > 230) click(ball);
        }
        if (++inPeriod < perPeriod) return;
        inPeriod = 0;
        const int target = clicks < 20 ? 20 : clicks < 40 ? 40 : -1;
        if (target < 0 || !window.timer.running()) {
            printAccuracy(ticks);
            QApplication::quit();
            return;
        }
        while (clicks < target) {
            click(1);
            click(1);
        }
    };
    QTimer::singleShot(200, [&] {
        window.pressStart();
        for (int ball = 1; ball <= 9; ++ball) click(ball);
    });
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setUpApplication();
    const QStringList args = QCoreApplication::arguments();
    auto owned = std::make_unique<WatchedTimer>();
    WatchedTimer& timer = *owned;
    Form1 form(applicationTitle(QCoreApplication::applicationFilePath()), std::move(owned));
    Window window(form, timer);
    if (args.value(1) == QLatin1String("cost")) {
        form.show();
        return runCost(window, args.value(2, QStringLiteral("100")).toInt(), args.value(3) == QLatin1String("full"));
    }
    form.show();
    return runAccuracy(window, args.value(2, QStringLiteral("50")).toInt());
}
