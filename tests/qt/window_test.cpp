// window_test.cpp: the game window as laid out: places, captions, hints, order, fonts and the pixels
// a player sees, at one and at two device pixels per picture pixel (run once with QT_SCALE_FACTOR=2).
#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTest>

#include "apptitle.h"
#include "form1.h"
#include "picture.h"

namespace {

struct Expected {
    const char* name;
    QRect place;
    const char* caption;
    const char* hint;
};

// The window's parts in creation order, as the game has always laid them out.
const Expected kExpected[] = {
    {"Image1", {8, 280, 32, 32}, "", ""},
    {"Image2", {48, 280, 32, 32}, "", ""},
    {"Image3", {88, 280, 32, 32}, "", ""},
    {"Image4", {128, 280, 32, 32}, "", ""},
    {"Image5", {168, 280, 32, 32}, "", ""},
    {"Image6", {208, 280, 32, 32}, "", ""},
    {"Image7", {256, 280, 32, 32}, "", ""},
    {"Image8", {296, 280, 32, 32}, "", ""},
    {"Image9", {336, 280, 32, 32}, "", ""},
    {"Image10", {0, 336, 401, 33}, "", ""},
    {"Label1", {392, 144, 97, 49}, "回数", "ゲーム中ここにクリック回数が表示されます"},
    {"Label2", {24, 16, 313, 97}, "", ""},
    {"Button1", {392, 40, 97, 33}, "Start", "ゲームを始めます"},
    {"Button2", {392, 88, 97, 33}, "End", "ゲームを終了します"},
};

// Palette indices of a ball picture's pixels: 0 black outline, 1 colour, 2 see-through.
int ballPixel(int r, int c) {
    static const std::pair<int, int> runs[16] = {{12, 19}, {9, 22}, {7, 24}, {6, 25}, {5, 26}, {4, 27},
                                                 {3, 28},  {2, 29}, {2, 29}, {1, 30}, {1, 30}, {1, 30},
                                                 {0, 31},  {0, 31}, {0, 31}, {0, 31}};
    auto in = [](int rr, int cc) {
        if (rr < 0 || rr > 31 || cc < 0 || cc > 31) return false;
        const auto [a, b] = runs[rr < 16 ? rr : 31 - rr];
        return cc >= a && cc <= b;
    };
    if (!in(r, c)) return 2;
    return (!in(r - 1, c) || !in(r + 1, c) || !in(r, c - 1) || !in(r, c + 1)) ? 0 : 1;
}

const QRgb kBallColours[9] = {0x0000FF, 0xC0C0C0, 0x00FF00, 0xFF00FF, 0xFF0000,
                              0xFFFF00, 0x0000FF, 0x00FF00, 0xFF0000};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Form1> form;
    QImage shot;
    qreal ratio = 1;

    template <typename T>
    T* part(const char* name) {
        return form->findChild<T*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
    }
    QRgb at(int x, int y) const {
        return shot.pixel(int(x * ratio), int(y * ratio)) & 0xFFFFFF;
    }
    QRgb background() const { return form->palette().color(QPalette::Button).rgb() & 0xFFFFFF; }

private slots:
    void init() {
        form = std::make_unique<Form1>(QStringLiteral("Pimbolo"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        shot = form->grab().toImage();
        ratio = form->devicePixelRatioF();
    }
    void cleanup() { form.reset(); }

    void windowIsFixedWithItsCaptionPlaceAndButtons() {
        QCOMPARE(form->windowTitle(), QString::fromUtf8("Pimbolo\u3000by\u3000Kesaru"));
        QCOMPARE(form->size(), QSize(508, 370));
        QCOMPARE(form->minimumSize(), QSize(508, 370));
        QCOMPARE(form->maximumSize(), QSize(508, 370));
        const Qt::WindowFlags flags = form->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(!form->windowIcon().isNull());
        const QImage icon = form->windowIcon().pixmap(32, 32).toImage();
        QCOMPARE(icon.pixel(6, 7) & 0xFFFFFF, QRgb(0x0000FF));
        QCOMPARE(icon.pixel(0, 0) & 0xFFFFFF, QRgb(0xFFFFFF));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 255);
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QCOMPARE(form->frameGeometry().topLeft(), QPoint(223, 108));
        }
    }

