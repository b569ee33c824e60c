// resources.h: the pictures compiled into the program, and how they are read.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>
#include <string_view>

#include "qtext.h"

QString picturePath(std::string_view fileName);

// Read in the format its name gives, and only that: left to guess, Qt loads every image plugin it
// has (and the JPEG library with them) to ask each whether it knows the format. An icon file's
// first picture, its see-through mask in its alpha.
QImage loadPicture(std::string_view fileName);
