// Platform start-up: the windowed run with its single-instance lock, and the run without a
// display for the command-line modes.
#include "platform/app.h"
#include "platform/profile.h"
#include "platform/window_qt.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

    char dir[1024];
    GetProfileDirectory(dir, sizeof dir);
    int lock = PlatformTakeInstanceLock(dir);
    bool first = lock != INSTANCE_LOCK_HELD;

    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += std::string(i > 1 ? " " : "") + argv[i];
    int code =
        entry(&thisInstance, first ? nullptr : &otherInstance, commandLine.data(), SW_SHOWNORMAL);
    if (lock >= 0) ::close(lock); // the lock goes with the descriptor
    return code;
}

// One instance per profile: flock(2) on "mardex.lock" in the profile folder. The kernel drops
// the lock when its process ends, however it ends, so only a running process can hold it; what
// the file holds (empty, garbled, a number) does not matter. Anything that keeps the lock from
// being taken (no folder, a directory in its place, a full disk) lets the program start.
int PlatformTakeInstanceLock(const char* dir) {
    if (!dir || !*dir) return INSTANCE_LOCK_UNAVAILABLE;
    QDir().mkpath(QString::fromUtf8(dir));
    std::string path = std::string(dir) + "/mardex.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return INSTANCE_LOCK_UNAVAILABLE;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int why = errno;
        ::close(fd);
        return why == EWOULDBLOCK ? INSTANCE_LOCK_HELD : INSTANCE_LOCK_UNAVAILABLE;
    }
    // The holder's process number, for a person who looks; nobody reads it back.
    char pid[32];
    int n = std::snprintf(pid, sizeof pid, "%ld\n", static_cast<long>(::getpid()));
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid, static_cast<size_t>(n)) < 0) {
        // A full disk: the lock holds all the same.
    }
    return fd;
}
