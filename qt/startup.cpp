// startup.cpp: opening the application, and the game's application-wide settings.
#include "startup.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

// Qt's messages while it opens the display. The handler Qt calls is a plain function, so what it
// needs lives here, for that one moment.
struct Opening {
    QtMessageHandler previous = nullptr;
    std::mutex lock;  // Qt's own threads may log while it opens the display
    std::vector<HeldMessage> held;
};
Opening* opening = nullptr;

// The display Qt tried: the Wayland one first where Qt was asked for Wayland.
std::string displayName() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool wayland = platform != nullptr && std::string_view(platform).starts_with("wayland");
    for (const char* variable : {wayland ? "WAYLAND_DISPLAY" : "DISPLAY", wayland ? "DISPLAY" : "WAYLAND_DISPLAY"}) {
        if (const char* name = std::getenv(variable); name != nullptr && *name != '\0') {
            return '"' + std::string(name) + '"';
        }
    }
    return "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

// Qt warns about each platform it fails to open and then ends the program: the warnings are held
// back, and the end is the game's one line. std::_Exit leaves no core and runs no clean-up of a
// half-built application.
void holdWhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt ends the program this way when no platform plugin could open a display; any other
        // fatal error keeps Qt's own words, on one line all the same.
        if (text.contains(QLatin1String("platform plugin")) || text.contains(QLatin1String("display"))) {
            std::fprintf(stderr, "%s: cannot open the display %s; start it from a desktop session\n",
                         PIMBOLO_EXECUTABLE, displayName().c_str());
        } else {
            std::fprintf(stderr, "%s: %s\n", PIMBOLO_EXECUTABLE, text.simplified().toLocal8Bit().constData());
        }
        std::_Exit(1);
    }
    const std::lock_guard<std::mutex> held(opening->lock);
    opening->held.push_back({type, context.category != nullptr ? context.category : "", text});
}

}  // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char** argv) {
    Opening state;
    opening = &state;
    state.previous = qInstallMessageHandler(holdWhileOpening);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(state.previous);
    opening = nullptr;
    for (const HeldMessage& message : state.held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qt_message_output(message.type, context, message.text);
    }
    return application;
}

void setUpApplication() {
    // Wayland task bars find the desktop entry, and with it the icon, by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(PIMBOLO_APP_ID));
    // Qt's style caches its button pictures and flushes them on a timer; without the cache the game
    // at rest wakes for nothing.
    QPixmapCache::setCacheLimit(0);
}
