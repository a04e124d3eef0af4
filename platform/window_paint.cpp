// Painting: a Qt paint event erases the background with the class brush and calls the window
// procedure with WM_PAINT at once; BeginPaint hands out a context on that event's painter.
#include "platform/gdi_qt.h"
#include "platform/window_qt.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

void paintWindow(HWND hwnd, QPainter* painter, const QRect& area) {
    COLORREF c;
    if (hwnd->background && gdiBrushColor(hwnd->background, c))
        painter->fillRect(area, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    QPainter* outer = hwnd->painter;
    hwnd->painter = painter;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!isLiveWindow(hwnd)) return;
    // A procedure that forgot EndPaint must not leave a context on a finished painter.
    for (HDC dc : hwnd->openPaintDCs)
        gdiReleasePainterDC(dc);
    hwnd->openPaintDCs.clear();
    hwnd->painter = outer;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!isLiveWindow(hwnd) || !hwnd->client) return nullptr;
    PAINTSTRUCT local{};
    if (!ps) ps = &local;
    *ps = PAINTSTRUCT{};
    if (!hwnd->painter) {
        // Outside a paint event: a context that draws nowhere, and a real paint later.
        static QImage nowhere(1, 1, QImage::Format_RGB32);
        static QPainter* nowherePainter = nullptr;
        if (!nowherePainter) nowherePainter = new QPainter(&nowhere);
        hwnd->client->update();
        ps->hdc = gdiCreatePainterDC(nowherePainter, &nowhere);
        hwnd->openPaintDCs.push_back(ps->hdc);
        return ps->hdc;
    }
    ps->hdc = gdiCreatePainterDC(hwnd->painter, hwnd->client);
    ps->fErase = TRUE;
    QRect r = hwnd->client->rect();
    ps->rcPaint = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    hwnd->openPaintDCs.push_back(ps->hdc);
    return ps->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return;
    if (isLiveWindow(hwnd)) {
        auto& open = hwnd->openPaintDCs;
        auto it = std::find(open.begin(), open.end(), ps->hdc);
        if (it == open.end()) return;
        open.erase(it);
    }
    gdiReleasePainterDC(ps->hdc);
}

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
    if (!isLiveWindow(hwnd) || !hwnd->client) return;
    if (rect)
        hwnd->client->update(
            QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
        hwnd->client->update();
}

void UpdateWindow(HWND hwnd) {
    if (!isLiveWindow(hwnd) || !hwnd->client || !hwnd->client->isVisible()) return;
    hwnd->client->repaint();
}
