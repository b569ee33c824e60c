// apptitle.h: the application title, made from the program file's name.
#pragma once

#include <QString>

// "/usr/games/PIMBOLO.bin.x" gives "Pimbolo". The game's rule cuts the name; Qt lower-cases the
// rest with the Unicode case mappings (full-width letters too), which the rules leave to the platform.
QString applicationTitle(const QString& programFilePath);
