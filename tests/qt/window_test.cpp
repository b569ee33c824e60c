// window_test.cpp: the Qt window against the layout table: places, captions, hints, fonts, and the
// pixels a player sees and clicks, at every scale ctest runs it at (1, 1.5, 1.75, 2 and 3).
#include <QAccessible>
#include <QFontInfo>
#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTest>
#include <cmath>

#include "apptitle.h"
#include "form1.h"
#include "label.h"
#include "parts.h"
#include "pimbolo/texts.h"
#include "qtext.h"
#include "resources.h"
#include "test_timers.h"

namespace {

namespace lay = pimbolo::layout;
using lay::Role;

// A mouse event at a place between logical pixels, as a scaled screen gives one: QTest's own
// helpers take whole logical pixels only.
void mouseAt(QWindow* window, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    static int timestamp = 0;
    timestamp += 1000;  // far apart, so no two presses make a double-click
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, Qt::LeftButton, type, Qt::NoModifier, timestamp);
}

// At the device pixel's centre: a point on its edge would not survive Qt's conversions to the
// screen's pixels and back exactly.
void clickAtDevicePixel(QWindow* window, QPoint device, qreal ratio) {
    const QPointF at((device.x() + 0.5) / ratio, (device.y() + 0.5) / ratio);
    mouseAt(window, QEvent::MouseButtonPress, at);
    mouseAt(window, QEvent::MouseButtonRelease, at);
}

