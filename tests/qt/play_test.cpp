// play_test.cpp: the game played in the real Qt window with QtTest's mouse and keys: real mouse
// events reaching the game, the keys in every state, message boxes, timer failure and a storm of
// clicks. Most tests tick the game by hand, so that a ball is exactly where the test put it. What
// the game did is read off the window, as the player reads it: Label1's count at the next tick, the
// balls' places, the buttons, the boxes and whether the timer runs.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>

#include "apptitle.h"
#include "cases.h"
#include "form1.h"
#include "label.h"
#include "pimbolo/texts.h"
#include "qtext.h"
#include "test_timers.h"

namespace QTest {
extern Q_TESTLIB_EXPORT int lastMouseTimestamp;  // the time QtTest gives its own mouse events
}

namespace {

namespace lay = pimbolo::layout;
using lay::Role;

struct SeenBox {
    QString title;
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon;
    bool okIsDefaultAndEscape;
    bool centredOnScreen;
    QFont textFont;  // the font the box's text is drawn in
};

// Watches for modal message boxes; records each, runs whileOpen, then closes it with a key. The box
// opens and the event loop goes on: a test waits for the boxes it expects (waitForBoxes).
class BoxCloser final : public QObject {
public:
    explicit BoxCloser(Qt::Key key = Qt::Key_Return) : key_(key) {
        connect(&poll_, &QTimer::timeout, this, &BoxCloser::check);
        poll_.start(5);
    }
    QList<SeenBox> seen;
    std::function<void(QMessageBox*)> whileOpen;

private:
    void check() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A new box may take the address of the last one, deleted: mark each instead.
        if (box == nullptr || !box->isVisible() || box->property("seenByTest").toBool()) return;
        box->setProperty("seenByTest", true);
        const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        SeenBox s{box->windowTitle(), box->text(), {}, box->icon(), false, false, text ? text->font() : QFont()};
        for (QAbstractButton* b : box->buttons()) s.buttons << b->text();
        s.okIsDefaultAndEscape = box->buttons().size() == 1 && box->defaultButton() == box->buttons()[0] &&
                                 box->escapeButton() == box->buttons()[0];
        const QPoint centre = box->frameGeometry().center();
        const QPoint screenCentre = box->screen()->availableGeometry().center();
        s.centredOnScreen = (centre - screenCentre).manhattanLength() <= 2;
        seen << s;
        if (whileOpen) whileOpen(box);
        if (box->isVisible()) QTest::keyClick(box, key_);
    }
    Qt::Key key_;
    QTimer poll_;
};

// Waits until no box is open: the game has gone on from the last one.
[[nodiscard]] bool noBoxOpen() {
    return QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000);
}

// Waits until the closer has seen `boxes` boxes and the last of them is closed: the game has gone on
// from it.
[[nodiscard]] bool waitForBoxes(const BoxCloser& closer, int boxes) {
    return QTest::qWaitFor([&] { return closer.seen.size() >= boxes; }, 10000) && closer.seen.size() == boxes &&
           noBoxOpen();
}

const QString kTitle = QStringLiteral("Pimbolo");

enum class State { Idle, Running, Stopped };

// A button of the pointer table as Qt reports it.
Qt::MouseButton buttonOf(cases::Button button) {
    switch (button) {
    case cases::Button::Left: return Qt::LeftButton;
    case cases::Button::Middle: return Qt::MiddleButton;
    case cases::Button::Right: return Qt::RightButton;
    case cases::Button::Back: return Qt::BackButton;
    case cases::Button::Forward: return Qt::ForwardButton;
    }
    return Qt::NoButton;
}

// Press, move and release: the steps of the timed double-click rows below.
enum class Mouse { Press, Move, Release };

// A press or release at its own time, as the system stamps it: where (a ball's centre, or Start's),
// how far right of that, and how many milliseconds after the first step.
struct TimedStep {
    Mouse what;  // Press or Release
    int ball;  // 0: Start
    int dx;
    int ms;  // or kAfterQtsInterval: Qt's double-click time and a millisecond after the first
    Qt::MouseButton button = Qt::LeftButton;
};
constexpr int kAfterQtsInterval = -1;

// Counts the double-click events Qt gives the window.
class DoubleClicks final : public QObject {
public:
    explicit DoubleClicks(QObject* window) { window->installEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) ++seen;
        return false;
    }
};

