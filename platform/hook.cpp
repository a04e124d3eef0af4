// The message-filter hook: procedures that see each message a dialog box, message box or menu
// of the program is about to process.
#include "platform/window_qt.h"

#include <vector>

struct HookObject {
    HOOKPROC_T proc;
};

namespace {
// The most recent hook first; each SetWindowsHook hands back the one installed before.
HOOKPROC_T firstHook = nullptr;
std::vector<HookObject*> chain;

HookObject* objectFor(HOOKPROC_T proc) {
    if (!proc) return nullptr;
    for (HookObject* h : chain)
        if (h->proc == proc) return h;
    auto* h = new HookObject{proc};
    chain.push_back(h);
    return h;
}
} // namespace

HHOOK SetWindowsHook(int hookId, HOOKPROC_T proc) {
    if (hookId != WH_MSGFILTER || !proc) return nullptr;
    HHOOK before = objectFor(firstHook);
    firstHook = proc;
    return before;
}

BOOL UnhookWindowsHook(int hookId, HOOKPROC_T proc) {
    if (hookId != WH_MSGFILTER || !proc || firstHook != proc) return FALSE;
    firstHook = nullptr;
    return TRUE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* next) {
    if (!next || !*next || !(*next)->proc) return 0;
    return (*next)->proc(code, wParam, lParam);
}

BOOL CallMsgFilter(MSG* msg, int code) {
    if (!firstHook || !msg) return FALSE;
    return firstHook(code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}
