// The message-filter hook: procedures that see each message a dialog box, message box or menu
// of the program is about to process.
#include "platform/window_qt.h"

#include <algorithm>
#include <memory>
#include <vector>

struct HookObject {
    HOOKPROC_T proc;
};

namespace {
// Installed procedures, the most recent last; only the most recent is called by the platform,
// and each hands on to the one SetWindowsHook returned when it was installed.
std::vector<HOOKPROC_T> installed;
// The handles given out, one per procedure, kept (and freed at exit) by the platform.
std::vector<std::unique_ptr<HookObject>> handles;

HookObject* handleFor(HOOKPROC_T proc) {
    if (!proc) return nullptr;
    for (const auto& h : handles)
        if (h->proc == proc) return h.get();
    handles.push_back(std::make_unique<HookObject>(HookObject{proc}));
    return handles.back().get();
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
