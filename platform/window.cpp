// Window classes and window objects: creation, destruction, geometry, text, words, focus.
#include "platform/window_qt.h"
#include "platform/gdi_internal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

namespace {

struct ClassEntry {
    WNDCLASS wc{};
    std::string name;
    std::string menuName;
    bool builtIn = false;
};

// Class names match without regard to case.
std::string foldName(const char* s) {
    std::string r = s ? s : "";
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The registered classes. The background brushes of those still registered when the program
// ends are freed with the table, as the system frees what a class holds.
struct ClassTable : std::map<std::string, ClassEntry> {
    ~ClassTable() {
        for (auto& entry : *this)
            if (!entry.second.builtIn && entry.second.wc.hbrBackground &&
                gdiValidObject(entry.second.wc.hbrBackground))
                DeleteObject(entry.second.wc.hbrBackground);
    }
};

std::map<std::string, ClassEntry>& classes() {
    static ClassTable table;
    return table;
}

std::unordered_set<HWND>& liveWindows() {
    static std::unordered_set<HWND> set;
    return set;
}

QHash<const QWidget*, HWND>& widgetMap() {
    static QHash<const QWidget*, HWND> map;
    return map;
}

HWND focusWindow = nullptr;
WORD nextSerial = 1;
unsigned long long nextSequence = 1;

// Sets the window manager's transient-for hint from the owner, so that an owned window stays
// above its owner. Qt's own show does not keep a hint set on a window it has not shown yet.
void applyTransientParent(HWND w) {
    if (!w->frame || w->parent || !isLiveWindow(w->owner) || !w->owner->frame) return;
    QWidget* ownerTop = w->owner->frame->window();
    ownerTop->winId();
    w->frame->winId();
    if (w->frame->windowHandle() && ownerTop->windowHandle() &&
        w->frame->windowHandle()->transientParent() != ownerTop->windowHandle())
        w->frame->windowHandle()->setTransientParent(ownerTop->windowHandle());
}

// A top-level window's size and place as given are its outer ones, the window manager's frame
// included; they are also kept within the screen's available area. The frame widget gets what
// is left inside the frame. A window without a sizing border (fixed) keeps that size: the user
// cannot make it larger or smaller, as its contents are laid out once.
void placeOuterFrame(QWidget* frame, int x, int y, int width, int height, bool fixed) {
    QMargins m = expectedFrameMargins(frame);
    QRect outer(x, y, std::max(width, 1), std::max(height, 1));
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect avail = s->availableGeometry();
        if (outer.right() > avail.right()) outer.setRight(std::max(outer.left(), avail.right()));
        if (outer.bottom() > avail.bottom()) outer.setBottom(std::max(outer.top(), avail.bottom()));
    }
    int w = std::max(outer.width() - m.left() - m.right(), 1);
    int h = std::max(outer.height() - m.top() - m.bottom(), 1);
    if (fixed) frame->setFixedSize(w, h);
    if (m.isNull()) {
        // No frame known: Qt places the frame's corner, whatever frame comes.
        frame->resize(w, h);
        frame->move(outer.topLeft());
    } else {
        frame->setGeometry(outer.left() + m.left(), outer.top() + m.top(), w, h);
    }
}

void applyFrameFlags(HWND w) {
    QWidget* f = w->frame;
    Qt::WindowFlags flags = Qt::Window;
    // Owned windows are of the dialog kind: only for those does Qt tell the window manager
    // their owner (the transient-for hint), which keeps them above it.
    if (w->isDialog || (w->style & DS_MODALFRAME) || w->owner) flags = Qt::Dialog;
    if ((w->style & WS_CAPTION) == WS_CAPTION || !(w->style & WS_POPUP)) {
        flags |= Qt::WindowTitleHint;
        if (w->style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint;
        if (w->closeEnabled) flags |= Qt::WindowCloseButtonHint;
        if (w->style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
        if (w->style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
        flags |= Qt::CustomizeWindowHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    f->setWindowFlags(flags);
}

void destroyTree(HWND w);

} // namespace

QString fromApp(const char* text) { return QString::fromUtf8(text ? text : ""); }
std::string toApp(const QString& text) { return text.toUtf8().toStdString(); }

bool isLiveWindow(HWND hwnd) { return hwnd && liveWindows().count(hwnd) && !hwnd->destroying; }

bool windowNotReleased(HWND hwnd) { return hwnd && liveWindows().count(hwnd); }

HWND windowForWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        auto it = widgetMap().constFind(w);
        if (it != widgetMap().constEnd()) return isLiveWindow(it.value()) ? it.value() : nullptr;
        if (w->isWindow()) break;
    }
    return nullptr;
}

void registerWidget(QWidget* widget, HWND hwnd) { widgetMap().insert(widget, hwnd); }
void unregisterWidget(QWidget* widget) { widgetMap().remove(widget); }

QWidget* clientWidget(HWND hwnd) { return isLiveWindow(hwnd) ? hwnd->client.data() : nullptr; }

WindowObject* desktopWindow() {
    static WindowObject desktop;
    if (desktop.className.empty()) {
        desktop.className = "#desktop";
        desktop.kind = WindowKind::Desktop;
        liveWindows().insert(&desktop);
    }
    return &desktop;
}

// ---- Classes ----

BOOL RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return FALSE;
    if (wc->cbWndExtra < 0 || wc->cbClsExtra < 0) return FALSE;
    std::string key = foldName(wc->lpszClassName);
    if (classes().count(key)) return FALSE;
    ClassEntry e;
    e.wc = *wc;
    e.name = wc->lpszClassName;
    if (wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName))
        e.menuName.clear();
    else if (wc->lpszMenuName)
        e.menuName = wc->lpszMenuName;
    e.wc.lpszClassName = nullptr; // the entry keeps its own copies of the names
    e.wc.lpszMenuName =
        wc->lpszMenuName && IS_INTRESOURCE(wc->lpszMenuName) ? wc->lpszMenuName : nullptr;
    classes()[key] = e;
    ClassEntry& stored = classes()[key];
    stored.wc.lpszClassName = stored.name.c_str();
    if (!stored.menuName.empty()) stored.wc.lpszMenuName = stored.menuName.c_str();
    return TRUE;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    std::string key = foldName(className);
    auto it = classes().find(key);
    if (it == classes().end() || it->second.builtIn) return FALSE;
    for (HWND w : liveWindows())
        if (!w->destroying && foldName(w->className.c_str()) == key) return FALSE;
    // The class's background brush goes with the class, as at the end of the program.
    if (it->second.wc.hbrBackground && gdiValidObject(it->second.wc.hbrBackground))
        DeleteObject(it->second.wc.hbrBackground);
    classes().erase(it);
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
    registerControlClasses();
    auto it = classes().find(foldName(className));
    if (it == classes().end()) return FALSE;
    if (wc) *wc = it->second.wc;
    return TRUE;
}

void registerControlClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"BUTTON", "EDIT", "STATIC", "LISTBOX"}) {
        WNDCLASS wc{};
        wc.lpfnWndProc = std::strcmp(name, "LISTBOX") == 0 ? listboxProc : controlProc;
        wc.lpszClassName = name;
        RegisterClass(&wc);
        classes()[foldName(name)].builtIn = true;
    }
}

// ---- Creation and destruction ----

namespace {

WindowKind kindOfClass(const std::string& key) {
    if (key == "button") return WindowKind::Button;
    if (key == "edit") return WindowKind::Edit;
    if (key == "static") return WindowKind::Static;
    if (key == "listbox") return WindowKind::ListBox;
    return WindowKind::Plain;
}

// The window object of a new window of class cls, live but without widgets yet.
HWND newWindowObject(const ClassEntry& cls, LPCSTR title, DWORD style, HINSTANCE instance) {
    HWND w = new WindowObject;
    w->className = cls.name;
    w->proc = cls.wc.lpfnWndProc;
    w->style = style;
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls.wc.cbWndExtra), 0);
    w->text = title ? title : "";
    w->background = cls.wc.hbrBackground;
    w->cursor = cls.wc.hCursor;
    w->serial = nextSerial++;
    if (nextSerial == 0) nextSerial = 1;
    w->sequence = nextSequence++;
    w->kind = kindOfClass(foldName(cls.name.c_str()));
    liveWindows().insert(w);
    return w;
}

