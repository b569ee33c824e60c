// play_test.cpp: the game played in the real Qt window with QtTest's mouse and keys: clicks and
// their look-alikes, buttons, message boxes, timer failure and a storm of clicks.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "apptitle.h"
#include "form1.h"
#include "picture.h"
#include "timer1.h"

namespace {

struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon;
    bool okIsDefaultAndEscape;
    bool centredOnScreen;
};

// Watches for modal message boxes; records each, runs whileOpen, then closes it with a key.
class BoxCloser final : public QObject {
public:
    explicit BoxCloser(Qt::Key key = Qt::Key_Return) : key_(key) {
        connect(&poll_, &QTimer::timeout, this, &BoxCloser::check);
        poll_.start(5);
    }
    QList<SeenBox> seen;
    std::function<void()> whileOpen;

private:
    void check() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Boxes live on the stack, so a new one may reuse the last one's address: mark each instead.
        if (box == nullptr || !box->isVisible() || box->property("seenByTest").toBool()) return;
        box->setProperty("seenByTest", true);
        SeenBox s{box->windowTitle(), box->text(), {}, box->icon(), false, false};
        for (QAbstractButton* b : box->buttons()) s.buttons << b->text();
        s.okIsDefaultAndEscape = box->buttons().size() == 1 && box->defaultButton() == box->buttons()[0] &&
                                 box->escapeButton() == box->buttons()[0];
        const QPoint centre = box->frameGeometry().center();
        const QPoint screenCentre = box->screen()->availableGeometry().center();
        s.centredOnScreen = (centre - screenCentre).manhattanLength() <= 2;
        seen << s;
        if (whileOpen) whileOpen();
        QTest::keyClick(box, key_);
    }
    Qt::Key key_;
    QTimer poll_;
};

const QString kTitle = QStringLiteral("Pimbolo");

}  // namespace

class PlayTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Form1> form;

    QWindow* window() { return form->windowHandle(); }
    template <typename T>
    T* part(const char* name) {
        return form->findChild<T*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
    }
    QPushButton* button(int n) { return part<QPushButton>(n == 1 ? "Button1" : "Button2"); }
    QRect ballRect(int ball) { return part<QWidget>(qPrintable(QStringLiteral("Image%1").arg(ball)))->geometry(); }
    void clickAt(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(window(), b, {}, p); }
    void clickBall(int ball, int times = 1) {
        for (int i = 0; i < times; ++i) clickAt(ballRect(ball).center());
    }
    void pressStart() { clickAt(button(1)->geometry().center()); }
    int count() const { return form->rules().ClickCount(); }

