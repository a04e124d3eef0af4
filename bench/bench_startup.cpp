// Start-up to a painted main window: the window system, the resources, the classes, the main
// window with its menu, the settings, ShowWindow maximised, and the message loop until the
// first paint of the client area (the About panel) has been drawn.
#include "platform/platform.h"
#include "resources/resources.h"
#include "shell/mainwnd.h"
#include "common/state.h"
#include "shell/session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sees the client area's paint events go by.
class PaintWatch : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Creates and shows the main window as WinMain does and runs messages until it has painted
// with the About panel on; returns the milliseconds taken.
double openMainWindow(PaintWatch& watch) {
    QElapsedTimer t;
    t.start();
    aboutShown = 0;
    mainWindow =
        CreateWindow(mainClassName, "Mardex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0,
                     CW_USEDEFAULT, 0, nullptr, nullptr, appInstance, nullptr);
    loadStartupSettings();
    ShowWindow(mainWindow, SW_SHOWMAXIMIZED);
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QObject* c : top->children())
            c->installEventFilter(&watch);
    watch.paints = 0;
    MSG msg;
    // The About command posted by WM_CREATE, then the paint it asks for.
    while (!(aboutShown && watch.paints > 0)) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    DestroyWindow(mainWindow);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir profile;
    qputenv("MARDEX_PROFILE_DIR", profile.path().toUtf8());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer total;
    total.start();
    QApplication app(argc, argv);
    double appMs = static_cast<double>(total.nsecsElapsed()) / 1e6;
    installResources();
    std::snprintf(mainClassName, sizeof mainClassName, "MARDEX");
    std::snprintf(helpFileName, sizeof helpFileName, "MHELP.hlp");
    if (registerClasses() != 0) {
        std::fprintf(stderr, "bench_startup: the classes could not be registered\n");
        return 1;
    }
    PaintWatch watch;
    double first = openMainWindow(watch);
    double firstTotal = static_cast<double>(total.nsecsElapsed()) / 1e6;
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<double> again;
    for (int i = 0; i < runs; ++i)
        again.push_back(openMainWindow(watch));
    std::sort(again.begin(), again.end());
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("QApplication: %.1f ms\n", appMs);
    std::printf("first main window, created to painted: %.1f ms (%.1f ms from the start of the "
                "process's Qt)\n",
                first, firstTotal);
    std::printf("again (%d runs): median %.2f ms, fastest %.2f ms, slowest %.2f ms\n", runs,
                again[again.size() / 2], again.front(), again.back());
    return 0;
}
