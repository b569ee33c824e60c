// resources.cpp: reading the pictures compiled into the program.
#include "resources.h"

#include <QBuffer>
#include <QFile>

namespace {

quint32 le(const QByteArray& d, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<quint8>(d[at + i]);
    return v;
}

void putLe(QByteArray& d, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

QImage readAs(QIODevice* device, const QByteArray& format) {
    QImageReader reader(device, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// An icon file's first picture. Its bitmap is a BMP without the file's header, twice as high as the
// picture: the colours, then the see-through mask, one bit a pixel, rows bottom first. So it is read
// by Qt's own BMP reader, which is built in: Qt's icon reader is a plugin, and loading one brings
// Qt's plugin loading into memory, a third of a megabyte for one small picture.
QImage readIcon(const QByteArray& file) {
    if (file.size() < 22 || le(file, 2, 2) != 1 || le(file, 4, 2) == 0) return {};
    const qsizetype at = le(file, 18, 4);
    if (at + 40 > file.size()) return {};
    const auto width = static_cast<int>(le(file, at + 4, 4));
    const int height = static_cast<int>(le(file, at + 8, 4)) / 2;
    const auto bits = static_cast<int>(le(file, at + 14, 2));
    const quint32 used = le(file, at + 32, 4);
    const qsizetype colours = bits <= 8 ? (used != 0 ? used : 1u << bits) : 0;
    const qsizetype pixels = at + le(file, at, 4) + 4 * colours;
    const qsizetype mask = pixels + qsizetype((width * bits + 31) / 32 * 4) * height;
    const qsizetype maskStride = (width + 31) / 32 * 4;
    if (width <= 0 || height <= 0 || le(file, at + 16, 4) != 0 || mask + maskStride * height > file.size()) return {};

    QByteArray bmp = QByteArray("BM") + QByteArray(12, '\0') + file.mid(at, mask - at);
    putLe(bmp, 2, static_cast<quint32>(bmp.size()));
    putLe(bmp, 10, static_cast<quint32>(14 + pixels - at));
    putLe(bmp, 14 + 8, static_cast<quint32>(height));
    putLe(bmp, 14 + 20, 0);  // the size of the colours alone
    QBuffer buffer(&bmp);
    QImage image = readAs(&buffer, "bmp").convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(width, height)) return {};
    for (int y = 0; y < height; ++y) {
        const qsizetype row = mask + maskStride * (height - 1 - y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (static_cast<quint8>(file[row + x / 8]) >> (7 - x % 8) & 1) line[x] &= 0x00FFFFFF;
        }
    }
    return image;
}

}  // namespace

QString picturePath(std::string_view fileName) { return QStringLiteral(":/pictures/") + qtext(fileName); }

QImage loadPicture(std::string_view fileName) {
    const std::string_view suffix = fileName.substr(fileName.rfind('.') + 1);
    QFile file(picturePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (suffix == "ico") return readIcon(file.readAll());
    return readAs(&file, QByteArray(suffix.data(), static_cast<qsizetype>(suffix.size())));
}
