/*
 * Opens modal dialogs and message boxes for the shared appInstance, with message texts loaded from
 * the string table into local buffers.
 */
#include "common/dialogs.h"

#include "common/state.h"

#include <cstring>

int runDialog(HWND owner, LPCSTR templateName, DLGPROC_T proc, LPARAM param) {
    FARPROC instance = MakeProcInstance(reinterpret_cast<FARPROC>(proc), appInstance);
    int result = DialogBoxParam(appInstance, templateName, owner,
                                reinterpret_cast<DLGPROC_T>(instance), param);
    // DialogBoxParam returns only once the dialog has ended, so nothing calls through the instance
    // any more.
    FreeProcInstance(instance);
    return result;
}

int showErrorString(UINT id) {
    char text[255];
    std::memset(text, 0, sizeof text);
    if (LoadString(appInstance, id, text, sizeof text) > 0) {
        MessageBox(mainWindow, text, "ERROR", MB_OK);
        return 1;
    }
    MessageBox(mainWindow, "Error loading error message", "ERROR", MB_OK);
    return 0;
}

int showMessage(HWND owner, UINT id, LPCSTR caption, UINT style) {
    char text[512];
    std::memset(text, 0, sizeof text);
    // The buffer is zeroed first so that an id without a string still gives a terminated, empty
    // text.
    LoadString(appInstance, id, text, sizeof text);
    return MessageBox(owner, text, caption, style);
}
