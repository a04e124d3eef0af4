// The message-filter hook: procedures that see each message a dialog box, message box or menu
// of the program is about to process.
#include "platform/window_qt.h"

#include <algorithm>
#include <vector>

struct HookObject {
    HOOKPROC_T proc;
};

namespace {
// Installed procedures, the most recent last; only the most recent is called by the platform,
// and each hands on to the one SetWindowsHook returned when it was installed.
std::vector<HOOKPROC_T> installed;
std::vector<HookObject*> handles;

HookObject* handleFor(HOOKPROC_T proc) {
    if (!proc) return nullptr;
    for (HookObject* h : handles)
        if (h->proc == proc) return h;
    auto* h = new HookObject{proc};
    handles.push_back(h);
    return h;
}
} // namespace

HHOOK SetWindowsHook(int hookId, HOOKPROC_T proc) {
    if (hookId != WH_MSGFILTER || !proc) return nullptr;
    HHOOK before = installed.empty() ? nullptr : handleFor(installed.back());
    installed.push_back(proc);
    return before;
}

BOOL UnhookWindowsHook(int hookId, HOOKPROC_T proc) {
    if (hookId != WH_MSGFILTER) return FALSE;
    auto it = std::find(installed.rbegin(), installed.rend(), proc);
    if (it == installed.rend()) return FALSE;
    installed.erase(std::next(it).base());
    return TRUE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* next) {
    if (!next || !*next || !(*next)->proc) return 0;
    return (*next)->proc(code, wParam, lParam);
}

BOOL CallMsgFilter(MSG* msg, int code) {
    if (installed.empty() || !msg) return FALSE;
    return installed.back()(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}