private slots:
    void init() {
        form = std::make_unique<Form1>(kTitle);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    // Start, two clicks send ball 1 down; it falls past 300 in four ticks and the verdict box shows.
    void wholeGameEndsWithTheVerdictBox() {
        BoxCloser closer(Qt::Key_Return);
        pressStart();
        QVERIFY(form->timer1().isEnabled());
        QVERIFY(!button(1)->isEnabled());
        QVERIFY(!part<QWidget>("Label2")->isVisible());
        clickBall(1, 2);
        QCOMPARE(count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 5000);
        const SeenBox& box = closer.seen[0];
        QCOMPARE(box.title, kTitle);
        QCOMPARE(box.text, QString::fromUtf8("わざと失敗しましたね"));
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QVERIFY(box.okIsDefaultAndEscape);
        QVERIFY(box.centredOnScreen);
        QTRY_COMPARE(part<QLabel>("Label1")->text(), QString::fromUtf8("2 回"));
        QVERIFY(!form->timer1().isEnabled());
        QVERIFY(button(1)->isEnabled());
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Pimbolo\u3000by\u3000Kesaru"));
    }

    // While the box is open the window takes no input: clicks and keys change nothing.
    void idleBallWarningBlocksTheWindowWhileOpen() {
        BoxCloser closer(Qt::Key_Escape);
        int topWhileOpen = 0;
        closer.whileOpen = [&] {
            topWhileOpen = ballRect(1).top();
            clickBall(1, 3);
            clickBall(5);
            pressStart();
            QTest::keyClick(window(), Qt::Key_Space);
            QTest::keyClick(window(), Qt::Key_Return);
        };
        pressStart();
        clickBall(1, 21);
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 5000);
        QCOMPARE(closer.seen[0].text, QString::fromUtf8("あなた、ズルしましたね\n動いていないボールがあります"));
        QCOMPARE(count(), 21);
        QVERIFY(!form->rules().BallLaunched(5));
        QCOMPARE(ballRect(1).top(), topWhileOpen - 7);  // the tick's move after the box
        QVERIFY(!form->timer1().isEnabled());
        QVERIFY(form->isVisible());
    }

    void mouseGestures_data() {
        QTest::addColumn<int>("gesture");
        QTest::addColumn<int>("clicks");
        QTest::newRow("click in the middle") << 0 << 1;
        QTest::newRow("click on a see-through corner") << 1 << 1;
        QTest::newRow("two clicks count two") << 2 << 2;
        QTest::newRow("double-click counts once") << 3 << 1;
        QTest::newRow("release outside the ball") << 4 << 0;
        QTest::newRow("ball moved away before release") << 5 << 0;
        QTest::newRow("right button") << 6 << 0;
        QTest::newRow("middle button") << 7 << 0;
        QTest::newRow("press outside, release on the ball") << 8 << 0;
    }
    void mouseGestures() {
        QFETCH(int, gesture);
        QFETCH(int, clicks);
        const QRect ball = ballRect(4);
        const QPoint middle = ball.center();
        switch (gesture) {
        case 0: clickAt(middle); break;
        case 1: clickAt(ball.topLeft()); break;
        case 2: clickAt(middle); clickAt(middle); break;
        case 3: QTest::mouseDClick(window(), Qt::LeftButton, {}, middle); break;
        case 4:
            QTest::mousePress(window(), Qt::LeftButton, {}, middle);
            QTest::mouseRelease(window(), Qt::LeftButton, {}, ball.topRight() + QPoint(1, 0));
            break;
        case 5:
            QTest::mousePress(window(), Qt::LeftButton, {}, middle);
            form->setBallTop(4, 200);
            QTest::mouseRelease(window(), Qt::LeftButton, {}, middle);
            break;
        case 6: clickAt(middle, Qt::RightButton); break;
        case 7: clickAt(middle, Qt::MiddleButton); break;
        case 8:
            QTest::mousePress(window(), Qt::LeftButton, {}, middle - QPoint(30, 0));
            QTest::mouseRelease(window(), Qt::LeftButton, {}, middle);
            break;
        }
        QCOMPARE(count(), clicks);
        QCOMPARE(form->rules().BallLaunched(4), clicks > 0);
    }

    // The visible Label2 covers ball 1 from column 24 on; the floor bar covers a sunken ball.
    void laterPartsTakeTheClick_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("clicks");
        QTest::newRow("under Label2") << 50 << QPoint(30, 60) << 0;
        QTest::newRow("beside Label2") << 50 << QPoint(12, 60) << 1;
        QTest::newRow("under the floor bar") << 320 << QPoint(24, 340) << 0;
        QTest::newRow("above the floor bar") << 320 << QPoint(24, 330) << 1;
    }
    void laterPartsTakeTheClick() {
        QFETCH(int, top);
        QFETCH(QPoint, point);
        QFETCH(int, clicks);
        form->setBallTop(1, top);
        clickAt(point);
        QCOMPARE(count(), clicks);
    }

    void keysPressTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
    }
    void keysPressTheFocusedButton() {
        QFETCH(int, key);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), button(1));
        QTest::keyClick(window(), Qt::Key(key));
        QVERIFY(form->timer1().isEnabled());
        QVERIFY(!button(1)->isEnabled());
        button(2)->setFocus();
        QTest::keyClick(window(), Qt::Key(key));
        QVERIFY(!form->isVisible());
    }

    // End and the close button close the window in every state, at once and without a box (the
    // program's exit is checked on the real binary).
    void endAndCloseWorkInEveryState_data() {
        QTest::addColumn<int>("state");  // 0 idle, 1 running, 2 stopped
        QTest::addColumn<bool>("useEnd");
        for (int state = 0; state < 3; ++state) {
            const char* names[] = {"idle", "running", "stopped"};
            QTest::newRow(qPrintable(QStringLiteral("End while %1").arg(names[state]))) << state << true;
            QTest::newRow(qPrintable(QStringLiteral("close while %1").arg(names[state]))) << state << false;
        }
    }
    void endAndCloseWorkInEveryState() {
        QFETCH(int, state);
        QFETCH(bool, useEnd);
        BoxCloser closer;
        if (state >= 1) pressStart();
        if (state == 2) {
            form->setBallTop(3, 301);
            QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 5000);
        }
        if (useEnd) {
            clickAt(button(2)->geometry().center());
        } else {
            QVERIFY(form->close());
        }
        QVERIFY(!form->isVisible());
        QCOMPARE(closer.seen.size(), state == 2 ? 1 : 0);
    }

    // Run by ctest twice: as play_test, and as a copy named PLAYCOPY.test whose title is "Playcopy".
    void titleFollowsTheRunningProgramFile() {
        const QString expected = qEnvironmentVariable("PIMBOLO_EXPECTED_TITLE");
        if (expected.isEmpty()) QSKIP("run by ctest, which names the expected title");
        form = std::make_unique<Form1>(applicationTitle(QCoreApplication::applicationFilePath()));
        form->show();
        BoxCloser closer;
        pressStart();
        form->setBallTop(1, 301);
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 5000);
        QCOMPARE(closer.seen[0].title, expected);
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Pimbolo\u3000by\u3000Kesaru"));
    }

    // The system refusing a timer raises "タイマーを取得できません" in an error box; the handler ends
    // there, the window stays, and the game is left stopped so Start works again.
    void timerRefusedAtStartEndsTheHandler() {
        BoxCloser closer;
        form->timer1().refuseTimers(true);
        form->setBallTop(2, 100);
        pressStart();
        QTRY_COMPARE(closer.seen.size(), 1);
        QCOMPARE(closer.seen[0].text, QString::fromUtf8("タイマーを取得できません"));
        QCOMPARE(closer.seen[0].title, kTitle);
        QCOMPARE(closer.seen[0].icon, QMessageBox::Critical);
        QVERIFY(form->isVisible());
        QVERIFY(!part<QWidget>("Label2")->isVisible());  // the step before the timer ran
        QCOMPARE(ballRect(2).top(), 100);                 // the steps after it did not
        QVERIFY(!form->timer1().isEnabled());
        QVERIFY(button(1)->isEnabled());
        form->timer1().refuseTimers(false);
        pressStart();
        QVERIFY(form->timer1().isTicking());
        QCOMPARE(ballRect(2).top(), 280);
    }

    // A refusal in the tick that speeds up to 80 ms would leave a game with no ticks and Start
    // disabled; instead it is stopped, with the count already written.
    void timerRefusedAtSpeedUpLeavesTheGameStopped() {
        BoxCloser closer;
        pressStart();
        for (int ball = 1; ball <= 9; ++ball) clickBall(ball);
        clickBall(1, 11);
        QCOMPARE(count(), 20);
        form->timer1().refuseTimers(true);
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 5000);
        QCOMPARE(closer.seen[0].text, QString::fromUtf8("タイマーを取得できません"));
        QCOMPARE(part<QLabel>("Label1")->text(), QString::fromUtf8("20 回"));
        QVERIFY(!form->timer1().isEnabled());
        QVERIFY(button(1)->isEnabled());
        QVERIFY(button(2)->isEnabled());
    }

    // Seeded: a failure prints its seed; PIMBOLO_SEED replays it.
    void stormOfClicksCountsExactly() {
        const quint32 seed = qEnvironmentVariableIsSet("PIMBOLO_SEED") ? qEnvironmentVariableIntValue("PIMBOLO_SEED")
                                                                       : QRandomGenerator::global()->generate();
        qInfo("storm seed %u", seed);
        QRandomGenerator random(seed);
        BoxCloser closer;
        pressStart();
        std::int32_t expected = 0;
        for (int i = 0; i < 10000; ++i) {
            const int target = random.bounded(10);  // 0: Start, 1 to 9: a ball
            if (target == 0) {
                if (button(1)->isEnabled()) expected = 0;
                clickAt(button(1)->geometry().center());
            } else {
                const QRect visible = ballRect(target) & QRect(0, 0, 508, 336);
                if (visible.isEmpty()) continue;
                clickAt(QPoint(visible.left() + random.bounded(visible.width()),
                               visible.top() + random.bounded(visible.height())));
                expected = pimbolo::nextClickCount(expected);
            }
            if (i % 100 == 0) QTest::qWait(random.bounded(30));
            QVERIFY2(count() == expected, qPrintable(QStringLiteral("click %1, seed %2").arg(i).arg(seed)));
        }
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    PlayTest play;
    return QTest::qExec(&play, argc, argv);
}

#include "play_test.moc"
