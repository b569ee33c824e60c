// resources.h: where the pictures compiled into the program are found.
#pragma once

#include <QString>
#include <string_view>

inline QString picturePath(std::string_view fileName) {
    return QStringLiteral(":/pictures/") +
           QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
}
