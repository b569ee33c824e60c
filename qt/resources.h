// resources.h: the pictures compiled into the program, and how they are read.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <string_view>

#include "qtext.h"

QString picturePath(std::string_view fileName);

// Read in the format its name gives, and only that: left to guess, Qt loads every image plugin it
// has (and the JPEG library with them) to ask each whether it knows the format. The icon file's
// picture is read as the build made it, a PNG (Qt's icon reader is a plugin, and loading one brings
// Qt's plugin loading into memory), at the icon's own size, its see-through mask in its alpha.
QImage loadPicture(std::string_view fileName);

// The icon file's picture at every size the build made it in, each pixel kept a crisp square: the
// window's icon, which the desktop shows at the size it wants.
QIcon loadIcon(std::string_view fileName);