// One key event as a keyboard sends it to Qt.
struct KeyStroke {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool repeat;
    bool theKey;  // the row's key, not a modifier's own
};

// A row's key as X11 reports it: each modifier's own key down first, keypad Enter with the keypad
// modifier, Shift+Tab as Backtab with Shift; the key down, its auto-repeats, its release, and the
// modifiers let go.
QList<KeyStroke> strokeOf(const cases::KeyRow& row) {
    using K = cases::KeyName;
    QList<std::pair<int, Qt::KeyboardModifier>> held;
    if (row.modifiers.shift || row.key == K::BackTab) held.append({Qt::Key_Shift, Qt::ShiftModifier});
    if (row.modifiers.control) held.append({Qt::Key_Control, Qt::ControlModifier});
    if (row.modifiers.alt) held.append({Qt::Key_Alt, Qt::AltModifier});
    if (row.modifiers.system) held.append({Qt::Key_Meta, Qt::MetaModifier});
    QList<KeyStroke> events;
    Qt::KeyboardModifiers mods;
    for (const auto& [key, modifier] : held) {
        mods |= modifier;
        events.append({QEvent::KeyPress, key, mods, {}, false, false});
    }
    const std::pair<int, const char*> keys[] = {{Qt::Key_Space, " "}, {Qt::Key_Return, "\r"}, {Qt::Key_Enter, "\r"},
                                                {Qt::Key_Tab, "\t"},  {Qt::Key_Backtab, ""},  {Qt::Key_Escape, "\x1b"}};
    const auto [key, text] = keys[static_cast<int>(row.key)];
    const Qt::KeyboardModifiers keyMods = row.key == K::Enter ? mods | Qt::KeypadModifier : mods;
    events.append({QEvent::KeyPress, key, keyMods, QString::fromLatin1(text), false, true});
    for (int i = 0; i < row.repeats; ++i) events.append({QEvent::KeyPress, key, keyMods, QString::fromLatin1(text), true, true});
    events.append({QEvent::KeyRelease, key, keyMods, QString::fromLatin1(text), false, true});
    for (auto it = held.crbegin(); it != held.crend(); ++it) {
        events.append({QEvent::KeyRelease, it->first, mods, {}, false, false});
        mods &= ~it->second;
    }
    return events;
}

// To the window that has the keyboard's focus now, through the window system's entry, as the
// platform delivers a key.
void send(const KeyStroke& e) {
    QWindow* const focused = QGuiApplication::focusWindow();
    QVERIFY2(focused != nullptr, "no window has the keyboard's focus");
    qt_handleKeyEvent(focused, e.type, e.key, e.modifiers, e.text, e.repeat);
}

}  // namespace

Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(QList<TimedStep>)
Q_DECLARE_METATYPE(cases::KeyRow)
Q_DECLARE_METATYPE(cases::PointerRow)

class PlayTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Form1> form;
    HandTimer* ticks = nullptr;  // the form's timer, ticked by the test; null where the system's runs
    WatchedTimer* systemTicks = nullptr;  // or the system's

    // A form on the system's own timer, for the tests of a game at its real pace.
    void useTheSystemTimer() {
        form.reset();
        TimerFor<WatchedTimer> system;
        systemTicks = system.timer;
        ticks = nullptr;
        form = std::make_unique<Form1>(kTitle, std::move(system.owned));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i) QVERIFY(ticks->tick());
    }
    bool running() const { return ticks != nullptr ? ticks->running() : systemTicks->running(); }

    QWindow* window() { return form->windowHandle(); }
    // A part of the window, by its name in the layout.
    QWidget* part(Role role, int ball = 0) {
        return form->findChild<QWidget*>(qtext(lay::partFor(role, ball).name), Qt::FindDirectChildrenOnly);
    }
    QPushButton* button(int n) { return qobject_cast<QPushButton*>(part(n == 1 ? Role::StartButton : Role::EndButton)); }
    QLabel* label(Role role) { return qobject_cast<QLabel*>(part(role)); }
    QRect ballRect(int ball) { return part(Role::Ball, ball)->geometry(); }
    static int laidOutTop(int ball) { return lay::partFor(Role::Ball, ball).place.top; }
    // The count as Label1 shows it.
    QString shownCount() { return label(Role::CountLabel)->text(); }
    static QString countOf(int clicks) { return qtext(pimbolo::countText(clicks)); }
    void clickAt(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(window(), b, {}, p); }
    void clickBall(int ball, int times = 1) {
        for (int i = 0; i < times; ++i) clickAt(ballRect(ball).center());
    }
    void pressStart() { clickAt(button(1)->geometry().center()); }
    bool focusIsOnAButton() { return form->focusWidget() == button(1) || form->focusWidget() == button(2); }

    // A game started with the mouse, as a player would, with ball 1 on its way up.
    void startAGameWithTheMouse() {
        pressStart();
        clickBall(1);
        QVERIFY(running());
    }
    // Ball 1 sent up and down again; it falls, and the tick that sees it past the limit opens the
    // verdict box.
    void endTheGameByAFall() {
        clickBall(1, 2);
        while (ticks->running()) tick();
    }
    // Ball 1 of that game sent down again, to just past the fall limit: the next tick ends the game.
    void sendBall1PastTheFallLimit() {
        clickBall(1);
        while (ballRect(1).top() <= pimbolo::kFallLimit) tick();
    }

    // The rows of the shared tables that became cases of this test, counted as each is added.
    int keyRowsRead = 0;
    int pointerRowsRead = 0;