// A child window or control: one widget in the parent's client area; menu is its id.
void makeChild(HWND w, HWND parent, HMENU menu, int x, int y, int width, int height) {
    w->parent = parent;
    w->id = static_cast<int>(reinterpret_cast<intptr_t>(menu));
    QWidget* pw = clientWidget(parent);
    QWidget* widget =
        w->kind == WindowKind::Plain ? createClientWidget(w, pw) : createControlWidget(w, pw);
    w->frame = widget;
    w->client = widget;
    registerWidget(widget, w);
    widget->setGeometry(x == CW_USEDEFAULT ? 0 : x, y == CW_USEDEFAULT ? 0 : y,
                        std::max(0, width == CW_USEDEFAULT ? 0 : width),
                        std::max(0, height == CW_USEDEFAULT ? 0 : height));
    parent->children.push_back(w);
}

// A pop-up or overlapped window: a frame with title, icon and menu around a client widget,
// kept above its owner. Returns the menu attached (the class menu when none was given).
HMENU makeTopLevel(HWND w, const ClassEntry& cls, HWND owner, HMENU menu, HINSTANCE instance, int x,
                   int y, int width, int height) {
    w->owner = owner;
    QWidget* frame = createFrameWidget(w);
    w->frame = frame;
    registerWidget(frame, w);
    w->client = createClientWidget(w, frame);
    registerWidget(w->client, w);
    applyFrameFlags(w);
    frame->setWindowTitle(fromApp(w->text.c_str()));
    if (cls.wc.hIcon) frame->setWindowIcon(iconOf(cls.wc.hIcon));
    if (!menu && cls.wc.lpszMenuName) menu = LoadMenu(instance, cls.wc.lpszMenuName);
    if (menu) attachMenu(w, menu);
    QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                    : QSize(800, 600);
    if (width == CW_USEDEFAULT || x == CW_USEDEFAULT) {
        int cw = width == CW_USEDEFAULT ? screen.width() * 2 / 3 : width;
        int ch = width == CW_USEDEFAULT ? screen.height() * 2 / 3 : height;
        frame->resize(std::max(cw, 1), std::max(ch, 1));
        if (x != CW_USEDEFAULT) frame->move(x, y);
    } else {
        placeOuterFrame(frame, x, y, width, height, !(w->style & WS_THICKFRAME));
    }
    applyTransientParent(w);
    return menu;
}

// WM_CREATE with the creation values; false when the procedure refused the window or
// destroyed it.
bool sendCreate(HWND w, const CREATESTRUCT& cs) {
    if (SendMessage(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(w);
        return false;
    }
    return isLiveWindow(w);
}

} // namespace

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    if (!qApp) return nullptr;
    registerControlClasses();
    installEventConversion();
    auto it = classes().find(foldName(className));
    if (it == classes().end()) return nullptr;
    const ClassEntry& cls = it->second;
    bool child = (style & WS_CHILD) != 0;
    if (child && !isLiveWindow(parent)) return nullptr;
    if (parent && !isLiveWindow(parent)) parent = nullptr;

    HWND w = newWindowObject(cls, title, style, instance);
    if (child)
        makeChild(w, parent, menu, x, y, width, height);
    else
        menu = makeTopLevel(w, cls, parent, menu, instance, x, y, width, height);
    if (w->cursor && w->client) w->client->setCursor(cursorShapeOf(w->cursor));

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    if (!sendCreate(w, cs)) return nullptr;
    if (style & WS_DISABLED) EnableWindow(w, FALSE);
    if (style & WS_VISIBLE) {
        if (child)
            w->frame->show();
        else
            ShowWindow(w, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    }
    return w;
}

