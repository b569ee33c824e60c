// pictures_test.cpp: every picture the program embeds reaches Qt exactly as it is stored: each
// pixel of what the program's own loader decodes from its resources against the stored file's
// pixels as Pillow reads them (tests/picture_reference.py), see-through where the game draws it so.
// (That the stored files are what their generator draws is the core's test; how the window shows
// them is window_test's.)
#include <QFile>
#include <QImage>
#include <QTest>
#include <set>

#include "pimbolo/form1_layout.h"
#include "qtext.h"
#include "resources.h"

namespace {

// A reference: RGBA rows from the top, after a PAM header of "NAME VALUE" lines up to ENDHDR.
struct Reference {
    int width = 0, height = 0;
    QByteArray rgba;
};

Reference readReference(const QString& name) {
    QFile f(QStringLiteral(PIMBOLO_PICTURE_REFERENCES "/") + name + QStringLiteral(".pam"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot open %s", qPrintable(f.fileName()));
    Reference r;
    for (QByteArray line = f.readLine().trimmed(); line != "ENDHDR" && !f.atEnd(); line = f.readLine().trimmed()) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2) continue;
        if (words[0] == "WIDTH") r.width = words[1].toInt();
        if (words[0] == "HEIGHT") r.height = words[1].toInt();
        if (words[0] == "TUPLTYPE" && words[1] != "RGB_ALPHA") qFatal("%s: not RGBA", qPrintable(f.fileName()));
    }
    r.rgba = f.readAll();
    if (r.rgba.size() != qsizetype(r.width) * r.height * 4) qFatal("%s: short", qPrintable(f.fileName()));
    return r;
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
        const Reference stored = readReference(name);
        const QImage decoded = loadPicture(name.toStdString()).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!decoded.isNull(), "not in the program's resources, or not decodable");
        QCOMPARE(decoded.size(), QSize(stored.width, stored.height));
        for (int y = 0; y < stored.height; ++y) {
            for (int x = 0; x < stored.width; ++x) {
                const auto* p = reinterpret_cast<const uchar*>(stored.rgba.constData()) + (y * stored.width + x) * 4;
                const QRgb want = qRgba(p[0], p[1], p[2], p[3]);  // a clear pixel is black, as premultiplied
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