private slots:
    // Every row of a table whose cases ran here was one of them: a reader or a test that left rows
    // out would pass on fewer. (A run of other functions only reads no table.)
    void cleanupTestCase() {
        if (keyRowsRead != 0) QCOMPARE(keyRowsRead, PIMBOLO_KEYS_ROWS);
        if (pointerRowsRead != 0) QCOMPARE(pointerRowsRead, PIMBOLO_POINTER_ROWS);
    }

    void init() {
        TimerFor<HandTimer> hand;
        ticks = hand.timer;
        systemTicks = nullptr;
        form = std::make_unique<Form1>(kTitle, std::move(hand.owned));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup() { form.reset(); }

    // Start, two clicks send ball 1 down; it falls past the limit in a few ticks and the verdict box
    // shows.
    void wholeGameEndsWithTheVerdictBox() {
        useTheSystemTimer();
        BoxCloser closer(Qt::Key_Return);
        pressStart();
        QVERIFY(running());
        QVERIFY(!button(1)->isEnabled());
        QVERIFY(!label(Role::InstructionsLabel)->isVisible());
        clickBall(1, 2);
        QVERIFY(waitForBoxes(closer, 1));
        const SeenBox& box = closer.seen[0];
        QCOMPARE(box.title, kTitle);
        QCOMPARE(box.text, displayText(pimbolo::verdictFor(2)));
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QVERIFY(box.okIsDefaultAndEscape);
        QVERIFY(box.centredOnScreen);
        // In the game's face, as the window's texts (the desktop's default face set the kana apart).
        const QFont game = label(Role::InstructionsLabel)->font();
        QCOMPARE(QFontInfo(box.textFont).family(), QFontInfo(game).family());
        QCOMPARE(box.textFont.families(), game.families());
        QCOMPARE(QFontInfo(box.textFont).pixelSize(), QFontInfo(game).pixelSize());
        QCOMPARE(shownCount(), countOf(2));  // the rest of the tick, once the box closed
        QVERIFY(!running());
        QVERIFY(button(1)->isEnabled());
        QCOMPARE(form->windowTitle(), qtext(lay::kForm1.caption));
    }

    // While the box is open the window takes no input: clicks and keys change nothing.
    void idleBallWarningBlocksTheWindowWhileOpen() {
        BoxCloser closer(Qt::Key_Escape);
        int topWhileOpen = 0;
        closer.whileOpen = [&](QMessageBox*) {
            topWhileOpen = ballRect(1).top();
            clickBall(1, 3);
            clickBall(5);
            pressStart();
            QTest::keyClick(window(), Qt::Key_Space);
            QTest::keyClick(window(), Qt::Key_Return);
        };
        pressStart();
        clickBall(1, pimbolo::kIdleBallLimit + 1);
        tick();
        QVERIFY(waitForBoxes(closer, 1));
        QCOMPARE(closer.seen[0].text, displayText(pimbolo::kIdleBallWarning));
        // The rest of the tick, once the box closed: the count without the clicks made under the box,
        // ball 1's move, and ball 5 never launched.
        QCOMPARE(shownCount(), countOf(pimbolo::kIdleBallLimit + 1));
        QCOMPARE(ballRect(1).top(), topWhileOpen - pimbolo::kStartSteps[0]);
        QCOMPARE(ballRect(5).top(), laidOutTop(5));
        QVERIFY(!running());
        QVERIFY(form->isVisible());
    }

    // One tick with both boxes: the idle-ball warning first, the verdict once the player has closed
    // it (the second box opens as the first one closes), then the rest of the tick: Label1's count.
    void theWarningThenTheVerdictInOneTick() {
        BoxCloser closer;
        QList<QString> openWhenSeen;  // the other boxes open while each one is
        closer.whileOpen = [&](QMessageBox* box) {
            int others = 0;
            for (const QMessageBox* b : form->findChildren<QMessageBox*>()) others += b != box && b->isVisible() ? 1 : 0;
            openWhenSeen << QString::number(others);
        };
        pressStart();
        clickBall(1, 2);  // up, and down again
        while (ballRect(1).top() <= pimbolo::kFallLimit) tick();
        QVERIFY(closer.seen.isEmpty());
        clickBall(2, pimbolo::kIdleBallLimit - 1);  // one click more than the limit, with ball 3 idle
        tick();
        QVERIFY(waitForBoxes(closer, 2));
        QCOMPARE(closer.seen[0].text, displayText(pimbolo::kIdleBallWarning));
        QCOMPARE(closer.seen[1].text, displayText(pimbolo::verdictFor(pimbolo::kIdleBallLimit + 1)));
        QCOMPARE(openWhenSeen, (QList<QString>{QStringLiteral("0"), QStringLiteral("0")}));
        QCOMPARE(shownCount(), countOf(pimbolo::kIdleBallLimit + 1));
        QVERIFY(!running());
        QVERIFY(button(1)->isEnabled());
    }

    // Qt's own double-click event (its second press comes as a double-click) reaches the game as a
    // press: a quick double-click on a ball counts once. (The other steps are the pointer table's.)
    void qtsDoubleClickEventReachesTheGame() {
        pressStart();
        QTest::mouseDClick(window(), Qt::LeftButton, {}, ballRect(4).center());
        tick();
        QCOMPARE(shownCount(), countOf(1));
    }

    // The double-click rule is the game's, with Qt's double-click time: Qt's own double-click event
    // reaches it as a press, and so do the presses on the buttons. Each row is a list of presses and
    // releases at the system's times during a game, with how many double-click events Qt makes of
    // them (so each row shows what it says it does) and the clicks the game counts.
    void doubleClicksAreTheGamesWithQtsTime_data() {
        QTest::addColumn<QList<TimedStep>>("steps");
        QTest::addColumn<int>("qtDoubleClicks");
        QTest::addColumn<int>("clicks");
        using M = Mouse;
        QTest::newRow("a double-click") << QList<TimedStep>{{M::Press, 4, 0, 0}, {M::Release, 4, 0, 20},
                                                            {M::Press, 4, 0, 100}, {M::Release, 4, 0, 120}}
                                        << 1 << 1;
        QTest::newRow("a triple click: the third press is a first one again")
            << QList<TimedStep>{{M::Press, 4, 0, 0},     {M::Release, 4, 0, 20},  {M::Press, 4, 0, 100},
                                {M::Release, 4, 0, 120}, {M::Press, 4, 0, 200}, {M::Release, 4, 0, 220}}
            << 1 << 2;
        QTest::newRow("the second press after Qt's double-click time")
            << QList<TimedStep>{{M::Press, 4, 0, 0}, {M::Release, 4, 0, 20}, {M::Press, 4, 0, kAfterQtsInterval},
                                {M::Release, 4, 0, kAfterQtsInterval}}
            << 0 << 2;
        QTest::newRow("the second press 4 px away: Qt's double-click, not the game's")
            << QList<TimedStep>{{M::Press, 4, 0, 0}, {M::Release, 4, 0, 20}, {M::Press, 4, 4, 100},
                                {M::Release, 4, 4, 120}}
            << 1 << 2;
        QTest::newRow("a press on Start, disabled in the game, between two presses on a ball")
            << QList<TimedStep>{{M::Press, 4, 0, 0},     {M::Release, 4, 0, 20}, {M::Press, 0, 0, 100},
                                {M::Release, 0, 0, 120}, {M::Press, 4, 0, 200},  {M::Release, 4, 0, 220}}
            << 0 << 2;
        // The back and forward buttons are no buttons of the game's: Qt makes no double-click of
        // the left presses around them, but the game does (they were the middle one, and broke it).
        for (const auto& [name, button] : {std::pair{"back", Qt::BackButton}, std::pair{"forward", Qt::ForwardButton}}) {
            QTest::addRow("a press of the %s button between the two of a double-click", name)
                << QList<TimedStep>{{M::Press, 4, 0, 0},           {M::Release, 4, 0, 20},
                                    {M::Press, 4, 0, 50, button},  {M::Release, 4, 0, 70, button},
                                    {M::Press, 4, 0, 100},         {M::Release, 4, 0, 120}}
                << 0 << 1;
        }
    }
    void doubleClicksAreTheGamesWithQtsTime() {
        QFETCH(QList<TimedStep>, steps);
        QFETCH(int, qtDoubleClicks);
        QFETCH(int, clicks);
        pressStart();
        DoubleClicks doubles(form.get());
        // Later than any time QtTest has given, so that no earlier press makes a double-click with these.
        const int origin = QTest::lastMouseTimestamp + 10000;
        int last = origin;
        for (const TimedStep& step : steps) {
            const QRect part = step.ball == 0 ? button(1)->geometry() : ballRect(step.ball);
            const QPointF at = QPointF(part.center()) + QPointF(step.dx, 0);
            const int ms = step.ms == kAfterQtsInterval ? QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1
                                                        : step.ms;
            last = origin + ms;
            const bool press = step.what == Mouse::Press;
            qt_handleMouseEvent(window(), at, window()->mapToGlobal(at), press ? step.button : Qt::NoButton,
                                step.button, press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                                Qt::NoModifier, last);
            QCoreApplication::processEvents();
        }
        QTest::lastMouseTimestamp = last + 10000;
        QCOMPARE(doubles.seen, qtDoubleClicks);
        tick();
        QCOMPARE(shownCount(), countOf(clicks));
    }

    // The pointer table (tests/cases/pointer.tsv), step by step as Qt delivers the mouse: each row
    // on a fresh, active window just after a click on Start, its ticks by hand.
    void mouseStepsOnTheBalls_data() {
        QTest::addColumn<cases::PointerRow>("row");
        for (const cases::PointerRow& row : cases::readPointer(PIMBOLO_POINTER_TABLE)) {
            QTest::addRow("pointer.tsv:%d: %s", row.line, row.text.c_str()) << row;
            ++pointerRowsRead;
        }
    }
    void mouseStepsOnTheBalls() {
        QFETCH(cases::PointerRow, row);
        BoxCloser closer;  // the verdict, where the row's ball sank so far that the next tick ends the game
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        pressStart();
        QWidget other;  // the window that takes the mouse from the game's
        for (const cases::Step& step : row.steps) {
            const cases::Pixel p =
                cases::pixelOf(step.at, [](int ball) { return lay::partFor(Role::Ball, ball).place; });
            const QPoint at(p.x, p.y);
            const Qt::MouseButton b = buttonOf(step.button);
            switch (step.action) {
            case cases::Action::Press: QTest::mousePress(window(), b, {}, at); break;
            case cases::Action::Release: QTest::mouseRelease(window(), b, {}, at); break;
            case cases::Action::Move: QTest::mouseMove(window(), at); break;
            case cases::Action::Ticks: tick(step.ticks); break;
            case cases::Action::Lost:
                other.show();
                other.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&other));
                break;
            case cases::Action::Hold: break;  // ticked by hand: none comes but the row's own
            }
        }
        // The next tick shows the count in Label1, as the player reads it (after the verdict, where
        // the row sank a ball past the limit), and has moved the balls the row clicked, and no other.
        tick();
        QVERIFY(noBoxOpen());
        QCOMPARE(shownCount(), countOf(static_cast<int>(row.clicks.size())));
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
            const bool clicked = std::find(row.clicks.begin(), row.clicks.end(), ball) != row.clicks.end();
            QVERIFY2((ballRect(ball).top() != laidOutTop(ball)) == clicked, qPrintable(QStringLiteral("ball %1").arg(ball)));
        }
    }

    // Label1 shows each tick's count as it changes, the next one as long as the last: 0, 1 and 2.
    void label1ShowsEveryNewCountOfTheSameLength() {
        pressStart();
        tick();
        QCOMPARE(shownCount(), countOf(0));
        clickBall(1);
        tick();
        QCOMPARE(shownCount(), countOf(1));
        clickBall(2);
        tick();
        QCOMPARE(shownCount(), countOf(2));
    }

    // A box opened over a pressed ball ends that press, even where the window was not the active one
    // (so no deactivation tells it), and so does another window taking the window over. Qt drops the
    // release that follows the box, so the press would linger: a later press off the balls, released
    // on that ball, or one on ball 5 released on ball 4, completed the lost click. The releases come
    // in a game started afresh, with the keyboard where a box ended the last one, and the next tick
    // shows the count.
    void aPressEndsWhenABoxOrAnotherWindowTakesTheMouse_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("the verdict box: a tick ends the game while the ball is held") << "verdict";
        QTest::newRow("an error box: Return on Start with no timer to give") << "error";
        QTest::newRow("another window activated while the ball is held") << "window";
    }
    void aPressEndsWhenABoxOrAnotherWindowTakesTheMouse() {
        QFETCH(QString, what);
        BoxCloser closer;
        if (what == QLatin1String("verdict")) {
            startAGameWithTheMouse();
            sendBall1PastTheFallLimit();
        } else if (what == QLatin1String("window")) {
            button(1)->click();
        }
        ticks->refuse = what == QLatin1String("error");
        QWidget other;
        other.show();
        if (what == QLatin1String("window")) {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        } else {
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(!form->isActiveWindow());
        }
        const QPoint middle = ballRect(4).center();
        QTest::mousePress(window(), Qt::LeftButton, {}, middle);
        if (what == QLatin1String("verdict")) {
            tick();
        } else if (what == QLatin1String("error")) {
            QCOMPARE(form->focusWidget(), button(1));
            QTest::keyClick(window(), Qt::Key_Return);
        } else {
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        if (what != QLatin1String("window")) {
            QVERIFY(waitForBoxes(closer, 1));
            QCOMPARE(closer.seen[0].icon, what == QLatin1String("verdict") ? QMessageBox::NoIcon : QMessageBox::Critical);
            ticks->refuse = false;
            QVERIFY(!running());
            button(1)->click();  // a new game, with no press of the mouse
        }
        QCOMPARE(closer.seen.size(), what == QLatin1String("window") ? 0 : 1);
        QVERIFY(running());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, middle);
        const QPoint off(ballRect(1).left() - 4, middle.y());
        QTest::mousePress(window(), Qt::LeftButton, {}, off);
        QTest::mouseMove(window(), middle);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, middle);
        QTest::mousePress(window(), Qt::LeftButton, {}, ballRect(5).center());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, middle);
        tick();
        QCOMPARE(shownCount(), countOf(0));
    }

    // The floor bar covers a ball that sank behind it: a click there is the floor bar's. (A ball of
    // step 5 passes 300 at 305, one row into the bar; the next tick ends the game, and shows the
    // count once its verdict is closed.)
    void theFloorBarTakesTheClickOverASunkenBall_data() {
        QTest::addColumn<int>("dy");  // from the floor bar's top
        QTest::addColumn<int>("clicks");
        QTest::newRow("on the floor bar") << 0 << 0;
        QTest::newRow("just above it") << -1 << 1;
    }
    void theFloorBarTakesTheClickOverASunkenBall() {
        QFETCH(int, dy);
        QFETCH(int, clicks);
        BoxCloser closer;
        pressStart();
        clickBall(3, 2);  // up, and down again
        const lay::Rect floor = lay::partFor(Role::FloorBar).place;
        while (ballRect(3).bottom() < floor.top) tick();
        QVERIFY(ballRect(3).top() > pimbolo::kFallLimit);
        QVERIFY(closer.seen.isEmpty());
        clickAt({ballRect(3).center().x(), floor.top + dy});
        tick();
        QVERIFY(waitForBoxes(closer, 1));
        QCOMPARE(closer.seen[0].text, displayText(pimbolo::verdictFor(2 + clicks)));
        QCOMPARE(shownCount(), countOf(2 + clicks));
    }

    // The key table (tests/cases/keys.tsv) as a keyboard sends it to Qt: each row's modifiers' own
    // keys, the key down, its auto-repeats and its release, each to the window that has the focus
    // then (the box while it is open). During a game no key but a deliberate Tab to End and its press
    // ends the program, and after a game nothing but Tab moves. (Qt passed the focus of the disabled
    // Start on to End, and the next Space ended the program; with Meta held Qt's own focus chain
    // took Shift+Tab.)
    void keysInEveryState_data() {
        QTest::addColumn<cases::KeyRow>("row");
        for (const cases::KeyRow& row : cases::readKeys(PIMBOLO_KEYS_TABLE)) {
            QTest::addRow("keys.tsv:%d: %s", row.line, row.text.c_str()) << row;
            ++keyRowsRead;
        }
    }
    void keysInEveryState() {
        QFETCH(cases::KeyRow, row);
        using S = cases::State;
        using O = cases::Outcome;
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        const QList<KeyStroke> events = strokeOf(row);
        const bool inABox = row.state == S::Box || row.state == S::BoxEnd;
        qsizetype next = 0;  // the next of the row's events to send
        bool boxClosedByTheKey = false;
        BoxCloser closer(Qt::Key_Escape);
        if (inABox) {
            closer.whileOpen = [&](QMessageBox* box) {
                // The box has the keyboard once the system has given it the focus (a box counts as
                // active while its parent is).
                QTRY_COMPARE(QGuiApplication::focusWindow(), box->windowHandle());
                while (next < events.size() && box->isVisible()) send(events[next++]);
                boxClosedByTheKey = !box->isVisible();
            };
        }
        if (row.state == S::Running) {
            for (const KeyStroke& e : strokeOf({S::Idle, cases::KeyName::Space, {}, 0, O::Nothing, {}, 0})) send(e);
            QVERIFY(running());
        } else if (row.state != S::Idle) {
            pressStart();
        }
        if (row.state == S::RunningEnd || row.state == S::BoxEnd) {
            for (const KeyStroke& e : strokeOf({S::Idle, cases::KeyName::Tab, {}, 0, O::Nothing, {}, 0})) send(e);
            QCOMPARE(form->focusWidget(), button(2));
        }
        if (inABox || row.state == S::Stopped) {
            endTheGameByAFall();
            QVERIFY(waitForBoxes(closer, 1));
            QVERIFY(!running());
            // The window manager gives the focus back to the game's window.
            form->activateWindow();
            QTRY_COMPARE(QGuiApplication::focusWindow(), window());
            if (row.state == S::BoxEnd) {
                QCOMPARE(form->focusWidget(), button(2));
            } else {
                QVERIFY(!focusIsOnAButton());  // back where it was: on the window, as Start was disabled
            }
        }
        const bool wasRunning = running();
        const bool startWasEnabled = button(1)->isEnabled();
        QWidget* const focusBefore = form->focusWidget();
        const QImage endBefore = button(2)->grab().toImage();
        bool runningAtTheRelease = wasRunning;
        while (next < events.size()) {
            const KeyStroke& e = events[next++];
            if (e.type == QEvent::KeyRelease && e.theKey) runningAtTheRelease = running();
            send(e);
            if (!form->isVisible()) break;  // the program ended
        }

        QCOMPARE(form->isVisible(), row.outcome != O::End);
        if (row.outcome == O::End) return;
        QCOMPARE(closer.seen.size(), inABox || row.state == S::Stopped ? 1 : 0);
        QCOMPARE(boxClosedByTheKey, row.outcome == O::CloseBox);
        const bool starts = row.outcome == O::StartAtPress || row.outcome == O::StartAtRelease;
        QCOMPARE(running(), starts || wasRunning);
        switch (row.outcome) {
        case O::StartAtPress:
        case O::StartAtRelease:
            QCOMPARE(runningAtTheRelease, row.outcome == O::StartAtPress);
            QVERIFY(!button(1)->isEnabled());
            QVERIFY(!focusIsOnAButton());
            break;
        case O::FocusEnd:
            QCOMPARE(form->focusWidget(), button(2));
            if (focusBefore != button(2)) QVERIFY2(button(2)->grab().toImage() != endBefore, "End shows no focus mark");
            break;
        case O::FocusStart: QCOMPARE(form->focusWidget(), button(1)); break;
        case O::CloseBox:
        case O::Nothing:
            QCOMPARE(form->focusWidget(), focusBefore);
            QCOMPARE(button(1)->isEnabled(), startWasEnabled);
            break;
        case O::End: break;
        }
    }

    // End and the close button close the window in every state, at once and without a box (the
    // program's exit is checked on the real binary).
    void endAndCloseWorkInEveryState_data() {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("useEnd");
        const std::pair<const char*, State> states[] = {
            {"idle", State::Idle}, {"running", State::Running}, {"stopped", State::Stopped}};
        for (const auto& [name, state] : states) {
            QTest::addRow("End while %s", name) << state << true;
            QTest::addRow("close while %s", name) << state << false;
        }
    }
    void endAndCloseWorkInEveryState() {
        QFETCH(State, state);
        QFETCH(bool, useEnd);
        BoxCloser closer;
        if (state != State::Idle) startAGameWithTheMouse();
        if (state == State::Stopped) {
            sendBall1PastTheFallLimit();
            tick();
            QVERIFY(waitForBoxes(closer, 1));
        }
        if (useEnd) {
            clickAt(button(2)->geometry().center());
        } else {
            QVERIFY(form->close());
        }
        QVERIFY(!form->isVisible());
        QCOMPARE(closer.seen.size(), state == State::Stopped ? 1 : 0);
    }

    // Run by ctest twice: as play_test, and as a copy named PLAYCOPY.test whose title is "Playcopy".
    void titleFollowsTheRunningProgramFile() {
        const QString expected = qEnvironmentVariable("PIMBOLO_EXPECTED_TITLE");
        if (expected.isEmpty()) QSKIP("run by ctest, which names the expected title");
        form.reset();
        TimerFor<HandTimer> hand;
        ticks = hand.timer;
        form = std::make_unique<Form1>(applicationTitle(QCoreApplication::applicationFilePath()), std::move(hand.owned));
        form->show();
        BoxCloser closer;
        startAGameWithTheMouse();
        sendBall1PastTheFallLimit();
        tick();
        QVERIFY(waitForBoxes(closer, 1));
        QCOMPARE(closer.seen[0].title, expected);
        QCOMPARE(form->windowTitle(), qtext(lay::kForm1.caption));
    }

    // The system refusing a timer: its text in an error box with the game's title, the window
    // stays, and Start works again (what the refusal leaves behind is the core's rule).
    void aRefusedTimerShowsItsTextInAnErrorBox() {
        BoxCloser closer;
        ticks->refuse = true;
        pressStart();
        QVERIFY(waitForBoxes(closer, 1));
        QCOMPARE(closer.seen[0].text, displayText(pimbolo::kTimerRefused));
        QCOMPARE(closer.seen[0].title, kTitle);
        QCOMPARE(closer.seen[0].icon, QMessageBox::Critical);
        QVERIFY(form->isVisible());
        QVERIFY(button(1)->isEnabled());
        ticks->refuse = false;
        pressStart();
        QVERIFY(ticks->running());
        QCOMPARE(ticks->period(), pimbolo::kPeriodAtStart);
    }

    // Clicks on Start and on the balls at the game's real pace, boxes and all: the window takes none
    // while a box is open. Every hundred clicks, where a game runs, Label1 shows at the next tick
    // exactly the clicks counted since Start. Seeded: a failure prints its seed; PIMBOLO_SEED
    // replays it.
    void stormOfClicksCountsExactly() {
        const quint32 seed = qEnvironmentVariableIsSet("PIMBOLO_SEED") ? qEnvironmentVariableIntValue("PIMBOLO_SEED")
                                                                       : QRandomGenerator::global()->generate();
        qInfo("storm seed %u", seed);
        QRandomGenerator random(seed);
        useTheSystemTimer();
        BoxCloser closer;
        pressStart();
        const QRect aboveTheFloor(0, 0, lay::kForm1.clientWidth, lay::partFor(Role::FloorBar).place.top);
        std::int32_t expected = 0;
        for (int i = 0; i < 10000; ++i) {
            const int target = random.bounded(10);  // 0: Start, 1 to 9: a ball
            const bool underABox = QApplication::activeModalWidget() != nullptr;
            if (target == 0) {
                if (button(1)->isEnabled() && !underABox) expected = 0;
                clickAt(button(1)->geometry().center());
            } else {
                const QRect visible = ballRect(target) & aboveTheFloor;
                if (visible.isEmpty()) continue;
                clickAt(QPoint(visible.left() + random.bounded(visible.width()),
                               visible.top() + random.bounded(visible.height())));
                if (!underABox) expected = pimbolo::nextClickCount(expected);
            }
            if (i % 100 != 0 && i != 9999) continue;
            QTest::qWait(random.bounded(30));
            QVERIFY(noBoxOpen());
            if (!running()) continue;  // stopped: the count shows again only in the next game
            QTRY_VERIFY2_WITH_TIMEOUT(shownCount() == countOf(expected),
                                      qPrintable(QStringLiteral("click %1, seed %2: %3 shown, %4 counted")
                                                     .arg(i).arg(seed).arg(shownCount()).arg(expected)),
                                      10000);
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
