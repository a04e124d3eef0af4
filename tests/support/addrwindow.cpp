/*
 * Sets up the address selection window for tests and reads back what it shows. prepareAddrTest
 * goes first: it makes the main window that openSelectionOn passes as parent and registers the
 * window class created there. The other helpers fetch the list's entries and the window's text
 * through messages and window calls.
 */
#include "support/addrwindow.h"

#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "labeldefs/labeldefs.h"
#include "platform/globalmem.h"
#include "resources/resources.h"
#include "shell/mainwnd.h"
#include "common/state.h"
#include "shell/session.h"
#include "support/seam_windows.h"

#include <QTest>

void prepareAddrTest(ProfileFolder& p, const char* printer, const char* definitions) {
    // A failed QVERIFY leaves only this function, before the settings and the window class are set
    // up.
    QVERIFY(p.startRun(definitions ? definitions : "LabelDef0=TEST,T10,2,5,1,4,0,.2,.5,.15\n",
                       printer));
    usePrintTestSettings();
    // The main window is kept for later tests, so its title is set again here.
    if (!mainWindow) mainWindow = createRecorderWindow("Mardex");
    SetWindowText(mainWindow, "Mardex");
    installResources();
    registerAddrSelectClass();
}

HWND openSelectionOn(const QString& path, int width, int height) {
    // CreateWindow sends WM_CREATE before it returns, so the path and the flag must be in place by
    // then.
    addressFilePath = path.toUtf8().constData();
    addressFileOpen = 1;
    // A pop-up without a frame: its client area is the size asked for.
    HWND w = CreateWindow(ADDRSELECT_CLASS, ADDRSELECT_TITLE, WS_POPUP | WS_VISIBLE, 10, 40, width,
                          height, mainWindow, nullptr, appInstance, nullptr);
    addressSelectWindow = w;
    return w;
}

HWND selectionList(HWND window) { return GetDlgItem(window, IDC_ADDRESS_LIST); }

std::vector<std::string> listEntries(HWND window) {
    HWND list = selectionList(window);
    std::vector<std::string> out;
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // One char more than the length, for the zero that LB_GETTEXT writes; the resize below
        // drops it.
        std::string s(static_cast<size_t>(len) + 1, '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(len));
        out.push_back(s);
    }
    return out;
}

std::string windowText(HWND window) {
    int n = GetWindowTextLength(window);
    std::string s(static_cast<size_t>(n < 0 ? 0 : n) + 1, '\0');
    GetWindowText(window, s.data(), n + 1);
    s.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return s;
}
