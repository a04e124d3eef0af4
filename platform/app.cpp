// Platform start-up: the windowed run with its single-instance lock, and the run without a
// display for the command-line modes.
#include "platform/app.h"
#include "platform/profile.h"
#include "platform/window_qt.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

struct InstanceObject {
    int number;
};

BOOL PlatformHasDisplay() {
    return (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                   (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"))
               ? TRUE
               : FALSE;
}

namespace {
bool headless = false;
InstanceObject thisInstance{1};
InstanceObject otherInstance{2}; // stands for the instance that holds the lock
} // namespace

BOOL PlatformIsHeadless() { return headless ? TRUE : FALSE; }

void PlatformInitHeadless(int argc, char** argv) {
    headless = true;
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own warnings about the invisible display mean nothing to a user of the command line.
    setenv("QT_LOGGING_RULES", "default.warning=false", 0);
    static int keptArgc = argc;
    new QApplication(keptArgc, argv);
}

int PlatformRunWindowed(int argc, char** argv, WINMAIN_T entry) {
    if (!PlatformHasDisplay() && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "mardex: no display to show windows on (DISPLAY is not set)\n");
        return 1;
    }
    static int keptArgc = argc;
    QApplication app(keptArgc, argv);
    app.setApplicationName(QStringLiteral("mardex"));
    app.setQuitOnLastWindowClosed(false); // the message loop decides when the program ends

    // One instance per profile: a lock file there. A lock left by a run that crashed belongs
    // to a process that no longer exists, and QLockFile takes it over.
    char dir[1024];
    GetProfileDirectory(dir, sizeof dir);
    QDir().mkpath(QString::fromUtf8(dir));
    QLockFile lock(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("mardex.lock")));
    lock.setStaleLockTime(0);
    bool first = lock.tryLock(0);
    if (!first && lock.error() == QLockFile::PermissionError)
        first = true; // cannot tell: let it run

    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += std::string(i > 1 ? " " : "") + argv[i];
    int code =
        entry(&thisInstance, first ? nullptr : &otherInstance, commandLine.data(), SW_SHOWNORMAL);
    if (first) lock.unlock();
    return code;
}
