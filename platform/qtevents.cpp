// The one place where Qt events become messages: keys, mouse, paint, move, size, close, focus,
// and the signals of the control widgets.
#include "platform/window_qt.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// While this is set, key() lets events through to Qt. Otherwise the event that deliverKeyToWidget
// sends would be caught by the application filter and posted as a message again, and never reach
// the widget.
bool delivering = false; // a key event that the platform itself hands to a widget

// Identifies an event without touching it. The pointer is compared but never followed, since the
// event may be gone by then; and because a later event can get the same address, time and key must
// match too.
struct SeenKey {
    const QKeyEvent* event = nullptr;
    quint64 time = 0;
    int key = 0;
};
SeenKey lastForeign; // the last key event that went to a menu, message box or common dialog

// These bits travel in the lParam of key messages through makeKeyLParam, and qtModifiers turns
// them back, so both functions must agree on the layout. Ctrl+Shift gives 1 | 2 = 3.
unsigned modifierBits(Qt::KeyboardModifiers m) {
    unsigned b = 0;
    if (m & Qt::ShiftModifier) b |= 1;
    if (m & Qt::ControlModifier) b |= 2;
    if (m & Qt::AltModifier) b |= 4;
    if (m & Qt::MetaModifier) b |= 8;
    return b;
}

Qt::KeyboardModifiers qtModifiers(unsigned b) {
    Qt::KeyboardModifiers m;
    if (b & 1) m |= Qt::ShiftModifier;
    if (b & 2) m |= Qt::ControlModifier;
    if (b & 4) m |= Qt::AltModifier;
    if (b & 8) m |= Qt::MetaModifier;
    return m;
}

