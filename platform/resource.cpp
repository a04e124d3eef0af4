// Resources: the modules the application adds, and the loading of strings, menus' tables,
// accelerators, icons, bitmaps and cursors from them.
#include "platform/gdi_qt.h"
#include "platform/resource.h"
#include "platform/window_qt.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <cmath>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Resources are found by walking the added modules in the order they came, so an earlier module
// hides a later one's entry of the same name or number. What a load returns differs in ownership:
// accelerator tables are new objects that the caller frees, icons and cursors are shared objects
// kept in caches, and bitmaps are rendered anew for each call. Pictures and icons are drawn from
// their tables into images, without smoothing. TranslateAccelerator and SetCursor then put loaded
// objects to use, for key messages and for the pointer shown by Qt.
enum class ResourceKind { Accelerators, Icon, Cursor };

// One struct stands behind accelerator, icon and cursor handles, and kind says which other field
// counts, so check it before reading one. accel points into a module's table and is not owned.
struct ResourceObject {
    ResourceKind kind;
    const ACCELTABLEDEF* accel = nullptr;
    QIcon icon;
    Qt::CursorShape shape = Qt::ArrowCursor;
};

namespace {

// A static inside the function exists from the first call on, so modules can be added even while
// other files' globals are being initialised.
std::vector<const RESOURCEMODULE*>& modules() {
    static std::vector<const RESOURCEMODULE*> list;
    return list;
}

// Names match without regard to case; numbers match numbers.
bool sameName(LPCSTR a, LPCSTR b) {
    if (!a || !b) return false;
    // A number travels as a pointer value and must not be read as text. Number 101 therefore does
    // not match the name "101".
    if (IS_INTRESOURCE(a) || IS_INTRESOURCE(b)) return a == b;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // True only if both strings ended together: "ab" against "abc" stops with the terminator
    // facing 'c'.
    return *a == *b;
}

// Pixels per unit of the screen with the most of them (2 on a desktop scaled by 2).
qreal screenPixelRatio() {
    // The cast gives null without an application or with one that has no GUI, and the ratio is
    // then 1.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return gui ? gui->devicePixelRatio() : 1;
}

QColor colourOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Renders a picture into a 16-colour image: shapes without smoothing, so every pixel is one of
// the palette's colours. At a pixel ratio above 1 (a scaled desktop) the shapes are drawn with
// that many pixels per unit, so the picture stays sharp on the screen.
QImage renderPicture(const PICTUREDEF& p, qreal ratio = 1) {
    ratio = std::max<qreal>(1, ratio);
    // Rounding up keeps the last partial unit: a width of 33 at ratio 1.25 is 41.25, so 42 pixels.
    QImage rgb(static_cast<int>(std::ceil(p.width * ratio)),
               static_cast<int>(std::ceil(p.height * ratio)), QImage::Format_RGB32);
    rgb.fill(colourOf(p.palette[0]));
    QPainter painter(&rgb);
    painter.scale(ratio, ratio);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    for (int i = 0; i < p.shapeCount; ++i) {
        const SHAPEDEF& s = p.shapes[i];
        // The mask keeps the index inside the 16 palette entries; 17 would give 1.
        QColor c = colourOf(p.palette[s.colour & 15]);
        QRect r(s.x, s.y, s.cx, s.cy);
        switch (s.shape) {
        case Shape::Fill: painter.fillRect(r, c); break;
        case Shape::Rect:
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawRect(r);
            break;
        case Shape::Frame:
            // Four edges one unit wide, so the frame covers the same units at any pixel ratio.
            painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
            // QRect's bottom() is the last row inside, top + height - 1: y 2 and cy 5 give row 6.
            // right() works the same way.
            painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
            painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
            painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
            break;
        case Shape::Ellipse:
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawEllipse(r);
            break;
        case Shape::Line:
            // A pen of width 1 is scaled with the painter, so the line is two pixels thick at
            // ratio 2.
            painter.setPen(QPen(c, 1));
            painter.drawLine(s.x, s.y, s.cx, s.cy);
            break;
        case Shape::Text: {
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(std::max(6, static_cast<int>(s.cy)));
            f.setBold(true);
            f.setStyleStrategy(QFont::NoAntialias);
            painter.setFont(f);
            painter.setPen(c);
            // drawText takes the baseline, not the top: y 4 and cy 10 put it at 14, and descenders
            // hang below.
            painter.drawText(QPoint(s.x, s.y + s.cy), fromApp(s.text));
            break;
        }
        }
    }
    painter.end();
    // With the palette as colour table, pixels become indexes of their closest entries, and the
    // flags keep colours from being mixed by dithering.
    QList<QRgb> table;
    for (int i = 0; i < 16; ++i)
        table.append(colourOf(p.palette[i]).rgb());
    QImage out =
        rgb.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    // This keeps the picture's size in units: 32 units at ratio 2 are 64 pixels, still shown as 32
    // units.
    out.setDevicePixelRatio(ratio);
    return out;
}

QImage renderIcon(const ICONDEF& d) {
    QImage img(d.size, d.size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < d.size; ++y) {
        const char* row = d.rows[y];
        // A row shorter than size ends the loop early, and its remaining pixels stay transparent.
        // There must be size rows.
        for (int x = 0; x < d.size && row[x]; ++x) {
            // The position in colours is the palette index: with colours "XO", 'O' takes entry 1.
            // Characters not listed stay transparent.
            const char* at = std::strchr(d.colours, row[x]);
            if (row[x] == '.' || !at) continue;
            img.setPixelColor(x, y, colourOf(d.palette[at - d.colours]));
        }
    }
    return img;
}

// The system's cursors, one object per shape for the whole run, freed at exit.
ResourceObject* cursorObject(Qt::CursorShape shape) {
    // The vector holds pointers, so handles given out stay valid when it grows.
    static std::vector<std::unique_ptr<ResourceObject>> made;
    for (const auto& r : made)
        if (r->shape == shape) return r.get();
    made.push_back(std::make_unique<ResourceObject>(
        ResourceObject{ResourceKind::Cursor, nullptr, QIcon(), Qt::ArrowCursor}));
    made.back()->shape = shape;
    return made.back().get();
}

HCURSOR shownCursor = nullptr;
// True while SetCursor has an override cursor of its own on Qt's stack; there is at most one.
bool overrideActive = false;

} // namespace