namespace {

void destroyTree(HWND w) {
    // Owned windows go first, then the window itself, then its children.
    std::vector<HWND> owned;
    for (HWND o : liveWindows())
        if (o->owner == w && !o->destroying) owned.push_back(o);
    for (HWND o : owned)
        if (isLiveWindow(o)) destroyTree(o);
    if (w->frame && !w->parent) w->frame->hide();
    SendMessage(w, WM_DESTROY, 0, 0);
    w->destroying = true;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        if (liveWindows().count(c) && !c->destroying) destroyTree(c);
}

void releaseObject(HWND w) {
    if (focusWindow == w) focusWindow = nullptr;
    if (w->parent && liveWindows().count(w->parent)) {
        auto& kids = w->parent->children;
        kids.erase(std::remove(kids.begin(), kids.end(), w), kids.end());
    }
    for (HWND c : w->children)
        c->parent = nullptr;
    for (HWND o : liveWindows())
        if (o->owner == w) o->owner = nullptr;
    if (w->kind == WindowKind::ListBox) destroyListBox(w);
    destroyWindowMenus(w);
    liveWindows().erase(w);
    if (w->client) unregisterWidget(w->client);
    if (w->frame) unregisterWidget(w->frame);
    delete w;
}

void collect(HWND w, std::vector<HWND>& all) {
    all.push_back(w);
    for (HWND c : w->children)
        collect(c, all);
}

} // namespace

BOOL DestroyWindow(HWND hwnd) {
    if (!isLiveWindow(hwnd) || hwnd->kind == WindowKind::Desktop) return FALSE;
    bool hadFocus = false;
    for (HWND f = focusWindow; f; f = f->parent)
        if (f == hwnd) hadFocus = true;
    destroyTree(hwnd);
    // Destroyed windows that are not yet released: the whole tree under hwnd.
    std::vector<HWND> all;
    for (HWND o : std::vector<HWND>(liveWindows().begin(), liveWindows().end()))
        if (o->destroying && o->kind != WindowKind::Desktop) all.push_back(o);
    // Delete the top widgets once Qt is back in its loop, in case a Qt event of one of them is
    // still being handled further up the stack.
    for (HWND o : all) {
        QWidget* top = o->frame;
        bool childOfDying = o->parent && o->parent->destroying;
        if (top && !childOfDying) {
            top->hide();
            QPointer<QWidget> p(top);
            QMetaObject::invokeMethod(
                qApp, [p] { delete p.data(); }, Qt::QueuedConnection);
        }
    }
    for (HWND o : all)
        releaseObject(o);
    if (hadFocus) focusWindow = nullptr;
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return isLiveWindow(hwnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hwnd, int cmd) {
    if (!isLiveWindow(hwnd) || !hwnd->frame) return FALSE;
    QWidget* f = hwnd->frame;
    BOOL was = f->isVisible() ? TRUE : FALSE;
    if (hwnd->parent) {
        f->setVisible(cmd != SW_HIDE);
        return was;
    }
    if (cmd != SW_HIDE) applyTransientParent(hwnd);
    switch (cmd) {
    case SW_HIDE: f->hide(); break;
    case SW_SHOWMAXIMIZED:
        // Without a window manager nobody maximises: the window takes the screen itself.
        if (QScreen* s = f->screen()) f->setGeometry(s->availableGeometry());
        f->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: f->showMinimized(); break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: f->showNormal(); break;
    default: f->show(); break;
    }
    if (cmd != SW_HIDE && cmd != SW_SHOWNA && cmd != SW_SHOWMINIMIZED && cmd != SW_MINIMIZE) {
        f->raise();
        f->activateWindow();
    }
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    return isLiveWindow(hwnd) && hwnd->frame && hwnd->frame->isVisible() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    if (!isLiveWindow(hwnd) || !hwnd->frame) return FALSE;
    BOOL wasDisabled = hwnd->frame->isEnabled() ? FALSE : TRUE;
    if (enable)
        hwnd->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
        hwnd->style |= WS_DISABLED;
    hwnd->frame->setEnabled(enable != FALSE);
    if (!enable && focusWindow) {
        for (HWND f = focusWindow; f; f = f->parent)
            if (f == hwnd) {
                focusWindow = nullptr;
                break;
            }
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    return isLiveWindow(hwnd) && hwnd->frame && hwnd->frame->isEnabled() ? TRUE : FALSE;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

int GetWindowText(HWND hwnd, LPSTR buf, int count) {
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buf)));
}

