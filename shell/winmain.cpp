// Start-up: one instance, the window classes, the main window, the help hook, the settings,
// and the message loop until the main window closes.
#include "addresses/addrselect.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "shell/mainwnd.h"
#include "common/dialogs.h"
#include "common/state.h"
#include "shell/session.h"

#include <cstring>

namespace {

// Exit code of a second instance that is turned away.
const int EXIT_ALREADY_RUNNING = 1;

void showStartupError(UINT id) {
    char text[128];
    std::memset(text, 0, sizeof text);
    LoadString(appInstance, id, text, sizeof text);
    MessageBox(nullptr, text, nullptr, MB_ICONEXCLAMATION);
}

} // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int) {
    installResources();
    std::strcpy(mainClassName, RES_MAIN_NAME);
    std::strcpy(helpFileName, "MHELP.hlp");
    addressFilePath.clear();
    appInstance = instance;

    if (previous) {
        showMessage(nullptr, IDS_ALREADY_RUNNING, "Unfavorable karmic flux", MB_OK);
        return EXIT_ALREADY_RUNNING;
    }
    if (registerClasses() == -1) {
        showStartupError(IDS_REGISTER_FAILED);
        return -1;
    }
    mainWindow =
        CreateWindow(mainClassName, "Mardex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0,
                     CW_USEDEFAULT, 0, nullptr, nullptr, appInstance, nullptr);
    if (!mainWindow) {
        showStartupError(IDS_CREATE_FAILED);
        return 92;
    }
    FARPROC filter = MakeProcInstance(reinterpret_cast<FARPROC>(FILTERFUNC), appInstance);
    if (!filter) return 0;
    nextFilterHook = SetWindowsHook(WH_MSGFILTER, filter);

    loadStartupSettings();
    ShowWindow(mainWindow, SW_SHOWMAXIMIZED);
    HACCEL accelerators = LoadAccelerators(appInstance, mainClassName);
    // Started with an address file (from the desktop's "Open with"): it opens as File, Open
    // would open it.
    if (commandLine && *commandLine) openAddressFileWindow(mainWindow, commandLine);

    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (!TranslateAccelerator(mainWindow, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    unregisterMainClass();
    FreeResource(accelerators);
    return static_cast<int>(msg.wParam);
}
