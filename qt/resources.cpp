// resources.cpp: reading the pictures compiled into the program.
#include "resources.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <array>

namespace {

// The sizes the build made the icon in (qt/CMakeLists.txt), the icon's own first.
constexpr std::array kIconPixels{PIMBOLO_ICON_PIXELS};

QImage readAs(const QString& path, const QByteArray& format) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

bool isIcon(std::string_view fileName) { return fileName.ends_with(".ico"); }

// Where the build put the icon at a size: NAME-PIXELS.png for NAME.ico.
QString iconPath(std::string_view fileName, int pixels) {
    return picturePath(fileName.substr(0, fileName.rfind('.'))) + QLatin1Char('-') + QString::number(pixels) +
           QStringLiteral(".png");
}

}  // namespace

QString picturePath(std::string_view fileName) { return QStringLiteral(":/pictures/") + qtext(fileName); }

QImage loadPicture(std::string_view fileName) {
    if (isIcon(fileName)) return readAs(iconPath(fileName, kIconPixels.front()), "png");
    const std::string_view suffix = fileName.substr(fileName.rfind('.') + 1);
    return readAs(picturePath(fileName), QByteArray(suffix.data(), static_cast<qsizetype>(suffix.size())));
}

QIcon loadIcon(std::string_view fileName) {
    QIcon icon;
    for (const int pixels : kIconPixels) {
        const QImage image = readAs(iconPath(fileName, pixels), "png");
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
