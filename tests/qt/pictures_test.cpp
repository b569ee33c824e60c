// pictures_test.cpp: every picture the program embeds reaches Qt exactly as it is stored: read raw
// from the stored file (palette, indices, mask) and compared with what the program's own loader
// decodes from its resources. (That the stored files are what their generator draws is the core's
// test; how the window shows them is window_test's.)
#include <QFile>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <set>

#include "pimbolo/form1_layout.h"
#include "qtext.h"
#include "resources.h"

namespace {

const QString kDir = QStringLiteral(PIMBOLO_PICTURES_DIR "/");

std::uint32_t le(const QByteArray& d, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(d[at + i]);
    return v;
}

// A stored device-independent bitmap, rows top first: each pixel's colour through the palette,
// and (for an icon) its mask.
struct Stored {
    int width = 0, height = 0;
    std::vector<QRgb> pixels;  // ARGB, alpha from the mask
};

Stored readDib(const QByteArray& d, qsizetype at, bool withMask) {
    Stored s;
    s.width = static_cast<int>(le(d, at + 4, 4));
    s.height = static_cast<int>(le(d, at + 8, 4)) / (withMask ? 2 : 1);
    const int bits = static_cast<int>(le(d, at + 14, 2));
    const int colours = 1 << bits;
    const qsizetype palette = at + le(d, at, 4);
    const qsizetype stride = (s.width * bits + 31) / 32 * 4;
    const qsizetype pixels = palette + 4 * colours;
    const qsizetype mask = pixels + stride * s.height;
    const qsizetype maskStride = (s.width + 31) / 32 * 4;
    for (int r = 0; r < s.height; ++r) {
        const int row = s.height - 1 - r;  // stored bottom row first
        for (int c = 0; c < s.width; ++c) {
            const int bit = c * bits;
            const auto byte = static_cast<std::uint8_t>(d[pixels + row * stride + bit / 8]);
            const int index = bits == 8 ? byte : (bit % 8 == 0 ? byte >> 4 : byte & 0x0F);
            const bool seeThrough =
                withMask && (static_cast<std::uint8_t>(d[mask + row * maskStride + c / 8]) >> (7 - c % 8) & 1);
            s.pixels.push_back((le(d, palette + 4 * index, 3) & 0xFFFFFF) | (seeThrough ? 0u : 0xFF000000u));
        }
    }
    return s;
}

Stored readStored(const QString& name) {
    QFile f(kDir + name);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot open %s", qPrintable(f.fileName()));
    const QByteArray d = f.readAll();
    if (name.endsWith(QLatin1String(".ico"))) return readDib(d, le(d, 6 + 12, 4), true);  // the first image
    return readDib(d, 14, false);
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT
private slots:
    // No dithering, no colour change, nothing made see-through that is stored opaque, and a
    // see-through picture clear exactly where it has its bottom-left pixel's colour, opaque elsewhere.
    void everyEmbeddedPictureDecodesAsStored_data() {
        QTest::addColumn<QString>("name");
        std::set<std::string_view> names{pimbolo::layout::kForm1.icon};
        for (const auto& part : pimbolo::layout::kParts) {
            if (!part.picture.empty()) names.insert(part.picture);
        }
        for (const std::string_view name : names) QTest::newRow(std::string(name).c_str()) << qtext(name);
    }
    void everyEmbeddedPictureDecodesAsStored() {
        QFETCH(QString, name);
        const Stored stored = readStored(name);
        const QImage decoded = loadPicture(name.toStdString()).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!decoded.isNull(), "not in the program's resources, or not decodable");
        QCOMPARE(decoded.size(), QSize(stored.width, stored.height));
        const auto& seeThrough = pimbolo::layout::kSeeThroughPictures;
        const bool keyed = std::find(seeThrough.begin(), seeThrough.end(), name.toStdString()) != seeThrough.end();
        const QRgb key = stored.pixels[static_cast<std::size_t>((stored.height - 1) * stored.width)];
        for (int y = 0; y < stored.height; ++y) {
            for (int x = 0; x < stored.width; ++x) {
                QRgb want = stored.pixels[static_cast<std::size_t>(y * stored.width + x)];
                if (keyed && want == key) want = 0;  // clear, and black as premultiplied
                if (decoded.pixel(x, y) != want) {
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3, stored %4")
                                         .arg(x).arg(y).arg(decoded.pixel(x, y), 8, 16).arg(want, 8, 16)));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(PicturesTest)
#include "pictures_test.moc"