    void partsStandInTheirPlacesInCreationOrder() {
        const QObjectList children = form->children();
        QList<QWidget*> widgets;
        for (QObject* o : children) {
            if (auto* w = qobject_cast<QWidget*>(o)) widgets << w;
        }
        QCOMPARE(widgets.size(), qsizetype(std::size(kExpected)));
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            const Expected& e = kExpected[i];
            QWidget* w = widgets[i];
            QCOMPARE(w->objectName(), QString::fromUtf8(e.name));
            QCOMPARE(w->geometry(), e.place);
            QCOMPARE(w->toolTip(), QString::fromUtf8(e.hint));
            if (auto* label = qobject_cast<QLabel*>(w); label && e.name != QByteArray("Label2")) {
                QCOMPARE(label->text(), QString::fromUtf8(e.caption));
            }
            if (auto* button = qobject_cast<QPushButton*>(w)) QCOMPARE(button->text(), QString::fromUtf8(e.caption));
        }
    }

    void keyboardStartsOnButton1ThenTabsToButton2() {
        auto* start = part<QPushButton>("Button1");
        auto* end = part<QPushButton>("Button2");
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), start);
        QCOMPARE(start->nextInFocusChain(), end);
        for (const char* name : {"Image1", "Image10", "Label1", "Label2"}) {
            QCOMPARE(part<QWidget>(name)->focusPolicy(), Qt::NoFocus);
        }
    }

    // Screen readers get the visible texts as names and the hints as descriptions.
    void accessibilityExposesTextsAndHints() {
        struct Case {
            const char* name;
            const char* text;
            const char* description;
        };
        for (const Case c : {Case{"Button1", "Start", "ゲームを始めます"}, Case{"Button2", "End", "ゲームを終了します"},
                             Case{"Label1", "回数", "ゲーム中ここにクリック回数が表示されます"}}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(part<QWidget>(c.name));
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(c.text));
            QCOMPARE(a->text(QAccessible::Description), QString::fromUtf8(c.description));
        }
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(part<QWidget>("Label2"));
        QVERIFY(a->text(QAccessible::Name).startsWith(QString::fromUtf8("遊び方")));
    }

    // The design's face or its metric twin, never a font without the Japanese glyphs.
    void japaneseTextHasAFontWithItsGlyphs() {
        struct Case {
            const char* name;
            int pixels;
        };
        for (const Case c : {Case{"Label1", 24}, Case{"Label2", 12}, Case{"Button1", 12}}) {
            const QFont font = part<QWidget>(c.name)->font();
            QCOMPARE(font.pixelSize(), c.pixels);
            const QString family = QFontInfo(font).family();
            QVERIFY2(family == QLatin1String("IPAPGothic") || family == QString::fromUtf8("ＭＳ Ｐゴシック") ||
                         family == QLatin1String("MS PGothic"),
                     qPrintable(family));
            const QRawFont raw = QRawFont::fromFont(font);
            for (const QChar ch : QString::fromUtf8("遊び方①②③回数ゲーム")) QVERIFY(raw.supportsCharacter(ch));
        }
    }

    // Label2's four lines break only at the line breaks and fit its rectangle; Label1's widest
    // count fits on one line.
    void labelTextsFitTheirRectangles() {
        auto* label2 = part<QLabel>("Label2");
        const QStringList lines = label2->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4);
        const QFontMetrics m2(label2->font());
        for (const QString& line : lines) QVERIFY2(m2.horizontalAdvance(line) <= 313, qPrintable(line));
        QVERIFY(4 * m2.lineSpacing() <= 97);
        QCOMPARE(label2->alignment(), Qt::AlignLeft | Qt::AlignTop);

        auto* label1 = part<QLabel>("Label1");
        form->setLabel1Text("100 回");
        QCOMPARE(label1->text(), QString::fromUtf8("100 回"));
        const QFontMetrics m1(label1->font());
        QVERIFY(m1.horizontalAdvance(label1->text()) <= 97);
        QVERIFY(m1.height() <= 49);
        QCOMPARE(label1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }

    // Every picture pixel becomes a solid ratio x ratio block: outline black, the ball's colour,
    // and the see-through white showing the window's background.
    void ballsShowCrispWithSeeThroughCorners() {
        if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2")) QCOMPARE(ratio, 2.0);
        QCOMPARE(shot.size(), QSize(int(508 * ratio), int(370 * ratio)));
        const int lefts[9] = {8, 48, 88, 128, 168, 208, 256, 296, 336};
        const int scale = int(ratio);
        for (int ball = 0; ball < 9; ++ball) {
            for (int r = 0; r < 32; ++r) {
                for (int c = 0; c < 32; ++c) {
                    const int kind = ballPixel(r, c);
                    const QRgb want = kind == 0 ? 0x000000 : kind == 1 ? kBallColours[ball] : background();
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx) {
                            const QRgb got = shot.pixel((lefts[ball] + c) * scale + dx, (280 + r) * scale + dy) & 0xFFFFFF;
                            if (got != want) {
                                QFAIL(qPrintable(QStringLiteral("ball %1 row %2 column %3: %4, expected %5")
                                                     .arg(ball + 1).arg(r).arg(c).arg(got, 6, 16).arg(want, 6, 16)));
                            }
                        }
                    }
                }
            }
        }
    }

    void floorBarIsSolidRedOver401By33() {
        for (int y = 336; y < 369; ++y) {
            QCOMPARE(at(0, y), QRgb(0xFF0000));
            QCOMPARE(at(400, y), QRgb(0xFF0000));
            QCOMPARE(at(401, y), background());
        }
        QCOMPARE(at(200, 335), background());
        QCOMPARE(at(200, 369), background());
    }

    // Later parts cover earlier ones: the floor bar covers a sunken ball, the opaque Label2 a ball
    // beneath it, and a ball above the client area is clipped.
    void laterPartsCoverEarlierOnes() {
        form->setBallTop(1, 320);
        form->setBallTop(2, 60);
        form->setBallTop(3, -16);
        shot = form->grab().toImage();
        QCOMPARE(at(8 + 16, 330), QRgb(0x0000FF));
        QCOMPARE(at(8 + 16, 340), QRgb(0xFF0000));
        QCOMPARE(at(48 + 16, 60 + 16), background());
        QCOMPARE(at(88 + 16, 2), QRgb(0x00FF00));
        QCOMPARE(at(88 + 16, 15), QRgb(0x000000));
        form->hideLabel2();
        shot = form->grab().toImage();
        QCOMPARE(at(48 + 16, 60 + 16), QRgb(0xC0C0C0));
    }

    void applicationTitleComesFromTheFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/games/pimbolo" << "pimbolo";
        QTest::newRow("capitals") << "C:/Games/PIMBOLO.EXE" << "Pimbolo";
        QTest::newRow("first dot") << "/opt/Pim.bolo.exe" << "Pim";
        QTest::newRow("dot first") << "/tmp/.hidden" << "";
        QTest::newRow("no folder") << "MyGame" << "Mygame";
        QTest::newRow("wide") << QString::fromUtf8("/x/ＰＩＭ.bin") << QString::fromUtf8("Ｐｉｍ");
    }
    void applicationTitleComesFromTheFileName() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(applicationTitle(path), title);
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