// The character a key types, as TranslateMessage will hand it on: Ctrl with a letter gives
// the control codes 1 to 26.
unsigned typedCharacter(const QKeyEvent* e) {
    int k = e->key();
    if ((e->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<unsigned>(k - Qt::Key_A + 1);
    // Must stay below the letter test: Ctrl+C has already returned 3 there, while Ctrl with a
    // digit or sign types nothing, whatever text Qt supplies.
    if (e->modifiers() & Qt::ControlModifier) return 0;
    QString t = e->text();
    if (t.isEmpty()) {
        switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Tab: return 9;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Escape: return 27;
        default: return 0;
        }
    }
    // toUcs4 joins surrogate pairs, so a character beyond 0xFFFF comes out whole. If the text
    // holds several characters, just the first is used.
    char32_t c = t.toUcs4().value(0);
    if (c == 0x7f) return 0;
    return static_cast<unsigned>(c);
}

// The QPointer turns null when Qt destroys the widget, so a stale entry is skipped by
// foreignCodeFor and swept out by the next popForeignModal.
struct ForeignModal {
    QPointer<QWidget> widget;
    int code;
};
std::vector<ForeignModal> foreign;

// Returns the hook code of the menu or dialog that w belongs to, -1 for none. Menus are tested
// before the list, so a menu opened inside a dialog counts as a menu; the list is read from its
// end, so the dialog opened last wins.
int foreignCodeFor(QWidget* w) {
    if (!w) return -1;
    if (qobject_cast<QMenu*>(w->window()) || qobject_cast<QMenuBar*>(w)) return MSGF_MENU;
    for (auto it = foreign.rbegin(); it != foreign.rend(); ++it)
        if (it->widget && (it->widget == w->window() || it->widget->isAncestorOf(w)))
            return it->code;
    return -1;
}

// Installed on the application object, it sees events before their receiver does. Returning true
// ends the event there; returning false lets Qt go on as usual.
class EventConversion : public QObject {
  public:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return key(obj, static_cast<QKeyEvent*>(ev));
        case QEvent::FocusIn: {
            if (auto* w = qobject_cast<QWidget*>(obj)) {
                HWND h = windowForWidget(w);
                // Focus on a plain window is noted just when it is a child; a plain top-level
                // window getting Qt's focus is not reported.
                if (h && (h->kind != WindowKind::Plain || (h->style & WS_CHILD))) noteQtFocus(h);
            }
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: return listboxMouse(obj, static_cast<QMouseEvent*>(ev));
        default: return false;
        }
    }

  private:
    bool key(QObject* obj, QKeyEvent* e) {
        if (delivering) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        // Qt passes a key to the native window object first and then to a widget. Only the
        // widget's turn is converted, or one key press would give two messages.
        if (!w) return false;
        // A key in a menu, message box or common dialog: the hook sees it, Qt handles it.
        int code = foreignCodeFor(w);
        // A key that a menu left alone travels on to its parents, our frame among them: it
        // belongs to the menu all the same.
        if (code < 0 && e == lastForeign.event && e->timestamp() == lastForeign.time &&
            e->key() == lastForeign.key)
            return false;
        if (code >= 0) {
            lastForeign = {e, e->timestamp(), e->key()};
            // The hook is asked about presses only; a release goes straight to Qt, though it was
            // recorded above as well.
            if (e->type() == QEvent::KeyPress) {
                MSG m{};
                m.hwnd = nullptr;
                m.message = WM_KEYDOWN;
                m.wParam = static_cast<WPARAM>(virtualKeyFromQt(e->key()));
                m.lParam = makeKeyLParam(0, modifierBits(e->modifiers()), false);
                m.time = messageTime();
                // A non-zero answer from the hook swallows the key, so the menu or dialog does not
                // see it.
                if (CallMsgFilter(&m, code)) return true;
            }
            return false;
        }
        HWND h = windowForWidget(w);
        // Alt+F4 that reaches a window of the platform's own (the help window), where no window
        // manager took it first, closes that window and nothing else.
        if (!h && e->type() == QEvent::KeyPress && e->key() == Qt::Key_F4 &&
            (e->modifiers() & Qt::AltModifier) && !windowForWidget(w->window())) {
            w->window()->close();
            return true;
        }
        if (!h) return false;
        // Keys go to the window with the focus when the event reached one of its ancestors.
        HWND f = GetFocus();
        // The focus window takes over only inside the same top-level window, so a key that reached
        // one frame is not diverted to another.
        if (f && f != h && f->frame && f->frame->window() == w->window()) h = f;
        int vk = virtualKeyFromQt(e->key());
        bool alt = (e->modifiers() & Qt::AltModifier) != 0;
        // Alt matters for presses only: a release is WM_KEYUP even while Alt is down.
        UINT msg;
        if (e->type() == QEvent::KeyPress)
            msg = alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        else
            msg = WM_KEYUP;
        unsigned ch = e->type() == QEvent::KeyPress ? typedCharacter(e) : 0;
        // With Alt held the message carries no character, even if Qt supplied a text; the virtual
        // key and modifier bits still tell which key it was.
        if (alt) ch = 0;
        PostMessage(h, msg, static_cast<WPARAM>(vk),
                    makeKeyLParam(ch, modifierBits(e->modifiers()), alt));
        // The widget does not act on the key now. It gets one only if the message later comes back
        // through deliverKeyToWidget, which gives the program the chance to handle the key first.
        e->accept();
        return true;
    }

    // Clicks on a scroll area arrive at its viewport, not at the list itself, so the list is found
    // through the parent. Qt's own selection is bypassed: listboxUserClick decides what the click
    // changes.
    bool listboxMouse(QObject* obj, QMouseEvent* e) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || e->button() != Qt::LeftButton) return false;
        QWidget* scroll = w->parentWidget();
        auto* area = qobject_cast<QAbstractScrollArea*>(scroll);
        if (!area || area->viewport() != w) return false;
        HWND h = windowForWidget(area);
        if (!h || h->kind != WindowKind::ListBox || !h->frame->isEnabled()) return false;
        SetFocus(h);
        int index = listboxIndexAt(h, e->position().toPoint().y());
        bool dbl = e->type() == QEvent::MouseButtonDblClick;
        // A negative index means no row was hit. The selection notice also needs a non-zero result
        // from listboxUserClick, while the double-click notice below needs only a row; when both
        // apply, the selection notice is posted first.
        if (index >= 0 && listboxUserClick(h, index, dbl) && (h->style & LBS_NOTIFY))
            notifyParent(h, LBN_SELCHANGE);
        if (dbl && index >= 0 && (h->style & LBS_NOTIFY)) notifyParent(h, LBN_DBLCLK);
        // Consumed even when no row was hit; the list has still taken the focus.
        return true;
    }
};