int GetWindowTextLength(HWND hwnd) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

void GetClientRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    if (hwnd == desktopWindow()) {
        QScreen* s = QGuiApplication::primaryScreen();
        QSize sz = s ? s->size() : QSize(640, 480);
        rect->right = sz.width();
        rect->bottom = sz.height();
        return;
    }
    if (!isLiveWindow(hwnd) || !hwnd->client) return;
    QSize sz = hwnd->client->size();
    // A client widget that is not laid out yet (never shown) takes the frame's size less the
    // menu bar.
    if (!hwnd->parent && !hwnd->frame->isVisible() && hwnd->frame) {
        sz = hwnd->frame->size();
        if (hwnd->menuBar)
            sz.setHeight(std::max(0, sz.height() - hwnd->menuBar->sizeHint().height()));
    }
    rect->right = sz.width();
    rect->bottom = sz.height();
}

void GetWindowRect(HWND hwnd, RECT* rect) {
    if (!rect) return;
    *rect = RECT{0, 0, 0, 0};
    if (hwnd == desktopWindow()) {
        GetClientRect(hwnd, rect);
        return;
    }
    if (!isLiveWindow(hwnd) || !hwnd->frame) return;
    QWidget* f = hwnd->frame;
    // A top-level window's rectangle is its outer one, with the window manager's frame.
    QRect r(f->mapToGlobal(QPoint(0, 0)), f->size());
    if (f->isWindow()) {
        QMargins m = expectedFrameMargins(f);
        r = QRect(f->pos(), f->size() + QSize(m.left() + m.right(), m.top() + m.bottom()));
        if (f->isVisible() && !m.isNull()) r = f->frameGeometry();
    }
    rect->left = r.left();
    rect->top = r.top();
    rect->right = r.left() + r.width();
    rect->bottom = r.top() + r.height();
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    if (!isLiveWindow(hwnd) || !hwnd->frame) return FALSE;
    if (hwnd->parent)
        hwnd->frame->setGeometry(x, y, width, height);
    else
        placeOuterFrame(hwnd->frame, x, y, width, height, !(hwnd->style & WS_THICKFRAME));
    return TRUE;
}

HWND GetDesktopWindow() { return desktopWindow(); }

HWND GetParent(HWND hwnd) {
    if (!isLiveWindow(hwnd)) return nullptr;
    if (hwnd->style & WS_CHILD) return hwnd->parent;
    if (hwnd->style & WS_POPUP) return hwnd->owner;
    return nullptr;
}

WORD GetWindowWord(HWND hwnd, int index) {
    if (!isLiveWindow(hwnd)) return 0;
    if (index == GWW_ID) return static_cast<WORD>(hwnd->id);
    if (index == GWW_HINSTANCE) return 0;
    if (index < 0 || static_cast<size_t>(index) + 2 > hwnd->extra.size()) return 0;
    WORD v;
    std::memcpy(&v, hwnd->extra.data() + index, 2);
    return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
    if (!isLiveWindow(hwnd)) return 0;
    WORD old = GetWindowWord(hwnd, index);
    if (index == GWW_ID)
        hwnd->id = static_cast<int16_t>(value);
    else if (index >= 0 && static_cast<size_t>(index) + 2 <= hwnd->extra.size())
        std::memcpy(hwnd->extra.data() + index, &value, 2);
    return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
    if (!isLiveWindow(hwnd)) return 0;
    if (index == GWL_STYLE) return static_cast<LONG>(hwnd->style);
    if (index < 0 || static_cast<size_t>(index) + 4 > hwnd->extra.size()) return 0;
    LONG v;
    std::memcpy(&v, hwnd->extra.data() + index, 4);
    return v;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    if (!isLiveWindow(hwnd)) return 0;
    LONG old = GetWindowLong(hwnd, index);
    if (index >= 0 && static_cast<size_t>(index) + 4 <= hwnd->extra.size())
        std::memcpy(hwnd->extra.data() + index, &value, 4);
    return old;
}

