// pictures_test.cpp: the stored pictures, pixel by pixel, against the rules they were drawn by:
// read raw from the files (format, palette, indices) and as the platform decodes them.
#include <QFile>
#include <QImage>
#include <QRect>
#include <QTest>
#include <array>

namespace {

const QString kDir = QStringLiteral(PIMBOLO_PICTURES_DIR "/");

constexpr std::array<QRgb, 16> kPalette{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr int kBlack = 0, kWhite = 15;

// The disc's run of columns on each row, top half; the bottom half mirrors it.
constexpr std::array<std::pair<int, int>, 16> kDiscRuns{{{12, 19}, {9, 22}, {7, 24}, {6, 25}, {5, 26},
                                                         {4, 27}, {3, 28}, {2, 29}, {2, 29}, {1, 30},
                                                         {1, 30}, {1, 30}, {0, 31}, {0, 31}, {0, 31},
                                                         {0, 31}}};

// The icon: B blue, F fuchsia (over lime), L lime, R red, . white.
constexpr std::array<const char*, 32> kIcon{
    "................................", "................................",
    ".....BBBB.......................", "....BBBBBB..........FFFF........",
    "...BBBBBBBB.......FFFFFFFF......", "..BBBBBBBBBB.....FFFFFFFFFF.....",
    "..BBBBBBBBBB.....FFFFFFFFFF.....", "..BBBBBBBBBB....FFFFFFFFFFFF....",
    "..BBBBBBBBBB....FFFFFFFFFFFF....", "..BBBBBBBBBB....FFFFFFFFFFFF....",
    "...BBBBBBBB.....FFFFFFFFFFFF....", "....BBBBBB.......FFFFFFFFFF.....",
    ".....BBBB........FFFFFFFFFF.....", "..................FFFFFFFF......",
    ".................LLLFFFFL.......", "................LLLLLLLLLL......",
    "...............LLLLLLLLLLLL.....", "...............LLLLLLLLLLLL.....",
    "......RRRR.....LLLLLLLLLLLL.....", "....RRRRRRRR...LLLLLLLLLLLL.....",
    "...RRRRRRRRRR...LLLLLLLLLL......", "...RRRRRRRRRR....LLLLLLLL.......",
    "..RRRRRRRRRRRR....LLLLLL........", "..RRRRRRRRRRRR..................",
    "..RRRRRRRRRRRR..................", "..RRRRRRRRRRRR..................",
    "...RRRRRRRRRR...................", "...RRRRRRRRRR...................",
    "....RRRRRRRR....................", "......RRRR......................",
    "................................", "................................"};

// Each icon disc's box: rows and columns it must fill to every side and never leave.
struct DiscBox {
    char letter;
    int index;
    int row0, row1, column0, column1;
};
constexpr std::array<DiscBox, 4> kIconDiscs{{{'B', 12, 2, 12, 2, 11},
                                             {'F', 13, 3, 14, 16, 27},
                                             {'L', 10, 13, 22, 15, 26},
                                             {'R', 9, 18, 29, 2, 13}}};

std::uint32_t le(const QByteArray& d, int at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(d[at + i]);
    return v;
}

// A device-independent bitmap as stored: its header, palette and pixel indices, rows top first.
struct Dib {
    int width = 0, height = 0, bits = 0, compression = -1;
    std::vector<QRgb> palette;
    std::vector<std::vector<int>> index;
};

Dib readDib(const QByteArray& d, int at, int rows) {
    Dib dib;
    dib.width = static_cast<int>(le(d, at + 4, 4));
    dib.height = rows;
    dib.bits = static_cast<int>(le(d, at + 14, 2));
    dib.compression = static_cast<int>(le(d, at + 16, 4));
    const int colours = 1 << dib.bits;
    for (int i = 0; i < colours; ++i) dib.palette.push_back(le(d, at + 40 + 4 * i, 3));
    const int stride = (dib.width * dib.bits + 31) / 32 * 4;
    const int pixels = at + 40 + 4 * colours;
    dib.index.assign(static_cast<std::size_t>(rows), std::vector<int>(static_cast<std::size_t>(dib.width)));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < dib.width; ++c) {
            const int bit = c * dib.bits;
            const auto byte = static_cast<std::uint8_t>(d[pixels + (rows - 1 - r) * stride + bit / 8]);
            dib.index[r][c] = dib.bits == 8 ? byte : (bit % 8 == 0 ? byte >> 4 : byte & 0x0F);
        }
    }
    return dib;
}

QByteArray readFile(const QString& name) {
    QFile f(kDir + name);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot open %s", qPrintable(f.fileName()));
    return f.readAll();
}

bool inDisc(int r, int c) {
    if (r < 0 || r > 31 || c < 0 || c > 31) return false;
    const auto [first, last] = kDiscRuns[static_cast<std::size_t>(r < 16 ? r : 31 - r)];
    return c >= first && c <= last;
}

void checkPalette(const Dib& dib) {
    for (std::size_t i = 0; i < kPalette.size(); ++i) QCOMPARE(dib.palette[i], kPalette[i]);
}

