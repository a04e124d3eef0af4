// Context help: F1 in a dialog box or a menu asks for the topic of the focused control or of
// the last command, through the message-filter hook and message 1603.
#include "shell/mainwnd.h"
#include "common/state.h"

HHOOK nextFilterHook = nullptr;

LRESULT FILTERFUNC(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if ((code == MSGF_DIALOGBOX || code == MSGF_MENU) && msg && msg->message == WM_KEYDOWN &&
        msg->wParam == VK_F1)
        PostMessage(mainWindow, WM_HELP_REQUEST, static_cast<WPARAM>(code), 0);
    DefHookProc(code, wParam, lParam, &nextFilterHook);
    return 0;
}

void showContextHelp(HWND window, WPARAM hookCode) {
    DWORD context = helpContext;
    if (hookCode == MSGF_DIALOGBOX) {
        // In a dialog the focused field names the topic; on OK or Cancel the last command does.
        WORD id = GetWindowWord(GetFocus(), GWW_ID);
        if (id != IDOK && id != IDCANCEL) context = MAKELONG(id, 0);
    }
    WinHelp(window, helpFileName, HELP_CONTEXT, context);
    DrawMenuBar(window);
}
