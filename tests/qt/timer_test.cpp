// timer_test.cpp: Timer1 on the system's precise timer, as the game runs it: ticks from the event
// loop and the period rules. A busy machine
// only makes ticks late, never early, so every check waits for the ticks it needs and holds however
// late they come; how close to time they come is the benchmarks' to measure (bench/run.sh).

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>

#include "pimbolo/tform1.h"
#include "pimbolo/timer1.h"
#include "test_timers.h"

namespace {
// How long a check waits for a tick it needs: only a machine that has stopped takes so long.
constexpr int kPatienceMs = 20000;

// Timer1 with its rules, on the system's timer, whose ticks the test watches.
struct QtTimer1 {
    explicit QtTimer1(int intervalMs) : timer(system, intervalMs) {}
    void onTick(std::function<void()> tick) { system.onTick = std::move(tick); }
    WatchedTimer system;
    pimbolo::Timer1 timer;
};
}  // namespace

class TimerTest : public QObject {
    Q_OBJECT
private:
    // Busy-waits until the monotonic clock, which Qt's timers run on, stands `phase` into a cycle of
    // `cycle` (give or take 0.1 ms), or for a second on a machine too busy to catch that moment.
    static void waitForClockPhase(std::chrono::nanoseconds phase, std::chrono::nanoseconds cycle) {
        using namespace std::chrono;
        const auto since = [&] { return (steady_clock::now().time_since_epoch() % cycle - phase + cycle) % cycle; };
        for (const auto giveUp = steady_clock::now() + seconds(1); since() >= microseconds(100);) {
            if (steady_clock::now() > giveUp) return;
        }
    }

    // Runs the event loop until the timer has ticked `ticks` times, or for kPatienceMs.
    static void waitForTicks(const QList<qint64>& at, int ticks) {
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= ticks, kPatienceMs);
    }

