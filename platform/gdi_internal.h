// Inside the platform only: what stands behind HDC and HGDIOBJ, shared by the drawing, printing
// and recording services.
#pragma once

#include <array>
#include <memory>

#include "platform/gdi.h"

#include <QFont>
#include <QRawFont>
#include <QTransform>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

enum class GdiKind { Pen, Brush, Font, Bitmap };

// A font made concrete for one resolution.
struct RealizedFont {
    int dpi = 0;
    bool print = false;
    bool model = false; // metrics of the recording printer's fixed model
    QFont font;
    QFontMetrics metrics{QFont()};
    TEXTMETRIC tm{};
    // The widths of the last texts measured in this font: a label's serial number is measured
    // to be placed and again when it is drawn, and its filler is one character drawn many times.
    static constexpr int widthSlots = 16;
    mutable QString widthText[widthSlots];
    mutable int widthValue[widthSlots] = {};
    mutable int widthNext = 0;
    // The advances of single characters below U+0300 (Latin scripts), -1 until measured.
    mutable std::array<int, 0x300> charAdvance;
    // The font as glyphs, made the first time characters are placed one by one (ExtTextOut).
    mutable std::unique_ptr<QRawFont> raw;
    RealizedFont() { charAdvance.fill(-1); }
    double ascent = 0; // tm.tmAscent before its rounding: printers put the baseline there
    // A font made in tenths of a point for paper: the nearest whole pixel size, drawn scaled by
    // this (the exact size over the whole one); 1 for every other font.
    double scale = 1;
    QFontMetricsF metricsF{QFont()};
};

// Gives a printer's painter back its own transform (before its page ends).
void gdiPlainTransform(DeviceContext* dc);

struct GdiObject {
    GdiKind kind = GdiKind::Pen;
    bool stock = false;
    bool deletePending = false;
    int selectCount = 0;
    // Pens and brushes.
    int penStyle = PS_SOLID;
    int penWidth = 0;
    bool nullBrush = false;
    COLORREF color = 0;
    // Fonts. Stock fonts carry their size in points, made device units per device.
    LOGFONT lf{};
    double stockPoints = 0;
    bool fixedPitch = false;
    std::vector<std::unique_ptr<RealizedFont>> realized;
    // Bitmaps.
    QImage image;
};

// The resolution and size of a device, in its own units.
struct DeviceGeometry {
    int dpiX = 96;
    int dpiY = 96;
    int horzRes = 0; // printable width
    int vertRes = 0;
    int physWidth = 0; // whole page
    int physHeight = 0;
    int offsetX = 0; // printable area inside the page
    int offsetY = 0;
    int technology = DT_RASDISPLAY;
    int bitsPixel = 24;
};

struct DeviceContext;

// What a device context draws on. Painter-backed targets hand out a painter for each drawing
// call; the recording target hands out none and records instead.
struct PdfJoinRequest;

class DcTarget {
  public:
    virtual ~DcTarget() = default;
    // A painter to draw one call with, or null when nothing is drawn now.
    virtual QPainter* beginPaint() = 0;
    virtual void endPaint() {}
    virtual DeviceGeometry geometry() = 0;
    // The device for font metrics (may be null).
    virtual QPaintDevice* metricsDevice() { return nullptr; }
    // Printers and recorders: device-unit fonts without hinting, printer default font.
    virtual bool isPrinter() const { return false; }
    // The recording target may compute text metrics from a fixed model instead of real fonts.
    virtual bool modelMetrics() const { return false; }
    // Called for every text drawn, after the drawing: where and what it was asked to draw, and
    // where and what of it shows inside the clip (shown empty when nothing does).
    virtual void textDrawn(DeviceContext*, int, int, const QString&, const TEXTMETRIC&,
                           int /*shownX*/, const QString& /*shown*/) {}
    // Whether textDrawn keeps what it is told (a recording printer).
    virtual bool recordsTexts() const { return false; }
    // Called for every rectangle FillRect fills (recorders keep them).
    virtual void rectFilled(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
    // The painter this target owns alone (its state may be cached between calls).
    virtual bool ownsPainter() const { return false; }
    // Memory contexts: the bitmap selected in has changed.
    virtual void bitmapSelected(GdiObject*) {}
    // SetAbortProc: negative refuses the procedure. Called after each call of the procedure.
    virtual int abortProcAccepted() { return isPrinter() ? 1 : -1; }
    virtual void abortProcCalled() {}
    // Document control, printers and recorders only. Negative results are failures.
    virtual int startDoc(const char* /*docName*/, const char* /*output*/) { return -1; }
    virtual int startPage() { return -1; }
    virtual int endPage() { return -1; }
    virtual int endDoc() { return -1; }
    // Abandons the document: nothing is delivered.
    virtual int abortDoc() { return -1; }
    virtual bool docOpen() const { return false; }
    // A document whose pages were printed already, as the PDF files of request, delivered
    // whole in place of StartDoc ... EndDoc. Printers only.
    virtual int placeDocument(const char* /*docName*/, const char* /*output*/,
                              const PdfJoinRequest& /*request*/) {
        return -1;
    }
};

struct DeviceContext {
    std::unique_ptr<DcTarget> target;
    // The scale a printer's painter is left at for fonts between whole pixels
    // (RealizedFont::scale), so that a run of texts in one such font changes nothing between them;
    // 1: none, and the painter's transform is baseTransform.
    double appliedScale = 1;
    QTransform baseTransform;
    GdiObject* pen = nullptr;
    GdiObject* brush = nullptr;
    GdiObject* font = nullptr;
    GdiObject* bitmap = nullptr; // memory contexts only
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    POINT pos{0, 0};
    // Printing.
    ABORTPROC_T abortProc = nullptr;
    bool aborted = false;
    // Font state last put on an owned painter, so repeated texts do not set it again.
    const RealizedFont* appliedFont = nullptr;
    // The selected font made concrete for this device, until another font is selected.
    const RealizedFont* realizedFont = nullptr;
    COLORREF appliedTextColor = 0xFFFFFFFF;
    // The clip rectangle, when one is set (IntersectClipRect).
    bool clipped = false;
    QRect clip;
};

// A new context on target with the default objects selected.
HDC gdiCreateDC(std::unique_ptr<DcTarget> target);
bool gdiValidDC(HDC dc);
bool gdiValidObject(HGDIOBJ obj);
// The selected font of dc made concrete for its device.
const RealizedFont& gdiRealizedFont(HDC dc);
QColor gdiColor(COLORREF c);
// A context on the screen for measuring (nothing is drawn through it).
HDC gdiCreateScreenInfoDC();
