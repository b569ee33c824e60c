// timer_test.cpp: Timer1 on its own: ticks from the event loop and the period rules, timed loosely
// enough for a busy machine.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>

#include "pimbolo/tform1.h"
#include "timer1.h"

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

    static QList<qint64> ticksFor(Timer1& timer, int ms, const std::function<void(QElapsedTimer&)>& script) {
        QList<qint64> at;
        QElapsedTimer clock;
        timer.onTick([&] { at << clock.elapsed(); });
        clock.start();
        script(clock);
        QTest::qWait(ms - int(clock.elapsed()));
        timer.onTick(nullptr);
        return at;
    }

private slots:
    void sameIntervalKeepsTheWaitANewOneRestartsIt_data() {
        QTest::addColumn<int>("newInterval");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        // A restart would tick at 320, a kept wait at 200: the windows tell them apart with room for
        // a busy machine.
        QTest::newRow("same period: tick at 200") << 200 << 190 << 300;
        QTest::newRow("new period 160 at 120: tick at 280") << 160 << 270 << 420;
    }
    void sameIntervalKeepsTheWaitANewOneRestartsIt() {
        QFETCH(int, newInterval);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        Timer1 timer(200);
        const QList<qint64> at = ticksFor(timer, latest + 40, [&](QElapsedTimer& clock) {
            timer.setEnabled(true);
            QTest::qWait(120 - int(clock.elapsed()));
            timer.setInterval(newInterval);
        });
        QVERIFY2(!at.isEmpty() && at[0] >= earliest && at[0] <= latest, qPrintable(QString::number(at.value(0, -1))));
    }

    // The game's pace is the timer's, at each of its periods: each tick is due a whole number of
    // periods after the start (a late one does not delay the next), it never comes early, and on an
    // idle event loop most come within a few milliseconds. A loaded machine only makes ticks late,
    // so the bound on lateness is a loose one; no load makes a tick early. A coarse timer (Qt's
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
        Timer1 timer(period);
        QList<qint64> lateness;  // microseconds after due, every start's ticks
        QString seen;
        for (int start = 0; start < kStarts; ++start) {
            QList<qint64> at;
            QElapsedTimer clock;
            QEventLoop loop;  // QTest::qWait sleeps between its rounds of events, which would make ticks late
            timer.onTick([&] {
                at << clock.nsecsElapsed() / 1000;
                if (at.size() == kTicks) loop.quit();
            });
            QTimer::singleShot(period * kTicks * 4, &loop, &QEventLoop::quit);
            waitForClockPhase(std::chrono::microseconds(800 + 5000 * start), std::chrono::milliseconds(25));
            clock.start();
            timer.setEnabled(true);
            loop.exec();
            timer.setEnabled(false);
            QCOMPARE(at.size(), kTicks);
            for (int k = 0; k < kTicks; ++k) {
                lateness << at[k] - qint64(k + 1) * period * 1000;
                seen += QString::number(lateness.last() / 1000.0, 'f', 1) + QLatin1Char(k + 1 < kTicks ? ' ' : ';');
            }
            seen += QLatin1Char(' ');
        }
        timer.onTick(nullptr);
        for (const qint64 late : lateness) {
            QVERIFY2(late >= -500, qPrintable(QStringLiteral("early tick; ms after due, by start: ") + seen));
        }
        std::sort(lateness.begin(), lateness.end());
        QVERIFY2(lateness[lateness.size() / 2] <= period * 1000 / 4,
                 qPrintable(QStringLiteral("late ticks; ms after due, by start: ") + seen));
    }

    void intervalWhileDisabledIsOnlyStored() {
        Timer1 timer(500);
        const QList<qint64> at = ticksFor(timer, 400, [&](QElapsedTimer& clock) {
            timer.setInterval(50);
            QVERIFY(!timer.isTicking());
            QTest::qWait(200);
            clock.restart();
            timer.setEnabled(true);
        });
        QCOMPARE(timer.interval(), 50);
        QVERIFY2(at.size() >= 2 && at[0] >= 45, qPrintable(QString::number(at.value(0, -1))));
    }

    void disablingStopsAtOnce() {
        Timer1 timer(30);
        int ticks = 0;
        timer.onTick([&] {
            ++ticks;
            timer.setEnabled(false);
        });
        timer.setEnabled(true);
        QTest::qWait(250);
        QCOMPARE(ticks, 1);
        QVERIFY(!timer.isTicking());
    }

    // A handler that overruns several periods gets one late tick, not a burst of make-up ticks.
    void lateTicksAreNotMadeUp() {
        Timer1 timer(20);
        QList<qint64> at;
        QElapsedTimer clock;
        clock.start();
        timer.onTick([&] {
            at << clock.elapsed();
            if (at.size() == 1) QTest::qSleep(110);
        });
        timer.setEnabled(true);
        // Waits for the third tick, however long a loaded (or emulated) machine takes to give it.
        QTRY_VERIFY_WITH_TIMEOUT(at.size() >= 3, 10000);
        timer.setEnabled(false);
        // Made-up ticks would come at once, one after the other, as soon as the handler returned.
        QVERIFY2(at[2] - at[1] >= 10, qPrintable(QStringLiteral("%1 then %2").arg(at[1]).arg(at[2])));
    }
};

QTEST_GUILESS_MAIN(TimerTest)
#include "timer_test.moc"