// Duplicates are recognised by address and null is ignored. Only the pointer is kept, so the
// module and its tables must outlive every use.
void AddResourceModule(const RESOURCEMODULE* module) {
    if (module && std::find(modules().begin(), modules().end(), module) == modules().end())
        modules().push_back(module);
}

// The result points into the module's own table, as that of findMenuTable does, so the caller
// frees nothing.
const DLGTEMPLATEDEF* FindDialogTemplate(LPCSTR name) {
    for (const RESOURCEMODULE* m : modules())
        for (int i = 0; i < m->dialogCount; ++i)
            if (sameName(m->dialogs[i]->name, name)) return m->dialogs[i];
    return nullptr;
}

const MENUDEF* findMenuTable(LPCSTR name) {
    for (const RESOURCEMODULE* m : modules())
        for (int i = 0; i < m->menuCount; ++i)
            if (sameName(m->menus[i].name, name)) return &m->menus[i];
    return nullptr;
}

int LoadString(HINSTANCE, UINT id, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    // Emptied first, so an unknown id leaves a valid empty string. A return of 0 can also mean
    // that the string itself is empty.
    buf[0] = 0;
    for (const RESOURCEMODULE* m : modules())
        for (int i = 0; i < m->stringCount; ++i)
            if (m->strings[i].id == id) {
                const char* t = m->strings[i].text;
                // One byte is reserved for the terminator. With the bytes 61 C3 A9 and size 3, n
                // starts at 2, where A9 is a continuation byte, so n drops to 1 and only the first
                // letter is copied.
                size_t n = std::min(std::strlen(t), static_cast<size_t>(size - 1));
                // Never cut a UTF-8 sequence in two.
                if (n < std::strlen(t))
                    while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80)
                        --n;
                std::memcpy(buf, t, n);
                buf[n] = 0;
                return static_cast<int>(n);
            }
    return 0;
}

