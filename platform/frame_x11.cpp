// The size of the frame a window manager puts around a top-level window, known before the
// window is shown: asked of the window manager on X (_NET_REQUEST_FRAME_EXTENTS), remembered
// per kind of frame, and 0 where there is no window manager or no X.
#include "platform/window_qt.h"

#include <QGuiApplication>
#include <QHash>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Four CARDINALs (left, right, top, bottom) of a window property, or false.
bool readExtents(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, QMargins& out) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    bool ok = r && r->format == 32 && xcb_get_property_value_length(r) == 16;
    if (ok) {
        const uint32_t* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        out = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                       static_cast<int>(v[3]));
    }
    free(r);
    return ok;
}

// A window manager that follows the desktop conventions announces itself on the root window.
bool windowManagerRuns(xcb_connection_t* c, xcb_window_t root) {
    xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    bool ok = r && xcb_get_property_value_length(r) == 4;
    free(r);
    return ok;
}

QMargins askWindowManager(QWidget* frame) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return {};
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (!windowManagerRuns(c, root)) return {};
    xcb_window_t w = static_cast<xcb_window_t>(frame->winId());
    xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");
    QMargins m;
    if (readExtents(c, w, extents, m)) return m;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    // The window manager answers at once; a tenth of a second covers a busy machine.
    for (int i = 0; i < 50; ++i) {
        if (readExtents(c, w, extents, m)) return m;
        QThread::msleep(2);
    }
    return {};
}

} // namespace

QMargins expectedFrameMargins(QWidget* frame) {
    if (!frame || (frame->windowFlags() & Qt::FramelessWindowHint)) return {};
    // Elsewhere windows are not placed by the program (Wayland) or have no real frame
    // (offscreen).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    static QHash<int, QMargins> known;
    int kind = static_cast<int>(frame->windowFlags());
    auto it = known.constFind(kind);
    if (it != known.constEnd()) return it.value();
    QMargins m = askWindowManager(frame);
    known.insert(kind, m);
    return m;
}
