// resources.h: the pictures compiled into the program, and how they are read.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>
#include <string_view>

#include "qtext.h"

inline QString picturePath(std::string_view fileName) {
    return QStringLiteral(":/pictures/") + qtext(fileName);
}

// Read in the format its name gives, and only that: left to guess, Qt loads every image plugin it
// has (and the JPEG library with them) to ask each whether it knows the format.
inline QImage loadPicture(std::string_view fileName) {
    const std::string_view suffix = fileName.substr(fileName.rfind('.') + 1);
    QImageReader reader(picturePath(fileName), QByteArray(suffix.data(), static_cast<qsizetype>(suffix.size())));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