private slots:
    // Setting the period it has keeps the wait under way; a new one starts a wait of the new
    // period from then. The kept wait ends 200 ms after Enabled, before a restarted one could (200
    // ms after the change, at 120 ms or later); a restarted wait of 160 ms ends no earlier than
    // 160 ms after the change, after the kept one would have.
    void sameIntervalKeepsTheWaitANewOneRestartsIt_data() {
        QTest::addColumn<int>("newInterval");
        QTest::newRow("same period: the wait goes on") << 200;
        QTest::newRow("new period 160: a wait from the change") << 160;
    }
    void sameIntervalKeepsTheWaitANewOneRestartsIt() {
        QFETCH(int, newInterval);
        QtTimer1 t(200);
        pimbolo::Timer1& timer = t.timer;
        QList<qint64> at;
        QElapsedTimer clock;
        t.onTick([&] { at << clock.elapsed(); });
        clock.start();
        QVERIFY(timer.setEnabled(true));
        QTest::qWait(120);
        const qint64 changedAt = clock.elapsed();
        QVERIFY(timer.setInterval(newInterval));
        waitForTicks(at, 1);
        t.onTick(nullptr);
        const QString seen = QStringLiteral("changed at %1 ms, ticked at %2 ms").arg(changedAt).arg(at[0]);
        if (newInterval == 200) {
            QVERIFY2(at[0] >= 199 && at[0] < changedAt + 200, qPrintable(seen));
        } else {
            QVERIFY2(at[0] >= changedAt + newInterval - 1, qPrintable(seen));
        }
    }

    // The game's pace is the timer's, at each of its periods: each tick is due a whole number of
    // periods after the start (a late one does not delay the next), it never comes early, and most
    // come well within a period (how well is the benchmarks' figure). A loaded machine only makes
    // ticks late, so the bound on lateness is one that only a timer of the wrong kind fails (Qt's
    // very coarse one rounds each tick to a whole second); no load makes a tick early. A coarse timer (Qt's
    // default) is early: it cuts each tick's time to a whole millisecond of the clock and moves it
    // by up to 5 % of the period to a rounder time (a multiple of 4 ms, or of 25 ms from 100 ms
    // on), early or late. How early depends on where in those cycles of the clock the timer was
    // started, and from some places it is not early at all; so each period is timed from several
    // places, 0.8 ms into a millisecond and 5 ms apart over a 25 ms cycle.
    void ticksComeOnTimeNeverEarly_data() {
        QTest::addColumn<int>("period");
        for (const int period : {pimbolo::kPeriodAtStart, pimbolo::kPeriodFrom20, pimbolo::kPeriodFrom40}) {
            QTest::addRow("%d ms", period) << period;
        }
    }
    void ticksComeOnTimeNeverEarly() {
        QFETCH(int, period);
        constexpr int kStarts = 5, kTicks = 4;
        QtTimer1 t(period);
        pimbolo::Timer1& timer = t.timer;
        QList<qint64> lateness;  // microseconds after due, every start's ticks
        QString seen;
        for (int start = 0; start < kStarts; ++start) {
            QList<qint64> at;
            QElapsedTimer clock;
            QEventLoop loop;  // QTest::qWait sleeps between its rounds of events, which would make ticks late
            t.onTick([&] {
                at << clock.nsecsElapsed() / 1000;
                if (at.size() == kTicks) loop.quit();
            });
            QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
            waitForClockPhase(std::chrono::microseconds(800 + 5000 * start), std::chrono::milliseconds(25));
            clock.start();
            QVERIFY(timer.setEnabled(true));
            loop.exec();
            QVERIFY(timer.setEnabled(false));
            QCOMPARE(at.size(), kTicks);
            for (int k = 0; k < kTicks; ++k) {
                lateness << at[k] - qint64(k + 1) * period * 1000;
                seen += QString::number(lateness.last() / 1000.0, 'f', 1) + QLatin1Char(k + 1 < kTicks ? ' ' : ';');
            }
            seen += QLatin1Char(' ');
        }
        t.onTick(nullptr);
        for (const qint64 late : lateness) {
            QVERIFY2(late >= -500, qPrintable(QStringLiteral("early tick; ms after due, by start: ") + seen));
        }
        std::sort(lateness.begin(), lateness.end());
        QVERIFY2(lateness[lateness.size() / 2] < period * 1000,
                 qPrintable(QStringLiteral("late ticks; ms after due, by start: ") + seen));
    }

    // A period set while disabled is only stored: the next Enabled waits the new one, 50 ms, not
    // the 500 it had.
    void intervalWhileDisabledIsOnlyStored() {
        QtTimer1 t(500);
        pimbolo::Timer1& timer = t.timer;
        QVERIFY(timer.setInterval(50));
        QVERIFY(!t.system.running());
        QCOMPARE(timer.interval(), 50);
        QList<qint64> at;
        QElapsedTimer clock;
        t.onTick([&] { at << clock.elapsed(); });
        clock.start();
        QVERIFY(timer.setEnabled(true));
        waitForTicks(at, 1);
        t.onTick(nullptr);
        QVERIFY2(at[0] >= 49 && at[0] < 499, qPrintable(QString::number(at[0])));
    }

    // Disabled in its own tick, the timer ticks no more: the event loop runs on for ten periods.
    void disablingStopsAtOnce() {
        QtTimer1 t(30);
        pimbolo::Timer1& timer = t.timer;
        int ticks = 0;
        t.onTick([&] {
            ++ticks;
            QVERIFY(timer.setEnabled(false));
        });
        QVERIFY(timer.setEnabled(true));
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 1, kPatienceMs);
        QTest::qWait(300);
        QCOMPARE(ticks, 1);
        QVERIFY(!t.system.running());
    }

    // A handler that overruns several periods gets one late tick, not a burst of make-up ticks: from
    // that late tick on, each next one is due a whole period after the one before. However late a
    // busy machine delivers them, the k-th tick after the late one comes no sooner than k periods
    // after it; a burst would come at once.
    void lateTicksAreNotMadeUp() {
        QtTimer1 t(20);
        pimbolo::Timer1& timer = t.timer;
        QList<qint64> at;
        QElapsedTimer clock;
        clock.start();
        t.onTick([&] {
            at << clock.elapsed();
            if (at.size() == 1) QTest::qSleep(110);
        });
        QVERIFY(timer.setEnabled(true));
        waitForTicks(at, 5);
        QVERIFY(timer.setEnabled(false));
        t.onTick(nullptr);
        QString seen;
        for (const qint64 t : at) seen += QString::number(t) + QLatin1Char(' ');
        QVERIFY2(at[1] >= at[0] + 110, qPrintable(seen));
        for (qsizetype k = 2; k < at.size(); ++k) {
            QVERIFY2(at[k] >= at[1] + (k - 1) * 20 - 1, qPrintable(QStringLiteral("ticks at ms: ") + seen));
        }
    }
};

QTEST_GUILESS_MAIN(TimerTest)
#include "timer_test.moc"
