// The message queue: posted messages wait here; GetMessage waits in Qt's event loop until the
// queue holds something. Sent messages call the window procedure at once.
#include "platform/window_qt.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>

#include <cstring>
#include <deque>
#include <map>

namespace {

// PostMessage appends at the back, TranslateMessage inserts at the front, and take searches from
// the front.
std::deque<MSG> queue;
// Kept apart from the queue so that posted messages are delivered before the quit message, however
// early PostQuitMessage was called.
bool quitPending = false;
int quitCode = 0;
// The modifier keys of the last key message taken from the queue, for GetKeyState.
unsigned lastKeyModifiers = 0;

bool isKeyMessage(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_CHAR ||
           m == WM_SYSCHAR;
}

// Milliseconds since the first call, which starts the clock. Only differences between two times
// mean anything.
DWORD now() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return static_cast<DWORD>(clock.elapsed());
}

MSG makeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = now();
    // The cursor can be asked for only while an application object exists; without one the point
    // stays at 0, 0.
    if (qApp) {
        QPoint p = QCursor::pos();
        m.pt = POINT{p.x(), p.y()};
    }
    return m;
}

// A window counts as its own descendant, and a null window descends from nothing.
bool isDescendant(HWND w, HWND of) {
    for (; w; w = w->parent)
        if (w == of) return true;
    return false;
}

// A window filter also admits messages for its children but turns away those without a window.
// Zero for both lo and hi admits every number; 0x0100 to 0x0102 admits WM_KEYDOWN, WM_KEYUP and
// WM_CHAR but not WM_SYSKEYDOWN (0x0104).
bool matches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    if (hwnd && !isDescendant(m.hwnd, hwnd)) return false;
    if ((lo || hi) && (m.message < lo || m.message > hi)) return false;
    return true;
}

