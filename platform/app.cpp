// Platform start-up. The windowed run comes with the window system.
#include "platform/app.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

BOOL PlatformHasDisplay() {
    return (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                   (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"))
               ? TRUE
               : FALSE;
}

namespace {
bool headless = false;
}

BOOL PlatformIsHeadless() { return headless ? TRUE : FALSE; }

void PlatformInitHeadless(int argc, char** argv) {
    headless = true;
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int keptArgc = argc;
    new QApplication(keptArgc, argv);
}

int PlatformWinMain(int, char**) {
    std::fprintf(stderr, "mardex: the window system is not available in this build\n");
    return 1;
}
