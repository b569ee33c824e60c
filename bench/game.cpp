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

#include "apptitle.h"
#include "common.h"
#include "form1.h"
#include "startup.h"

namespace {

using pimbolo::layout::Role;

void clickBall(Form1& form, int ball) {
    const QWidget* image = form.widgetFor(Role::Ball, ball);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, image->geometry().center());
}

void pressStart(Form1& form) {
    const QWidget* start = form.widgetFor(Role::StartButton);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, start->geometry().center());
}

// Sends back down any ball that is falling low, so the game goes on.
void keepInTheAir(Form1& form, int ball) {
    if (form.rules().BallStep(ball) > 0 && form.ballTop(ball) > 230) clickBall(form, ball);
}

int runCost(Form1& form, int ticks, bool fullRepaint) {
    int seen = 0;
    double cpuAtStart = 0;
    form.timer1().onTick([&] {
        if (seen == 0) cpuAtStart = bench::cpuSeconds();
        form.timer1Tick();
        if (fullRepaint) form.update();
        keepInTheAir(form, 1);
        if (++seen > ticks) {
            std::printf("cpu-ms-per-tick %.4f\n", (bench::cpuSeconds() - cpuAtStart) * 1000.0 / ticks);
            QApplication::quit();
        }
    });
    QTimer::singleShot(200, [&] {
        pressStart(form);
        clickBall(form, 1);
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
int runAccuracy(Form1& form, int perPeriod) {
    std::vector<Tick> ticks;
    int inPeriod = 0;
    form.timer1().onTick([&] {
        const long long at = bench::monotonicNs();
        form.timer1Tick();
        ticks.push_back({at, form.timer1().interval()});
        for (int ball = 1; ball <= 9; ++ball) keepInTheAir(form, ball);
        if (++inPeriod < perPeriod) return;
        inPeriod = 0;
        const int target = form.rules().ClickCount() < 20 ? 20 : form.rules().ClickCount() < 40 ? 40 : -1;
        if (target < 0 || !form.timer1().isEnabled()) {
            printAccuracy(ticks);
            QApplication::quit();
            return;
        }
        while (form.rules().ClickCount() < target) {
            clickBall(form, 1);
            clickBall(form, 1);
        }
    });
    QTimer::singleShot(200, [&] {
        pressStart(form);
        for (int ball = 1; ball <= 9; ++ball) clickBall(form, ball);
    });
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setUpApplication();
    const QStringList args = QCoreApplication::arguments();
    Form1 form(applicationTitle(QCoreApplication::applicationFilePath()));
    if (args.value(1) == QLatin1String("cost")) {
        form.show();
        return runCost(form, args.value(2, QStringLiteral("100")).toInt(), args.value(3) == QLatin1String("full"));
    }
    form.show();
    return runAccuracy(form, args.value(2, QStringLiteral("50")).toInt());
}