// Each call makes a new object, which the caller hands back to FreeResource.
HACCEL LoadAccelerators(HINSTANCE, LPCSTR name) {
    for (const RESOURCEMODULE* m : modules())
        for (int i = 0; i < m->acceleratorCount; ++i)
            if (sameName(m->accelerators[i].name, name)) {
                auto* r = new ResourceObject{ResourceKind::Accelerators, nullptr, QIcon(),
                                             Qt::ArrowCursor};
                r->accel = &m->accelerators[i];
                return r;
            }
    return nullptr;
}

BOOL FreeResource(HACCEL resource) {
    // Icons and cursors are refused because their caches own them; deleting one here would free it
    // twice.
    if (!resource || resource->kind != ResourceKind::Accelerators) return FALSE;
    delete resource;
    return TRUE;
}

// Returns 1 when the message was used up as an accelerator and 0 when the caller should process it
// as usual. The first matching entry decides.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg) {
    if (!table || table->kind != ResourceKind::Accelerators || !msg || !isLiveWindow(hwnd))
        return 0;
    if (!IsWindowEnabled(hwnd)) return 0;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character) return 0;
    unsigned mods = keyModifiers(msg->lParam);
    for (int i = 0; i < table->accel->count; ++i) {
        const ACCELDEF& a = table->accel->entries[i];
        bool match;
        if (a.flags & FVIRTKEY) {
            // The modifiers must match exactly: an entry with FCONTROL alone does not answer to
            // Ctrl+Shift with the same key.
            match = keyDown && a.key == msg->wParam &&
                    ((a.flags & FSHIFT) != 0) == ((mods & 1) != 0) &&
                    ((a.flags & FCONTROL) != 0) == ((mods & 2) != 0) &&
                    ((a.flags & FALT) != 0) == ((mods & 4) != 0);
        } else {
            // Shift and Control are not compared, since they already show in the character code.
            // Alt is told by the message being WM_SYSCHAR.
            match = character && a.key == msg->wParam &&
                    ((a.flags & FALT) != 0) == (msg->message == WM_SYSCHAR);
        }
        if (!match) continue;
        if (menuCommandGrayed(hwnd, a.cmd)) return 1; // taken, but a greyed item gives no command
        SendMessage(hwnd, WM_COMMAND, a.cmd, MAKELONG(0, 1));
        return 1;
    }
    return 0;
}

namespace {
// Icons loaded so far, one object per icon for the whole run; released when the application
// object goes, while their pixmaps can still be freed.
std::vector<std::pair<const ICONDEF*, std::unique_ptr<ResourceObject>>>& loadedIcons() {
    static std::vector<std::pair<const ICONDEF*, std::unique_ptr<ResourceObject>>> loaded;
    return loaded;
}
// Icon handles become invalid here, so they must not be used once the application object is gone.
void releaseIcons() { loadedIcons().clear(); }
} // namespace