// The top-level Qt widget of a window. It holds a bare handle, and Qt can call its event methods
// while the window is going away, so each one checks isLiveWindow first.
class FrameWidget : public QWidget {
  public:
    explicit FrameWidget(HWND h) : QWidget(nullptr), hwnd(h) {
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

  protected:
    void closeEvent(QCloseEvent* e) override {
        // Refused in every case, so Qt never hides the window by itself. A close is only a
        // request, posted as SC_CLOSE, and the window stays until the program acts on it.
        e->ignore();
        if (!isLiveWindow(hwnd)) return;
        // A disabled window takes no input, a close request neither: the window that holds
        // the input comes forward instead.
        if (!isEnabled()) {
            if (QWidget* holder = windowHoldingInput(hwnd)) {
                holder->raise();
                holder->activateWindow();
            }
            return;
        }
        if (hwnd->closeEnabled) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    void moveEvent(QMoveEvent*) override {
        // The frame can move before its client widget has been made; there is no position to
        // report then.
        if (!isLiveWindow(hwnd) || !hwnd->client) return;
        QPoint p = hwnd->client->mapToGlobal(QPoint(0, 0));
        // Reports the client area's top left corner in screen coordinates, not the frame's. Each
        // half of the lParam has 16 bits: (100, 50) gives 50 * 65536 + 100 = 3276900, and a
        // negative coordinate must be read back as a signed 16-bit value.
        SendMessage(hwnd, WM_MOVE, 0, MAKELONG(p.x(), p.y()));
    }

  private:
    HWND hwnd;
};

class ClientWidget : public QWidget {
  public:
    ClientWidget(HWND h, QWidget* parent) : QWidget(parent), hwnd(h) {
        // Tells Qt not to erase before painting, which is right only if the painting covers every
        // pixel. It is decided once, from the background the window has at construction.
        setAttribute(Qt::WA_OpaquePaintEvent, h->background != nullptr);
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        if (!isLiveWindow(hwnd)) return;
        QPainter p(this);
        paintWindow(hwnd, &p, e->rect());
    }
    void resizeEvent(QResizeEvent* e) override {
        if (!isLiveWindow(hwnd)) return;
        // The state is that of the top-level window, but the size sent is this widget's own. Sent
        // rather than posted, so the program has handled the new size when this returns.
        WPARAM kind = SIZE_RESTORED;
        if (window()->isMaximized())
            kind = SIZE_MAXIMIZED;
        else if (window()->isMinimized())
            kind = SIZE_MINIMIZED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELONG(e->size().width(), e->size().height()));
    }
    void mousePressEvent(QMouseEvent* e) override { mouse(e, false); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e, true); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Only the left button has a release message; releasing another button is ignored.
        if (!isLiveWindow(hwnd) || e->button() != Qt::LeftButton) return;
        QPoint p = e->position().toPoint();
        PostMessage(hwnd, WM_LBUTTONUP, keyFlags(e), MAKELONG(p.x(), p.y()));
    }

  private:
    WPARAM keyFlags(QMouseEvent* e) {
        WPARAM f = 0;
        // buttons() is the state after the event, so a left press includes MK_LBUTTON and the
        // matching release does not.
        if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
        if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
        if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
        if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
        return f;
    }
    void mouse(QMouseEvent* e, bool dbl) {
        if (!isLiveWindow(hwnd)) return;
        QPoint p = e->position().toPoint();
        UINT msg;
        if (e->button() == Qt::LeftButton)
            msg = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (e->button() == Qt::RightButton)
            msg = WM_RBUTTONDOWN;
        else
            return;
        // Without double-click messages in the class, the second click is a click again.
        if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
        PostMessage(hwnd, msg, keyFlags(e), MAKELONG(p.x(), p.y()));
    }
    HWND hwnd;
};

} // namespace

// Can be called repeatedly: it installs one filter, and does nothing while there is no application
// object yet, so a later call can still succeed. The application owns the filter.
void installEventConversion() {
    static EventConversion* filter = nullptr;
    if (filter || !qApp) return;
    filter = new EventConversion;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

QWidget* createFrameWidget(HWND hwnd) { return new FrameWidget(hwnd); }

QWidget* createClientWidget(HWND hwnd, QWidget* parent) {
    auto* c = new ClientWidget(hwnd, parent);
    // A child window is left out of the layout, which would otherwise override its position and
    // size.
    if (parent && !(hwnd->style & WS_CHILD)) {
        // The client fills the frame below the menu bar.
        auto* layout = parent->layout();
        // A widget can have one layout only, so an existing one is reused. The zero margins and
        // spacing let the client reach the frame's edges.
        if (!layout) {
            auto* box = new QVBoxLayout(parent);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(0);
            layout = box;
        }
        layout->addWidget(c);
    }
    return c;
}

// Posted, so the parent's handler runs after the Qt signal or event that caused it has finished.
// The wParam is the control's id cut to 16 bits; the lParam has the serial in its low half and the
// code in its high half.
void notifyParent(HWND control, int code) {
    if (!isLiveWindow(control) || !control->parent) return;
    PostMessage(control->parent, WM_COMMAND, static_cast<WPARAM>(static_cast<WORD>(control->id)),
                MAKELONG(control->serial, code));
}

void connectControlSignals(HWND hwnd) {
    QWidget* w = hwnd->frame;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // The button is also the context object, so the connection ends with it. The handle may
        // die sooner, hence the check inside. buttonClicked runs before the notice is posted.
        QObject::connect(b, &QAbstractButton::clicked, b, [hwnd] {
            if (!isLiveWindow(hwnd)) return;
            buttonClicked(hwnd);
            notifyParent(hwnd, BN_CLICKED);
        });
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // textChanged also fires when the program sets the text, so EN_CHANGE does not prove that
        // the user typed.
        QObject::connect(e, &QLineEdit::textChanged, e, [hwnd] {
            if (isLiveWindow(hwnd)) notifyParent(hwnd, EN_CHANGE);
        });
    }
}