// The focus is tracked here, so that it is known also for windows that are not active (tests,
// windows being created); Qt's focus follows it.
HWND GetFocus() { return isLiveWindow(focusWindow) ? focusWindow : nullptr; }

HWND SetFocus(HWND hwnd) {
    HWND before = GetFocus();
    if (!hwnd) {
        focusWindow = nullptr;
        return before;
    }
    if (!isLiveWindow(hwnd) || !hwnd->frame) return before;
    if (before == hwnd) return before;
    if (before) SendMessage(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    focusWindow = hwnd;
    QWidget* target = hwnd->client ? hwnd->client.data() : hwnd->frame.data();
    target->setFocus(Qt::OtherFocusReason);
    if (isLiveWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
    return before;
}

// Called by the event conversion when Qt moves the focus by itself (a click).
void noteQtFocus(HWND hwnd) {
    if (isLiveWindow(hwnd) && hwnd != focusWindow) {
        HWND before = focusWindow;
        focusWindow = hwnd;
        if (isLiveWindow(before))
            SendMessage(before, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(before), 0);
    }
}

HWND GetActiveWindow() {
    QWidget* a = QApplication::activeWindow();
    HWND w = a ? windowForWidget(a) : nullptr;
    return w;
}

HWND SetActiveWindow(HWND hwnd) {
    HWND before = GetActiveWindow();
    if (isLiveWindow(hwnd) && hwnd->frame) hwnd->frame->window()->activateWindow();
    return before;
}

HWND BringWindowToTop(HWND hwnd) {
    if (isLiveWindow(hwnd) && hwnd->frame) hwnd->frame->raise();
    return hwnd;
}

// Used by the menu and dialog code to re-apply the frame's hints.
void refreshFrameFlags(HWND hwnd) {
    if (!isLiveWindow(hwnd) || !hwnd->frame || hwnd->parent) return;
    bool visible = hwnd->frame->isVisible();
    QRect g = hwnd->frame->geometry();
    applyFrameFlags(hwnd);
    if (visible) {
        hwnd->frame->setGeometry(g);
        hwnd->frame->show();
    }
}

QWidget* windowHoldingInput(HWND hwnd) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // The newest enabled, visible top-level window whose owner chain leads to hwnd.
    HWND best = nullptr;
    for (HWND w : liveWindows()) {
        if (w == hwnd || w->parent || w->destroying || !w->frame || !w->frame->isVisible() ||
            !w->frame->isEnabled())
            continue;
        bool owned = false;
        for (HWND o = w->owner; o && !owned; o = o->parent ? o->parent : o->owner)
            owned = o == hwnd;
        if (owned && (!best || w->sequence > best->sequence)) best = w;
    }
    return best ? best->frame->window() : nullptr;
}

void giveKeyboardBack(HWND owner) {
    QWidget* target = nullptr;
    if (isLiveWindow(owner) && owner->frame && owner->frame->window()->isVisible())
        target = owner->frame->window();
    if (target && !target->isEnabled()) target = windowHoldingInput(owner);
    if (!target) return;
    target->activateWindow();
    // Qt's focus goes back to the window itself when no control of it holds the platform's.
    HWND f = GetFocus();
    if (f && f->frame && f->frame->window() == target && f->frame->isEnabled())
        f->frame->setFocus(Qt::OtherFocusReason);
    else if (!target->focusWidget() || !target->focusWidget()->isVisible())
        target->setFocus(Qt::OtherFocusReason);
}
