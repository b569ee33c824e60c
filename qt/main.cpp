// main.cpp: Pimbolo's start-up: the application, the window, the event loop, the end.
#include <QApplication>
#include <QPixmapCache>

#include "apptitle.h"
#include "form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt's style caches its button pictures and flushes them on a timer; without the cache the game
    // at rest wakes for nothing.
    QPixmapCache::setCacheLimit(0);
    QGuiApplication::setDesktopFileName(QStringLiteral(PIMBOLO_APP_ID));
    Form1 form(applicationTitle(QCoreApplication::applicationFilePath()));
    form.show();
    return QApplication::exec();
}