// Takes the first message that passes the filters; messages for windows that are gone are
// dropped on the way.
bool take(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
    for (auto it = queue.begin(); it != queue.end();) {
        // Must come before matches, which follows the parent pointers of the window.
        if (it->hwnd && !isLiveWindow(it->hwnd)) {
            it = queue.erase(it);
            continue;
        }
        if (matches(*it, hwnd, lo, hi)) {
            if (out) *out = *it;
            // Only a key message that is really removed changes what GetKeyState reports; a mere
            // peek does not. The entry has to be read before the erase below makes the iterator
            // invalid.
            if (remove && isKeyMessage(it->message)) lastKeyModifiers = keyModifiers(it->lParam);
            if (remove) queue.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

// The message is made anew at each call, with the exit code in wParam. Without remove the flag
// stays set and the next call finds it again.
bool takeQuit(MSG* out, bool remove) {
    if (!quitPending) return false;
    if (out) *out = makeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
    if (remove) quitPending = false;
    return true;
}

} // namespace

DWORD messageTime() { return now(); }

// With wait set this sleeps until Qt has an event. PostMessage and PostQuitMessage call wakeUp to
// end that sleep, as a change to the queue alone would not.
void pumpQt(bool wait) {
    if (!qApp) return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
}

bool queueEmpty() { return queue.empty() && !quitPending; }

// Packs a key into 64 bits: repeat count at the bottom, Alt in bit 29, modifiers in bits 32 to 39,
// character from bit 40 up. Character 0x41 with modifiers 1 gives 0x0000410100000001. keyCharacter
// and keyModifiers undo exactly this layout, so change all three together.
LPARAM makeKeyLParam(unsigned character, unsigned modifiers, bool alt) {
    uint64_t v = 1; // repeat count
    if (alt) v |= 1u << 29;
    v |= static_cast<uint64_t>(modifiers & 0xff) << 32;
    v |= static_cast<uint64_t>(character & 0xffffff) << 40;
    return static_cast<LPARAM>(v);
}
unsigned keyCharacter(LPARAM lParam) {
    return static_cast<unsigned>((static_cast<uint64_t>(lParam) >> 40) & 0xffffff);
}
unsigned keyModifiers(LPARAM lParam) {
    return static_cast<unsigned>((static_cast<uint64_t>(lParam) >> 32) & 0xff);
}

// Reports the modifiers as of the last key message taken, not the keyboard at this moment.
// Modifiers 3 mean Shift and Control are down and Alt is up; any other key reads as up. A pressed
// key gives a negative short.
short GetKeyState(int virtualKey) {
    unsigned bit = virtualKey == VK_SHIFT     ? 1u
                   : virtualKey == VK_CONTROL ? 2u
                   : virtualKey == VK_MENU    ? 4u
                                              : 0u;
    return (lastKeyModifiers & bit) ? static_cast<short>(0x8000) : 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !isLiveWindow(hwnd)) return FALSE;
    queue.push_back(makeMsg(hwnd, message, wParam, lParam));
    if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
    return TRUE;
}

// Runs the procedure inside the caller, ahead of everything posted earlier. A result of 0 may also
// mean that there was no window or procedure to call.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!hwnd || !windowNotReleased(hwnd) || !hwnd->proc) return 0;
    return hwnd->proc(hwnd, message, wParam, lParam);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    MSG m{};
    for (;;) {
        if (take(&m, hwnd, lo, hi, true)) break;
        if (takeQuit(&m, true)) break;
        // Here msg is left unfilled, unlike the FALSE that comes with WM_QUIT.
        if (!qApp) return FALSE; // nothing can ever arrive
        pumpQt(true);
    }
    if (msg) *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

// Looks in the queue, lets Qt deliver what it has without waiting, then looks once more. The quit
// message comes last and ignores the filters.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags) {
    bool remove = (flags & PM_REMOVE) != 0;
    if (take(msg, hwnd, lo, hi, remove)) return TRUE;
    pumpQt(false);
    if (take(msg, hwnd, lo, hi, remove)) return TRUE;
    return takeQuit(msg, remove) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    unsigned ch = keyCharacter(msg->lParam);
    if (!ch) return FALSE;
    // The character comes before any key message still waiting, as if typed at once.
    MSG c = *msg;
    // The copy keeps window and lParam, so the modifiers are still right when take removes the
    // character message.
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = ch;
    queue.push_front(c);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    // The window may have been destroyed since the message was taken from the queue.
    if (!msg || !msg->hwnd || !isLiveWindow(msg->hwnd)) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
    if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void runModalLoop(const std::function<bool()>& done) {
    while (!done()) {
        MSG m;
        // Uses take rather than GetMessage, which would clear the quit flag and hide it from the
        // loops outside this one.
        if (take(&m, nullptr, 0, 0, true)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
            continue;
        }
        if (quitPending || !qApp) break; // the quit message ends every loop, the main one last
        pumpQt(true);
    }
}

UINT RegisterWindowMessage(LPCSTR name) {
    static std::map<std::string, UINT> names;
    if (!name || !*name) return 0;
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = names.find(key);
    if (it != names.end()) return it->second;
    // The size is read before the name is inserted, so the first name gets 0xC000 and the second
    // 0xC001. Names are never removed, which keeps the numbers distinct; "Abc" and "ABC" share
    // one.
    UINT n = 0xC000 + static_cast<UINT>(names.size());
    names[key] = n;
    return n;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLiveWindow(hwnd)) return 0;
    switch (message) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // A disabled window is not closed from its system menu.
        if ((wParam & 0xFFF0) == SC_CLOSE && hwnd->closeEnabled && IsWindowEnabled(hwnd))
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETTEXT: {
        hwnd->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // Only a top-level window shows its text in a title bar; a child just stores it.
        if (hwnd->frame && !hwnd->parent) hwnd->frame->setWindowTitle(fromApp(hwnd->text.c_str()));
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        int count = static_cast<int>(wParam);
        if (!buf || count <= 0) return 0;
        // One byte is kept for the terminator: a count of 4 copies at most 3 bytes.
        size_t n = std::min(hwnd->text.size(), static_cast<size_t>(count - 1));
        // A text cut short never ends inside a character: the cut goes back to the start of a
        // UTF-8 sequence that does not fit whole.
        if (n < hwnd->text.size())
            while (n > 0 && (static_cast<unsigned char>(hwnd->text[n]) & 0xC0) == 0x80)
                --n;
        // Example: the bytes 61 C3 A9 with a count of 3 start at n = 2, where A9 continues a
        // character, so n drops to 1 and only 61 is copied.
        std::memcpy(buf, hwnd->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    // Counts bytes without the terminator, so a buffer for WM_GETTEXT needs one more.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(hwnd->text.size());
    case WM_SETREDRAW:
        hwnd->redraw = wParam != 0;
        if (hwnd->client) {
            hwnd->client->setUpdatesEnabled(wParam != 0);
            if (wParam) hwnd->client->update();
        }
        return 0;
    default: return 0;
    }
}
