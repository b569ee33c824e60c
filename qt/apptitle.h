// apptitle.h: the application title, made from the program file's name.
#pragma once

#include <QString>

// "/usr/games/PIMBOLO.bin.x" gives "Pimbolo": no folder, nothing from the first dot on, and every
// character after the first in lower case.
QString applicationTitle(const QString& programFilePath);
