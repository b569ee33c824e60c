// startup.cpp: application-wide settings of the game.
#include "startup.h"

#include <QGuiApplication>
#include <QPixmapCache>

void setUpApplication() {
    // Wayland task bars find the desktop entry, and with it the icon, by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(PIMBOLO_APP_ID));
    // Qt's style caches its button pictures and flushes them on a timer; without the cache the game
    // at rest wakes for nothing.
    QPixmapCache::setCacheLimit(0);
}
