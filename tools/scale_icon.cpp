// scale_icon.cpp: writes the program icon as a PNG scaled by a whole factor with no smoothing, so
// every icon pixel becomes a crisp square: scale_icon ICON.ico OUT.png SIZE
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON OUT.png SIZE\n", argv[0]);
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    const int size = QByteArray(argv[3]).toInt();
    if (icon.isNull() || size <= 0 || size % icon.width() != 0) {
        std::fprintf(stderr, "%s: cannot scale %s to %s pixels\n", argv[0], argv[1], argv[3]);
        return 1;
    }
    const QImage scaled = icon.convertToFormat(QImage::Format_ARGB32).scaled(size, size, Qt::IgnoreAspectRatio,
                                                                              Qt::FastTransformation);
    return scaled.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