// The platform must decode what is stored exactly: no dithering, no colour change.
void checkDecodes(const QString& name, const std::vector<std::vector<int>>& index, const std::vector<QRgb>& palette) {
    const QImage image(kDir + name);
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), QSize(32, 32));
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            QCOMPARE(image.pixel(c, r) & 0xFFFFFF, palette[static_cast<std::size_t>(index[r][c])]);
            QCOMPARE(qAlpha(image.pixel(c, r)), 255);
        }
    }
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    void ballFollowsDiscOutlineAndColour_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("colour");
        const std::array<int, 9> colours{12, 7, 10, 13, 9, 11, 12, 10, 9};
        for (int ball = 1; ball <= 9; ++ball) {
            const QString file = QStringLiteral("ball%1.bmp").arg(ball);
            QTest::newRow(qPrintable(file)) << file << colours[static_cast<std::size_t>(ball - 1)];
        }
    }

    // Disc runs per row, a one-pixel black outline wherever a four-neighbour leaves the disc, the
    // ball's colour inside, white outside; 4 bits per pixel with the 16 colours in their order.
    void ballFollowsDiscOutlineAndColour() {
        QFETCH(QString, file);
        QFETCH(int, colour);
        const QByteArray d = readFile(file);
        QCOMPARE(d.left(2), QByteArray("BM"));
        const Dib dib = readDib(d, 14, static_cast<int>(le(d, 14 + 8, 4)));
        QCOMPARE(dib.width, 32);
        QCOMPARE(dib.height, 32);
        QCOMPARE(dib.bits, 4);
        QCOMPARE(dib.compression, 0);
        checkPalette(dib);
        for (int r = 0; r < 32; ++r) {
            for (int c = 0; c < 32; ++c) {
                const bool outline = !inDisc(r - 1, c) || !inDisc(r + 1, c) || !inDisc(r, c - 1) || !inDisc(r, c + 1);
                const int expected = !inDisc(r, c) ? kWhite : outline ? kBlack : colour;
                if (dib.index[r][c] != expected) {
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: index %3, expected %4")
                                         .arg(r).arg(c).arg(dib.index[r][c]).arg(expected)));
                }
            }
        }
        // Rows 1 and 30 end in three black pixels each side.
        QCOMPARE(dib.index[1][9] + dib.index[1][10] + dib.index[1][11], 0);
        QCOMPARE(dib.index[1][12], colour);
        checkDecodes(file, dib.index, dib.palette);
    }

    void floorIsAllPureRedAt8Bits() {
        const QByteArray d = readFile(QStringLiteral("floor.bmp"));
        const Dib dib = readDib(d, 14, 32);
        QCOMPARE(dib.width, 32);
        QCOMPARE(dib.bits, 8);
        for (const auto& row : dib.index) {
            for (int i : row) QCOMPARE(dib.palette[static_cast<std::size_t>(i)], QRgb(0xFF0000));
        }
        checkDecodes(QStringLiteral("floor.bmp"), dib.index, dib.palette);
    }

    // One 32x32 16-colour image, a fully opaque mask, four solid discs with no outline.
    void iconHoldsFourDiscsOnWhite() {
        const QByteArray d = readFile(QStringLiteral("pimbolo.ico"));
        QCOMPARE(le(d, 0, 2), 0U);
        QCOMPARE(le(d, 2, 2), 1U);
        QCOMPARE(le(d, 4, 2), 1U);
        QCOMPARE(le(d, 6, 1), 32U);
        QCOMPARE(le(d, 7, 1), 32U);
        const int at = static_cast<int>(le(d, 6 + 12, 4));
        QCOMPARE(le(d, at + 8, 4), 64U);  // colour image plus mask
        const Dib dib = readDib(d, at, 32);
        QCOMPARE(dib.bits, 4);
        checkPalette(dib);
        const int mask = at + 40 + 64 + 32 * 16;
        QCOMPARE(d.size(), mask + 32 * 4);
        for (int i = mask; i < d.size(); ++i) QCOMPARE(static_cast<int>(d[i]), 0);

        for (int r = 0; r < 32; ++r) {
            for (int c = 0; c < 32; ++c) {
                const char want = kIcon[static_cast<std::size_t>(r)][c];
                int expected = kWhite;
                for (const DiscBox& disc : kIconDiscs) {
                    if (disc.letter == want) expected = disc.index;
                }
                QCOMPARE(dib.index[r][c], expected);
            }
        }
        checkDecodes(QStringLiteral("pimbolo.ico"), dib.index, dib.palette);
    }

    // The table itself keeps each disc inside its box, touching all four sides; only lime's top row
    // lies under fuchsia, which is drawn over it.
    void iconDiscsFillTheirBoxes() {
        for (const DiscBox& disc : kIconDiscs) {
            QRect seen;
            for (int r = 0; r < 32; ++r) {
                for (int c = 0; c < 32; ++c) {
                    if (kIcon[static_cast<std::size_t>(r)][c] == disc.letter) seen |= QRect(c, r, 1, 1);
                }
            }
            const QRect box(QPoint(disc.column0, disc.row0), QPoint(disc.column1, disc.row1));
            if (disc.letter == 'L') {
                QCOMPARE(seen.adjusted(0, -1, 0, 0), box);
            } else {
                QCOMPARE(seen, box);
            }
        }
    }
};

QTEST_GUILESS_MAIN(PicturesTest)
#include "pictures_test.moc"