// The screen's own size in device pixels: the one the offscreen platform's configuration file
// gives (QT_QPA_PLATFORM=offscreen:configfile=...), or its default screen, 800x800.
QSize deviceScreenSize() {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString option = QStringLiteral("configfile=");
    const qsizetype at = platform.indexOf(option);
    if (at < 0) return {800, 800};
    QFile file(platform.mid(at + option.size()).section(QLatin1Char(':'), 0, 0));
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
    const QJsonObject screen = QJsonDocument::fromJson(file.readAll())[QLatin1String("screens")][0].toObject();
    return {screen[QLatin1String("width")].toInt(), screen[QLatin1String("height")].toInt()};
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Form1> form;
    HandTimer* ticks = nullptr;
    QImage shot;
    qreal ratio = 1;

    // What the game tells the window to draw, told by the test: places the game itself would not
    // reach, such as a ball beneath the instructions.
    pimbolo::FrontEnd& drawing() { return *form; }

    // A part of the window, by its name in the layout.
    QWidget* widget(Role role, int ball = 0) const {
        return form->findChild<QWidget*>(qtext(lay::partFor(role, ball).name), Qt::FindDirectChildrenOnly);
    }
    QRgb background() const { return form->palette().color(QPalette::Button).rgb() & 0xFFFFFF; }
    QRgb deviceAt(int x, int y) const { return shot.pixel(x, y) & 0xFFFFFF; }
    // The device pixel under a logical point, as a part drawn at whole device pixels covers it.
    QRgb at(qreal x, qreal y) const { return deviceAt(int(std::floor(x * ratio)), int(std::floor(y * ratio))); }
    void regrab() { shot = form->grab().toImage(); }
    // A ball's device pixels, from the top-left corner of the place it is drawn at.
    QImage ballPixels(int ball) const { return shot.copy(devicePlace(*widget(Role::Ball, ball))); }
    bool isWholeScale() const { return ratio == std::floor(ratio); }

private slots:
    void init() {
        TimerFor<HandTimer> hand;
        ticks = hand.timer;
        form = std::make_unique<Form1>(QStringLiteral("Pimbolo"), std::move(hand.owned));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        ratio = form->devicePixelRatioF();
        const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
        if (!scale.isEmpty()) QCOMPARE(ratio, scale.toDouble());
        regrab();
    }
    void cleanup() { form.reset(); }

    void windowIsFixedWithItsCaptionPlaceIconAndButtons() {
        QCOMPARE(form->windowTitle(), qtext(lay::kForm1.caption));
        const QSize client(lay::kForm1.clientWidth, lay::kForm1.clientHeight);
        QCOMPARE(form->size(), client);
        QCOMPARE(form->minimumSize(), client);
        QCOMPARE(form->maximumSize(), client);
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QCOMPARE(form->windowIcon().pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                 loadPicture(lay::kForm1.icon).convertToFormat(QImage::Format_ARGB32));
    }

    // Each widget is its row of the table, in the table's order (the order they cover each other in).
    void partsStandAsTheLayoutTableSays() {
        QList<QWidget*> widgets;
        for (QObject* o : form->children()) {
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) widgets << w;
        }
        QCOMPARE(widgets.size(), qsizetype(lay::kParts.size()));
        for (std::size_t i = 0; i < lay::kParts.size(); ++i) {
            const lay::Part& part = lay::kParts[i];
            QWidget* w = widgets[qsizetype(i)];
            QCOMPARE(w, widget(part.role, part.ball));
            QCOMPARE(w->objectName(), qtext(part.name));
            QCOMPARE(w->geometry(), QRect(part.place.left, part.place.top, part.place.width, part.place.height));
            QCOMPARE(w->toolTip(), qtext(part.hint));
            if (auto* button = qobject_cast<QPushButton*>(w)) QCOMPARE(button->text(), qtext(part.caption));
            if (part.role == Role::CountLabel) QCOMPARE(qobject_cast<QLabel*>(w)->text(), qtext(part.caption));
        }
    }

    // Screen readers get the visible texts as names and the hints as descriptions.
    void accessibilityExposesTextsAndHints() {
        for (const Role role : {Role::StartButton, Role::EndButton, Role::CountLabel}) {
            const lay::Part& part = lay::partFor(role);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget(role));
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), qtext(part.caption));
            QCOMPARE(a->text(QAccessible::Description), qtext(part.hint));
        }
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget(Role::InstructionsLabel));
        QCOMPARE(a->text(QAccessible::Name), displayText(pimbolo::kInstructions));
    }

    // The game's own face or its metric twin, never a font without the Japanese glyphs.
    void japaneseTextHasAFontWithItsGlyphs() {
        for (const Role role : {Role::CountLabel, Role::InstructionsLabel, Role::StartButton}) {
            const int pixels = lay::partFor(role).fontPixels != 0 ? lay::partFor(role).fontPixels : lay::kForm1.fontPixels;
            const QFont font = widget(role)->font();
            QCOMPARE(font.pixelSize(), pixels);
            const QString family = QFontInfo(font).family();
            QVERIFY2(family == QLatin1String("IPAPGothic") || family == qtext(lay::kForm1.fontFace) ||
                         family == QLatin1String("MS PGothic"),
                     qPrintable(family));
            const QRawFont raw = QRawFont::fromFont(font);
            for (const QChar ch : qtext(pimbolo::kInstructions) + qtext(lay::partFor(Role::CountLabel).caption)) {
                if (ch != QLatin1Char('\r')) QVERIFY2(raw.supportsCharacter(ch), qPrintable(QString(ch)));
            }
        }
    }

    // Label2's lines break only at the game's line breaks and fit its rectangle; Label1's widest
    // count fits on one line.
    void labelTextsFitTheirRectangles() {
        auto* label2 = qobject_cast<QLabel*>(widget(Role::InstructionsLabel));
        const QStringList lines = label2->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), qsizetype(qtext(pimbolo::kInstructions).count(QLatin1Char('\r')) + 1));
        const QFontMetrics m2(label2->font());
        for (const QString& line : lines) QVERIFY2(m2.horizontalAdvance(line) <= label2->width(), qPrintable(line));
        QVERIFY(lines.size() * lay::kForm1.linePixels <= label2->height());
        QCOMPARE(label2->alignment(), Qt::AlignLeft | Qt::AlignTop);

        auto* label1 = qobject_cast<QLabel*>(widget(Role::CountLabel));
        drawing().showLabelText(pimbolo::Label::Label1, pimbolo::countText(100));
        QCOMPARE(label1->text(), qtext(pimbolo::countText(100)));
        const QFontMetrics m1(label1->font());
        QVERIFY(m1.horizontalAdvance(label1->text()) <= label1->width());
        QVERIFY(m1.height() <= label1->height());
        QCOMPARE(label1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }

    // The instructions' lines stand the game's line pitch apart, on the pixels: the label's ink is
    // the ink of each of its lines as the label draws that line alone, one pitch further down for
    // every line above it. (With the fallback face's own spacing they stood 13 pixels apart.)
    void instructionsLinesStandTheLinePitchApart() {
        const lay::Part& part = lay::partFor(Role::InstructionsLabel);
        const QImage drawn = widget(Role::InstructionsLabel)->grab().toImage();
        const auto ink = [&](const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) != background(); };
        const qreal pitch = lay::kForm1.linePixels * ratio;
        QCOMPARE(pitch, std::floor(pitch));  // whole device pixels at every scale the test runs at
        QVector<bool> expected(qsizetype(drawn.width()) * drawn.height());
        QStringList tops;  // where each line's ink begins alone, for the message
        const QStringList lines = qtext(pimbolo::kInstructions).split(QLatin1Char('\r'));
        for (qsizetype k = 0; k < lines.size(); ++k) {
            Label alone(part, form.get());
            alone.setCaption(lines[k].toStdString());
            const QImage one = alone.grab().toImage();
            QCOMPARE(one.size(), drawn.size());
            int top = -1;
            for (int y = 0; y + int(k * pitch) < one.height(); ++y) {
                for (int x = 0; x < one.width(); ++x) {
                    if (!ink(one, x, y)) continue;
                    if (top < 0) top = y;
                    expected[(y + int(k * pitch)) * drawn.width() + x] = true;
                }
            }
            tops << QString::number(top + k * pitch);
        }
        int mismatches = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) mismatches += ink(drawn, x, y) != expected[y * drawn.width() + x];
        }
        QVERIFY2(mismatches == 0, qPrintable(QStringLiteral("%1 device pixels differ; the lines' ink should begin at rows %2")
                                                 .arg(mismatches).arg(tops.join(QLatin1Char(' ')))));
    }

    // At every scale a ball is its picture's colours alone, never a blend (no smoothing), with the
    // see-through white showing the window's background; at whole scales every picture pixel is a
    // solid ratio x ratio block.
    void ballsShowTheirPictureCrispWithSeeThroughCorners() {
        for (int ball = 1; ball <= pimbolo::kBallCount; ++ball) {
            const QImage picture = loadPicture(lay::partFor(Role::Ball, ball).picture);
            // What the window shows of a picture pixel: its colour, or the background where it is clear.
            const auto shown = [&](int x, int y) {
                const QRgb c = picture.pixel(x, y);
                return qAlpha(c) == 0 ? background() : c & 0xFFFFFF;
            };
            QSet<QRgb> colours;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) colours << shown(x, y);
            }
            const QImage drawn = ballPixels(ball);
            QCOMPARE(drawn.size(), QSize(qRound(picture.width() * ratio), qRound(picture.height() * ratio)));
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb got = drawn.pixel(x, y) & 0xFFFFFF;
                    QVERIFY2(colours.contains(got), qPrintable(QStringLiteral("ball %1 device pixel %2,%3: %4")
                                                                   .arg(ball).arg(x).arg(y).arg(got, 6, 16)));
                    if (!isWholeScale()) continue;
                    const int scale = int(ratio);
                    QCOMPARE(got, shown(x / scale, y / scale));
                }
            }
        }
    }

    // At a fractional scale a ball's place falls between device pixels differently at each top; it
    // must still show the same pixels wherever it is, or a moving ball shimmers.
    void aBallKeepsItsShapeAtEveryPlace() {
        const QImage atStart = ballPixels(4);
        for (const int top : {273, 266, 259, 252, 139}) {
            drawing().drawBall(4, top);
            regrab();
            QCOMPARE(ballPixels(4), atStart);
        }
    }

    // The game's hit test and the drawing agree to the device pixel: a click on a ball's last drawn
    // column counts, one device pixel right of it does not, and likewise at its first column and its
    // top and bottom rows. (At scale 2, rounding the pointer put the clickable square one device
    // pixel up and left of the ball.) The balls are played to places that fall between device
    // pixels at a fractional scale: one tick up from the start. A click turns its ball, which the
    // next tick shows: down again where it counted, on up where it did not, and Label1 the count.
    void aClickLandsOnABallExactlyWhereItIsDrawn() {
        struct Aim {
            const char* name;
            int ball;
            int dx, dy;  // device pixels from the drawn ball's top-left corner, or -1/-2 as below
            bool counts;
        };
        const QRect drawn = devicePlace(*widget(Role::Ball, 1));
        const int w = drawn.width(), h = drawn.height(), mid = h / 2;
        const Aim aims[] = {
            {"last drawn column", 2, w - 1, mid, true},  {"one device pixel right of it", 3, w, mid, false},
            {"first drawn column", 4, 0, mid, true},     {"one device pixel left of it", 5, -1, mid, false},
            {"bottom drawn row", 6, w / 2, h - 1, true}, {"one device pixel below it", 7, w / 2, h, false},
            {"top drawn row", 8, w / 2, 0, true},        {"one device pixel above it", 9, w / 2, -1, false},
        };
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, widget(Role::StartButton)->geometry().center());
        QVERIFY(!widget(Role::InstructionsLabel)->isVisible());
        for (const Aim& aim : aims) {
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, widget(Role::Ball, aim.ball)->geometry().center());
        }
        QVERIFY(ticks->tick());
        regrab();
        const auto step = [](int ball) { return pimbolo::kStartSteps[static_cast<std::size_t>(ball - 1)]; };
        for (const Aim& aim : aims) {
            const QRect place = devicePlace(*widget(Role::Ball, aim.ball));
            QCOMPARE(place.top(), pimbolo::toDevicePixels(pimbolo::kStartTop - step(aim.ball), ratio));
            // The ball is drawn on exactly these device pixels: the hit test's rectangle.
            QVERIFY(deviceAt(place.left() + w / 2, place.top()) != background());
            QCOMPARE(deviceAt(place.left() + w / 2, place.top() - 1), background());
            QVERIFY(deviceAt(place.left(), place.top() + mid) != background());
            QCOMPARE(deviceAt(place.left() - 1, place.top() + mid), background());
            QVERIFY(deviceAt(place.left() + w - 1, place.top() + mid) != background());
            QCOMPARE(deviceAt(place.left() + w, place.top() + mid), background());
            QVERIFY(deviceAt(place.left() + w / 2, place.top() + h - 1) != background());
            QCOMPARE(deviceAt(place.left() + w / 2, place.top() + h), background());
            clickAtDevicePixel(form->windowHandle(), place.topLeft() + QPoint(aim.dx, aim.dy), ratio);
        }
        QVERIFY(ticks->tick());
        int counted = static_cast<int>(std::size(aims));  // the clicks that launched them
        for (const Aim& aim : aims) {
            const int turned = aim.counts ? 2 * step(aim.ball) : 0;
            QVERIFY2(widget(Role::Ball, aim.ball)->y() == pimbolo::kStartTop - 2 * step(aim.ball) + turned, aim.name);
            counted += aim.counts ? 1 : 0;
        }
        QCOMPARE(qobject_cast<QLabel*>(widget(Role::CountLabel))->text(), qtext(pimbolo::countText(counted)));
    }

    // The floor bar is its stored colour stretched over the whole of its place, and nothing beyond.
    void floorBarIsStretchedOverItsPlace() {
        const lay::Part& floor = lay::partFor(Role::FloorBar);
        const QRgb red = loadPicture(floor.picture).pixel(0, 0) & 0xFFFFFF;
        const lay::Rect p = floor.place;
        for (int y = p.top; y < p.top + p.height; ++y) {
            QCOMPARE(at(p.left, y), red);
            QCOMPARE(at(p.left + p.width - 1, y), red);
            QCOMPARE(at(p.left + p.width + 0.5, y), background());
        }
        QCOMPARE(at(p.left + p.width / 2, p.top - 0.5), background());
        QCOMPARE(at(p.left + p.width / 2, p.top + p.height + 0.5), background());
    }

    // Later parts cover earlier ones: the floor bar covers a sunken ball, the opaque Label2 a ball
    // beneath it, and a ball above the client area is clipped there.
    void laterPartsCoverEarlierOnes() {
        const lay::Part& floor = lay::partFor(Role::FloorBar);
        const int centre = lay::partFor(Role::Ball, 1).place.width / 2;
        const auto middleOf = [&](int ball) { return lay::partFor(Role::Ball, ball).place.left + centre; };
        const auto colourOf = [&](std::string_view picture) { return loadPicture(picture).pixel(centre, centre) & 0xFFFFFF; };
        drawing().drawBall(1, floor.place.top - 16);
        drawing().drawBall(2, 60);
        drawing().drawBall(3, -16);
        regrab();
        QCOMPARE(at(middleOf(1), floor.place.top - 6), colourOf(lay::partFor(Role::Ball, 1).picture));
        QCOMPARE(at(middleOf(1), floor.place.top + 4), colourOf(floor.picture));
        QCOMPARE(at(middleOf(2), 60 + centre), background());
        QCOMPARE(at(middleOf(3), 2), colourOf(lay::partFor(Role::Ball, 3).picture));
        drawing().hideLabel2();
        regrab();
        QCOMPARE(at(middleOf(2), 60 + centre), colourOf(lay::partFor(Role::Ball, 2).picture));
    }

    // Along each side of the screen the window stands at its laid-out place where it is whole there,
    // at the nearest place where it is whole otherwise (its frame within the screen's device pixels),
    // and at the screen's edge, title bar on the screen, where it cannot be whole. Qt gives the screen
    // in logical pixels, rounded: 1366x768 at 1.75 is 781x439 where it really is 780.6x438.9, so a
    // frame fitted to that bottom edge ran a quarter of a logical pixel off the screen.
    void windowStandsWholeOnTheScreenNearItsLaidOutPlace() {
        // Nothing to wait for: the offscreen platform frames the window as it is shown, where the
        // window places itself, and no window manager moves it after (the desktop's own moves are
        // the end-to-end tests').
        const QSize device = deviceScreenSize();
        const QRect frame = form->frameGeometry();
        const QString seen = QStringLiteral("frame %1x%2 at %3,%4 on a %5x%6 screen at scale %7")
                                 .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
                                 .arg(device.width()).arg(device.height()).arg(ratio);
        struct Side {
            const char* name;
            int at, size, laidOut, screen;  // the screen in device pixels, the rest logical
        };
        for (const Side& side : {Side{"across", frame.x(), frame.width(), lay::kForm1.outerLeft, device.width()},
                                 Side{"down", frame.y(), frame.height(), lay::kForm1.outerTop, device.height()}}) {
            const auto wholeAt = [&](int at) { return at >= 0 && (at + side.size) * ratio <= side.screen; };
            const QString what = QLatin1String(side.name) + QLatin1String(": ") + seen;
            if (wholeAt(side.laidOut)) {
                QVERIFY2(side.at == side.laidOut, qPrintable(what));
            } else if (side.size * ratio <= side.screen) {
                QVERIFY2(wholeAt(side.at), qPrintable(what));
                QVERIFY2(side.at >= side.screen / ratio - side.size - 2, qPrintable(what));  // no further than it must
            } else {
                QVERIFY2(side.at == 0, qPrintable(what));
            }
        }
    }

    // The rules cut the name; lower-casing the rest is Qt's, Unicode's case mappings included.
    void applicationTitleIsLowerCasedAfterItsFirstCharacter_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("capitals") << "C:/Games/PIMBOLO.EXE" << "Pimbolo";
        QTest::newRow("full-width capitals") << QString::fromUtf8("/x/ＰＩＭ.bin") << QString::fromUtf8("Ｐｉｍ");
        QTest::newRow("accented first letter kept") << QString::fromUtf8("/x/ÉCOLE") << QString::fromUtf8("École");
    }
    void applicationTitleIsLowerCasedAfterItsFirstCharacter() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(applicationTitle(path), title);
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