void connectMenuAction(QAction* action, HWND hwnd, UINT id) {
    QObject::connect(action, &QAction::triggered, action, [hwnd, id] {
        // The lParam is 0 here, whereas notifyParent fills it with the control's serial and code.
        if (isLiveWindow(hwnd)) PostMessage(hwnd, WM_COMMAND, id, 0);
    });
}

// The way back from message to widget. sendEvent returns only after the widget has handled the
// event, so the delivering flag covers just that time.
void deliverKeyToWidget(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLiveWindow(hwnd) || !hwnd->frame) return;
    Qt::KeyboardModifiers mods = qtModifiers(keyModifiers(lParam));
    QWidget* target = hwnd->frame;
    delivering = true;
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP) {
        int key = qtKeyFromVirtualKey(static_cast<int>(wParam));
        if (key) {
            // The event has no text, so an edit field can move or delete on it but inserts
            // nothing. Characters come with WM_CHAR alone; adding text here would enter each
            // letter twice.
            QKeyEvent e(message == WM_KEYUP ? QEvent::KeyRelease : QEvent::KeyPress, key, mods);
            QCoreApplication::sendEvent(target, &e);
        }
    } else if (message == WM_CHAR) {
        char32_t c = static_cast<char32_t>(wParam);
        // Control codes such as 8 for Backspace and 13 for Return are dropped, as the key message
        // for those keys already did the work.
        if (c >= 0x20 && c != 0x7f) {
            // Control is removed because Qt's edit fields can refuse text that comes with it.
            QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, mods & ~Qt::ControlModifier,
                        QString::fromUcs4(&c, 1));
            QCoreApplication::sendEvent(target, &e);
        }
    }
    delivering = false;
}

namespace {
// The table is searched in both directions and the first match wins, so order matters. Shift+Tab
// arrives as Key_Backtab and becomes VK_TAB, which turns back into Key_Tab since that entry comes
// first; likewise VK_RETURN gives Key_Return, not Key_Enter.
struct KeyPair {
    int qt;
    int vk;
};
// clang-format off
const KeyPair keyPairs[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
};
// clang-format on
} // namespace

// Returns 0 for a key without a virtual code, such as a punctuation key. key() still posts it, and
// the character in the lParam then says what was typed.
int virtualKeyFromQt(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + (k - Qt::Key_F1);
    for (const KeyPair& p : keyPairs)
        if (p.qt == k) return p.vk;
    return 0;
}

// Reverses virtualKeyFromQt, with 0 for an unknown code; deliverKeyToWidget then sends nothing.
int qtKeyFromVirtualKey(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    for (const KeyPair& p : keyPairs)
        if (p.vk == vk) return p.qt;
    return 0;
}

void pushForeignModal(QWidget* widget, int hookCode) { foreign.push_back({widget, hookCode}); }

// Removes by widget rather than taking the last entry, so dialogs may end in any order.
void popForeignModal(QWidget* widget) {
    foreign.erase(
        std::remove_if(foreign.begin(), foreign.end(),
                       [widget](const ForeignModal& f) { return !f.widget || f.widget == widget; }),
        foreign.end());
}

// Shows a dialog and blocks until done returns true. The dialog is hidden, not deleted, and is
// used again after the loop, so it must stay alive for the whole call.
void runForeignModal(QWidget* widget, HWND owner, int hookCode, const std::function<bool()>& done) {
    installEventConversion();
    // Only an owner that was enabled is disabled here and enabled again at the end. With nested
    // dialogs, the inner one thus leaves the owner disabled for the outer one.
    bool disable = isLiveWindow(owner) && IsWindowEnabled(owner);
    if (disable) EnableWindow(owner, FALSE);
    // Opened while a window holds the whole program's input, it holds it in turn, or it could
    // never be answered.
    if (widget->windowModality() == Qt::NonModal && QApplication::activeModalWidget())
        widget->setWindowModality(Qt::ApplicationModal);
    // Listed before it is shown, so that its very first key already reaches the hook with this
    // code.
    pushForeignModal(widget, hookCode);
    widget->show();
    widget->raise();
    widget->activateWindow();
    runModalLoop(done);
    popForeignModal(widget);
    widget->hide();
    // Checked again because the owner may have been destroyed while the loop ran. It must accept
    // input again before the keyboard is given back to it.
    if (disable && isLiveWindow(owner)) EnableWindow(owner, TRUE);
    giveKeyboardBack(owner);
}