HICON LoadIcon(HINSTANCE, LPCSTR name) {
    auto& loaded = loadedIcons();
    for (const RESOURCEMODULE* m : modules())
        for (int i = 0; i < m->iconCount; ++i)
            if (sameName(m->icons[i]->name, name)) {
                // The cache is keyed by the definition's address, so repeated loads return the
                // same handle.
                for (auto& l : loaded)
                    if (l.first == m->icons[i]) return l.second.get();
                auto r = std::make_unique<ResourceObject>(
                    ResourceObject{ResourceKind::Icon, nullptr, QIcon(), Qt::ArrowCursor});
                // Pixmaps need the application object; without one the handle is valid but its
                // icon is empty.
                if (qApp) {
                    static bool releaseRegistered = false;
                    if (!releaseRegistered) qAddPostRoutine(releaseIcons);
                    releaseRegistered = true;
                    // Whole multiples keep the icon's pixels sharp on a scaled desktop.
                    QImage img = renderIcon(*m->icons[i]);
                    // An icon of 32 gets pixmaps of 32, 64 and 128, each source pixel becoming a
                    // solid block.
                    for (int k : {1, 2, 4})
                        r->icon.addPixmap(QPixmap::fromImage(
                            img.scaled(img.width() * k, img.height() * k, Qt::IgnoreAspectRatio,
                                       Qt::FastTransformation)));
                }
                loaded.push_back({m->icons[i], std::move(r)});
                return loaded.back().second.get();
            }
    return nullptr;
}

// Renders the picture of that name for a test or a resource preview.
QImage resourcePictureImage(LPCSTR name) {
    // Rendered at ratio 1, so the result does not depend on the desktop's scaling. An unknown name
    // gives a null image.
    for (const RESOURCEMODULE* m : modules())
        for (int i = 0; i < m->bitmapCount; ++i)
            if (sameName(m->bitmaps[i]->name, name)) return renderPicture(*m->bitmaps[i]);
    return QImage();
}

QImage resourceIconImage(LPCSTR name) {
    for (const RESOURCEMODULE* m : modules())
        for (int i = 0; i < m->iconCount; ++i)
            if (sameName(m->icons[i]->name, name)) return renderIcon(*m->icons[i]);
    return QImage();
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR name) {
    QImage img;
    // The outer loop does not stop at a match, but the isNull test keeps later modules from
    // replacing the picture found.
    for (const RESOURCEMODULE* m : modules())
        for (int i = 0; i < m->bitmapCount && img.isNull(); ++i)
            if (sameName(m->bitmaps[i]->name, name))
                img = renderPicture(*m->bitmaps[i], screenPixelRatio());
    if (img.isNull()) return nullptr;
    return gdiCreateBitmapFromImage(img);
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance) return nullptr; // the program has no cursors of its own
    // The standard names are compared as pointer values, not as text.
    if (name == IDC_ARROW) return cursorObject(Qt::ArrowCursor);
    if (name == IDC_WAIT) return cursorObject(Qt::WaitCursor);
    if (name == IDC_IBEAM) return cursorObject(Qt::IBeamCursor);
    if (name == IDC_CROSS) return cursorObject(Qt::CrossCursor);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    // The previous handle is returned so that the caller can put it back, and it is tracked even
    // without an application.
    HCURSOR before = shownCursor;
    shownCursor = cursor;
    if (!qApp) return before;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return before;
    // Any shape but the arrow is shown over every window until the arrow comes back.
    if (overrideActive) {
        // Qt stacks override cursors. Without removing ours first, going from wait to cross would
        // leave wait underneath, and it would reappear when the arrow is set.
        QGuiApplication::restoreOverrideCursor();
        overrideActive = false;
    }
    // A null cursor sets no override, just like the arrow.
    if (cursor && cursor->kind == ResourceKind::Cursor && cursor->shape != Qt::ArrowCursor) {
        QGuiApplication::setOverrideCursor(QCursor(cursor->shape));
        overrideActive = true;
    }
    return before;
}

QIcon iconOf(HICON icon) { return icon && icon->kind == ResourceKind::Icon ? icon->icon : QIcon(); }

// Null or a handle of another kind counts as the arrow.
Qt::CursorShape cursorShapeOf(HCURSOR cursor) {
    return cursor && cursor->kind == ResourceKind::Cursor ? cursor->shape : Qt::ArrowCursor;
}
