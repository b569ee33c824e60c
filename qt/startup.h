// startup.h: how the game opens its application, and what it sets up on it before it builds its
// window.
#pragma once

#include <QApplication>
#include <memory>

// Opens the application on the desktop's display. Where there is none (or it cannot be reached) Qt
// would abort with a core dump after a hint about reinstalling; the game says instead, in one line
// on stderr, that it needs a desktop session, and ends with exit code 1.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv);

void setUpApplication();
