// Drawing service on QPainter: objects, attributes, lines, rectangles, text and bitmaps.
#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/gdi_qt.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QGlyphRun>
#include <QPainter>
#include <QPen>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

// Registries of the live handles. A context enters in gdiCreateDC and leaves in DeleteDC; an
// object enters in newObject and leaves in destroyObject. The public calls look handles up here
// before following them, so an object made or freed by another route would be refused or would
// leave a stale entry behind.
std::unordered_set<DeviceContext*> liveDCs;
std::unordered_set<GdiObject*> liveObjects;

GdiObject* newObject(GdiKind kind) {
    auto* obj = new GdiObject;
    obj->kind = kind;
    liveObjects.insert(obj);
    return obj;
}

// Frees the object at once, whatever its selection count, so callers make sure first that no
// context still points to it: unselect and DeleteObject get here with a count of zero,
// CreateCompatibleBitmap with an object nobody has seen yet.
void destroyObject(GdiObject* obj) {
    liveObjects.erase(obj);
    delete obj;
}

// Builds one stock object. Each helper sets obj through its capture, so the switch only picks the
// values; an index without a case leaves through the default before obj is touched. The stock mark
// set at the end is what keeps unselect and DeleteObject from ever freeing the result.
GdiObject* makeStock(int index) {
    GdiObject* obj = nullptr;
    auto brush = [&](COLORREF c, bool none) {
        obj = newObject(GdiKind::Brush);
        obj->color = c;
        obj->nullBrush = none;
    };
    auto pen = [&](COLORREF c, int style) {
        obj = newObject(GdiKind::Pen);
        obj->color = c;
        obj->penStyle = style;
    };
    auto font = [&](double points, bool fixed, int weight) {
        obj = newObject(GdiKind::Font);
        obj->stockPoints = points;
        obj->fixedPitch = fixed;
        obj->lf.lfWeight = weight;
    };
    switch (index) {
    case WHITE_BRUSH: brush(RGB(255, 255, 255), false); break;
    case LTGRAY_BRUSH: brush(RGB(192, 192, 192), false); break;
    case GRAY_BRUSH: brush(RGB(128, 128, 128), false); break;
    case DKGRAY_BRUSH: brush(RGB(64, 64, 64), false); break;
    case BLACK_BRUSH: brush(RGB(0, 0, 0), false); break;
    case NULL_BRUSH: brush(0, true); break;
    case WHITE_PEN: pen(RGB(255, 255, 255), PS_SOLID); break;
    case BLACK_PEN: pen(RGB(0, 0, 0), PS_SOLID); break;
    case NULL_PEN: pen(0, PS_NULL); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: font(9, true, FW_NORMAL); break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT: font(9, false, FW_NORMAL); break;
    case DEVICE_DEFAULT_FONT: font(12, false, FW_NORMAL); break;
    default: return nullptr;
    }
    obj->stock = true;
    return obj;
}

// A one-pixel placeholder shared by the memory contexts, so that dc->bitmap is not null before the
// caller selects a bitmap. MemoryTarget refuses to paint on it, because a mark made through one
// context would show in the others.
GdiObject* stockBitmap() {
    static GdiObject* bmp = [] {
        GdiObject* b = newObject(GdiKind::Bitmap);
        b->stock = true;
        b->image = QImage(1, 1, QImage::Format_RGB32);
        b->image.fill(Qt::white);
        return b;
    }();
    return bmp;
}

// Takes obj out of one selection, releasing it when a delete waited for that.
void unselect(GdiObject* obj) {
    if (!obj) return;
    if (obj->selectCount > 0) --obj->selectCount;
    // Both conditions count: an object selected into two contexts and then deleted survives the
    // first unselect (count 2 to 1) and is freed by the second (1 to 0). After this call obj may
    // be gone.
    if (obj->selectCount == 0 && obj->deletePending && !obj->stock) destroyObject(obj);
}

// Puts obj into a context's slot and takes the previous one out. The new object is counted before
// the old one is released, so selecting the object that is already there goes from 1 to 2 and back
// to 1 and never touches zero. The slot is also overwritten before unselect can free what it
// pointed to. An empty slot is fine, obj must not be null.
void select(GdiObject*& slot, GdiObject* obj) {
    ++obj->selectCount;
    GdiObject* old = slot;
    slot = obj;
    unselect(old);
}

// An explicit face name wins; without one the system's fixed or general font stands in, so the
// family depends on the desktop settings.
QString fontFamily(const GdiObject* font) {
    if (font->lf.lfFaceName[0]) return QString::fromUtf8(font->lf.lfFaceName);
    if (font->fixedPitch) return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Character heights of the recording model: see platform/recorddc.h.
void modelMetrics(const GdiObject* font, int dpiY, TEXTMETRIC& tm) {
    int cell = 0, ch = 0;
    if (font->stockPoints > 0 || font->lf.lfHeight == 0 || font->lf.lfPointTenths > 0) {
        double pts = font->stockPoints > 0        ? font->stockPoints
                     : font->lf.lfPointTenths > 0 ? font->lf.lfPointTenths / 10.0
                                                  : 12;
        ch = static_cast<int>(std::lround(pts * dpiY / 72.0));
        cell = ch + ch / 4;
    } else if (font->lf.lfHeight < 0) {
        // A negative height is the character height without internal leading, a positive one the
        // whole cell. Both ways agree: -40 gives ch 40 and cell 50, and 50 gives cell 50 and ch
        // 40.
        ch = -font->lf.lfHeight;
        cell = ch + ch / 4;
    } else {
        cell = font->lf.lfHeight;
        ch = cell * 4 / 5;
    }
    tm.tmHeight = cell;
    tm.tmDescent = ch / 4;
    tm.tmAscent = cell - tm.tmDescent;
    tm.tmInternalLeading = cell - ch;
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = ch * 5 / 8;
    tm.tmMaxCharWidth = ch;
}

// Turns a logical font into a usable one for a resolution and kind of device, and keeps the result
// in the font object. A later call with the same dpi, print and model gets the same entry, so the
// device is not part of the key and only matters when the entry is first made. The linear search
// suits the few combinations a font meets.
RealizedFont* realize(GdiObject* font, int dpi, bool print, bool model, QPaintDevice* device) {
    for (auto& r : font->realized)
        if (r->dpi == dpi && r->print == print && r->model == model) return r.get();
    auto r = std::make_unique<RealizedFont>();
    r->dpi = dpi;
    r->print = print;
    r->model = model;
    const LOGFONT& lf = font->lf;
    // A weight of zero or less means "not specified" and becomes normal; the rest is held to 1 to
    // 1000, the range QFont accepts.
    int weight = lf.lfWeight > 0 ? std::clamp(lf.lfWeight, 1, 1000) : FW_NORMAL;
    TEXTMETRIC& tm = r->tm;
    if (model) {
        modelMetrics(font, dpi, tm);
    } else {
        QFont f(fontFamily(font));
        if (font->fixedPitch) f.setStyleHint(QFont::Monospace);
        f.setWeight(static_cast<QFont::Weight>(weight));
        f.setItalic(lf.lfItalic != 0);
        f.setUnderline(lf.lfUnderline != 0);
        f.setStrikeOut(lf.lfStrikeOut != 0);
        // Hinting fits glyphs to the pixel grid of a screen and changes their advances; on paper
        // the unhinted shapes keep the proportions of the design.
        if (print) f.setHintingPreference(QFont::PreferNoHinting);
        int px = 0;
        if (font->stockPoints > 0 || lf.lfHeight == 0) {
            double pts = font->stockPoints > 0 ? font->stockPoints : 12;
            px = static_cast<int>(std::lround(pts * dpi / 72.0));
        } else if (lf.lfHeight < 0) {
            px = -lf.lfHeight;
        } else {
            // A cell height: scale the em so that ascent and descent add up to it.
            QFont probe(f);
            // The probe is measured at 1000 pixels so that rounding hardly counts. If its ascent
            // and descent add up to 1250, a wanted cell height of 20 gives 20 * 1000 / 1250 = 16
            // pixels for the em.
            probe.setPixelSize(1000);
            QFontMetricsF fm(probe);
            double cell = fm.ascent() + fm.descent();
            px =
                cell > 0 ? static_cast<int>(std::lround(lf.lfHeight * 1000.0 / cell)) : lf.lfHeight;
        }
        // A size in tenths of a point. Qt makes a font in whole pixels, so on paper the font of
        // the nearest whole size is drawn scaled by the little that is left (TextOut), and its
        // metrics are scaled with it; elsewhere the nearest size is close enough.
        double exactPx = 0;
        if (lf.lfPointTenths > 0 && font->stockPoints <= 0) {
            // Tenths of a point override the lfHeight result above, but not a stock size. 720 is
            // 72 points to the inch times ten: 100 tenths at 600 dpi are 83.33 pixels, so px
            // becomes 83.
            exactPx = lf.lfPointTenths * dpi / 720.0;
            px = std::max(1, static_cast<int>(std::lround(exactPx)));
        }
        // The factor that turns the whole-pixel font into the exact size, 83.33 / 83 = 1.004 in
        // that case. Despite the name it can lie on either side of 1. It is exactly 1.0 off paper
        // and for whole sizes, and later code compares with 1.0 to take the unscaled path.
        const double shrink =
            print && exactPx > 0 && std::fabs(exactPx - px) > 1e-6 ? exactPx / px : 1.0;
        r->scale = shrink;
        f.setPixelSize(std::max(1, px));
        if (lf.lfWidth > 0) {
            // A requested width is met by stretching the font: with a natural average of 8 and
            // lfWidth 6 the stretch is 75 percent. The average is scaled first, because lfWidth is
            // in device units. This has to come before the metrics below are taken, or they would
            // describe the unstretched font.
            QFontMetrics natural(f, device);
            int ave = static_cast<int>(natural.averageCharWidth() * shrink);
            if (ave > 0) f.setStretch(std::clamp(lf.lfWidth * 100 / ave, 1, 4000));
        }
        r->font = f;
        r->metrics = device ? QFontMetrics(f, device) : QFontMetrics(f);
        r->metricsF = device ? QFontMetricsF(f, device) : QFontMetricsF(f);
        // Kept as a fraction beside the rounded tmAscent, so that text on paper can stand on its
        // exact baseline.
        r->ascent = r->metricsF.ascent() * shrink;
        // With a scale the metrics are computed from the fractional ones and rounded once after
        // scaling; rounding first and scaling afterwards would add up two errors.
        if (shrink != 1.0) {
            const QFontMetricsF& fm = r->metricsF;
            auto unit = [shrink](qreal v) { return static_cast<int>(std::lround(v * shrink)); };
            tm.tmAscent = unit(fm.ascent());
            tm.tmDescent = unit(fm.descent());
            tm.tmExternalLeading = std::max(0, unit(fm.leading()));
            tm.tmAveCharWidth = unit(fm.averageCharWidth());
            tm.tmMaxCharWidth = unit(fm.maxWidth());
        } else {
            const QFontMetrics& fm = r->metrics;
            tm.tmAscent = fm.ascent();
            tm.tmDescent = fm.descent();
            tm.tmExternalLeading = std::max(0, fm.leading());
            tm.tmAveCharWidth = fm.averageCharWidth();
            tm.tmMaxCharWidth = fm.maxWidth();
        }
        // The height is the sum of the two rounded parts and is not rounded on its own, so ascent
        // plus descent always matches it.
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max(0, tm.tmHeight - std::max(1, px));
    }
    tm.tmWeight = weight;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmFirstChar = 32;
    tm.tmLastChar = 255;
    tm.tmDefaultChar = '?';
    tm.tmBreakChar = ' ';
    tm.tmPitchAndFamily = font->fixedPitch ? FIXED_PITCH : VARIABLE_PITCH;
    tm.tmCharSet = lf.lfCharSet;
    tm.tmDigitizedAspectX = dpi;
    tm.tmDigitizedAspectY = dpi;
    font->realized.push_back(std::move(r));
    // The entry is held by a unique_ptr, so its address stays valid when the list grows. It lives
    // as long as the font object, which is why contexts may keep a plain pointer to it while the
    // font is selected.
    return font->realized.back().get();
}

// Width of s in device units. The recording model multiplies the number of UTF-16 units by the
// average width. Otherwise the text is looked up among the last few measured with this font, since
// shaping is the costly part and callers tend to measure a text and then draw it.
int textWidth(HDC dc, const RealizedFont& rf, const QString& s) {
    if (dc->target->modelMetrics()) return static_cast<int>(s.size()) * rf.tm.tmAveCharWidth;
    // Sizes are compared first because that is cheap. Empty text is never answered from a slot: a
    // slot not filled yet holds an empty string as well, with no measured width behind it.
    for (int k = 0; k < RealizedFont::widthSlots; ++k)
        if (rf.widthText[k].size() == s.size() && rf.widthText[k] == s && !s.isEmpty())
            return rf.widthValue[k];
    int w = rf.scale != 1.0
                ? static_cast<int>(std::lround(rf.metricsF.horizontalAdvance(s) * rf.scale))
                : rf.metrics.horizontalAdvance(s);
    // The slots form a ring, so the oldest measurement is the one overwritten.
    rf.widthText[rf.widthNext] = s;
    rf.widthValue[rf.widthNext] = w;
    rf.widthNext = (rf.widthNext + 1) % RealizedFont::widthSlots;
    return w;
}

// A negative count means the text ends at its zero byte. A count of zero or more is taken as
// given, so the caller vouches for that many bytes.
int byteCount(LPCSTR text, int count) {
    if (!text) return 0;
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

QPen qtPen(const GdiObject* pen) {
    if (!pen || pen->penStyle == PS_NULL) return QPen(Qt::NoPen);
    QPen p(gdiColor(pen->color));
    p.setWidth(std::max(1, pen->penWidth));
    // Widths 0 and 1 both mean the thinnest line. A cosmetic pen stays one pixel wide under any
    // transform of the painter, where a plain pen of width 1 would be scaled along with it.
    if (pen->penWidth <= 1) p.setCosmetic(true);
    switch (pen->penStyle) {
    case PS_DASH: p.setStyle(Qt::DashLine); break;
    case PS_DOT: p.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: p.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine); break;
    }
    return p;
}

QBrush qtBrush(const GdiObject* brush) {
    if (!brush || brush->nullBrush) return QBrush(Qt::NoBrush);
    return QBrush(gdiColor(brush->color));
}

// Hands out the painter for one drawing call and gives it back at the end of the scope.
class Paint {
  public:
    // scale: the painter scaled by it (texts in a font of a size between whole pixels); 1 for
    // all else.
    explicit Paint(HDC dc, double scale = 1) : dc_(dc), p_(dc->target->beginPaint()) {
        // Nothing to do when the painter already has this scale, which lets a run of texts in one
        // font go without touching the transform.
        if (!p_ || dc->appliedScale == scale) return;
        // The base is saved only when leaving the unscaled state. Going from one scale straight to
        // another therefore starts from the true base again, and the factors do not multiply up.
        // In the product below the scale acts on the coordinates first and the base transform
        // after it.
        if (dc->appliedScale == 1.0) dc->baseTransform = p_->worldTransform();
        p_->setWorldTransform(scale == 1.0
                                  ? dc->baseTransform
                                  : QTransform::fromScale(scale, scale) * dc->baseTransform);
        dc->appliedScale = scale;
    }
    // On a painter the context owns, the scale stays in place for the next call, and whoever needs
    // plain coordinates opens a Paint with scale 1 or calls gdiPlainTransform. endPaint is called
    // only when beginPaint gave a painter, so the two stay paired.
    ~Paint() {
        if (!p_) return;
        // A painter that is not the context's own is given back as it came.
        if (dc_->appliedScale != 1.0 && !dc_->target->ownsPainter()) {
            p_->setWorldTransform(dc_->baseTransform);
            dc_->appliedScale = 1;
        }
        dc_->target->endPaint();
    }
    QPainter* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    QPainter* get() const { return p_; }

  private:
    HDC dc_;
    QPainter* p_;
};

// Painting on a painter that someone else owns: a widget's paint event or an image.
class PainterTarget : public DcTarget {
  public:
    PainterTarget(QPainter* painter, QPaintDevice* device) : painter_(painter), device_(device) {}
    // Gives no painter once it has been ended or detach was called; drawing calls then do nothing,
    // while measuring goes on through device_. Neither pointer is owned, so the device has to
    // outlive the context.
    QPainter* beginPaint() override {
        return painter_ && painter_->isActive() ? painter_ : nullptr;
    }
    QPaintDevice* metricsDevice() override { return device_; }
    DeviceGeometry geometry() override {
        DeviceGeometry g;
        if (device_) {
            g.dpiX = device_->logicalDpiX();
            g.dpiY = device_->logicalDpiY();
            g.horzRes = g.physWidth = device_->width();
            g.vertRes = g.physHeight = device_->height();
            g.bitsPixel = device_->depth();
        }
        return g;
    }
    void detach() { painter_ = nullptr; }

  private:
    QPainter* painter_;
    QPaintDevice* device_;
};

// The screen, for measuring only (a context made for "DISPLAY", or to be compatible with).
class ScreenInfoTarget : public DcTarget {
  public:
    // No painter at all: drawing calls on such a context succeed without effect.
    QPainter* beginPaint() override { return nullptr; }
    DeviceGeometry geometry() override {
        DeviceGeometry g;
        // The cast fails for an application without a GUI, and there may be no screen; in both
        // cases the defaults of DeviceGeometry stand.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (QScreen* s = app->primaryScreen()) {
                g.dpiX = static_cast<int>(std::lround(s->logicalDotsPerInchX()));
                g.dpiY = static_cast<int>(std::lround(s->logicalDotsPerInchY()));
                g.horzRes = g.physWidth = s->geometry().width();
                g.vertRes = g.physHeight = s->geometry().height();
                g.bitsPixel = s->depth();
            }
        }
        return g;
    }
};

// A memory context: draws on the image of the bitmap selected into it.
class MemoryTarget : public DcTarget {
  public:
    explicit MemoryTarget(DeviceGeometry screen) : screen_(screen) {}
    // The painter is opened for a single call and closed in endPaint, so between calls the image
    // is free to be copied, deselected or freed. QPainter refuses to begin while it is active, so
    // a second Paint opened on the same context inside the first gets no painter.
    QPainter* beginPaint() override {
        if (!bitmap_ || bitmap_->stock || bitmap_->image.isNull()) return nullptr;
        if (!painter_.begin(&bitmap_->image)) return nullptr;
        return &painter_;
    }
    void endPaint() override { painter_.end(); }
    QPaintDevice* metricsDevice() override { return bitmap_ ? &bitmap_->image : nullptr; }
    DeviceGeometry geometry() override {
        // Resolution comes from the device the context was made for, size and depth from the
        // bitmap. Text drawn in memory thus gets the same font size as on that device.
        DeviceGeometry g = screen_;
        if (bitmap_) {
            g.horzRes = g.physWidth = bitmap_->image.width();
            g.vertRes = g.physHeight = bitmap_->image.height();
            g.bitsPixel = bitmap_->image.depth();
        }
        return g;
    }
    // Borrowed, not owned. SelectObject and DeleteDC call this whenever the selected bitmap
    // changes, because the old one may be freed right then.
    void bitmapSelected(GdiObject* bitmap) override { bitmap_ = bitmap; }

  private:
    DeviceGeometry screen_;
    GdiObject* bitmap_ = nullptr;
    QPainter painter_;
};

void applyState(HDC dc, QPainter* p) {
    p->setPen(qtPen(dc->pen));
    p->setBrush(qtBrush(dc->brush));
    p->setBackgroundMode(dc->bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(gdiColor(dc->bkColor));
}

// The image behind a context that can be read from (memory contexts, painters on images).
const QImage* sourceImage(HDC dc) {
    if (dc->bitmap) return &dc->bitmap->image;
    if (auto* t = dynamic_cast<PainterTarget*>(dc->target.get()))
        if (t->metricsDevice() && t->metricsDevice()->devType() == QInternal::Image)
            return static_cast<const QImage*>(t->metricsDevice());
    return nullptr;
}

} // namespace

QColor gdiColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The handle is looked up as a bare pointer value and not followed, so asking about a deleted
// context does not read freed memory. Null is never valid.
bool gdiValidDC(HDC dc) { return dc && liveDCs.count(dc); }
bool gdiValidObject(HGDIOBJ obj) { return obj && liveObjects.count(obj); }

HDC gdiCreateDC(std::unique_ptr<DcTarget> target) {
    auto* dc = new DeviceContext;
    // Asked before the move below, which leaves target empty.
    bool printer = target->isPrinter();
    dc->target = std::move(target);
    liveDCs.insert(dc);
    // A context always holds a pen, a brush and a font, so the drawing calls use them without a
    // null check. A printer starts with the 12-point device font, the others with the 9-point
    // system font.
    select(dc->pen, GetStockObject(BLACK_PEN));
    select(dc->brush, GetStockObject(WHITE_BRUSH));
    select(dc->font, GetStockObject(printer ? DEVICE_DEFAULT_FONT : SYSTEM_FONT));
    return dc;
}

// The realized form of the selected font, kept in the context until SelectObject changes the font.
// With a bitmap selected the question goes to realize each time, which normally finds its entry
// again by resolution and kind.
const RealizedFont& gdiRealizedFont(HDC dc) {
    // Memory contexts change their device with the bitmap; others keep it.
    if (dc->realizedFont && !dc->bitmap) return *dc->realizedFont;
    DeviceGeometry g = dc->target->geometry();
    dc->realizedFont = realize(dc->font, g.dpiY, dc->target->isPrinter(),
                               dc->target->modelMetrics(), dc->target->metricsDevice());
    return *dc->realizedFont;
}

void gdiPlainTransform(DeviceContext* dc) {
    // Opening a Paint with scale 1 puts the base transform back and closing it keeps it that way.
    // If the target has no painter at the moment, the scale stays as it was.
    if (dc->appliedScale != 1.0) Paint p(dc, 1);
}

// ---- seam for the window system ----

HDC gdiCreatePainterDC(QPainter* painter, QPaintDevice* device) {
    return gdiCreateDC(std::make_unique<PainterTarget>(painter, device));
}

void gdiReleasePainterDC(HDC dc) { DeleteDC(dc); }

HBITMAP gdiCreateBitmapFromImage(const QImage& image) {
    GdiObject* b = newObject(GdiKind::Bitmap);
    // Converted to the format that CreateCompatibleBitmap uses. The device pixel ratio of the
    // image survives the conversion, and GetObject and StretchBlt rely on it.
    b->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return b;
}

bool gdiBrushColor(HBRUSH brush, COLORREF& color) {
    // For an invalid handle, an object of another kind or a null brush the caller's color is left
    // untouched.
    if (!gdiValidObject(brush) || brush->kind != GdiKind::Brush || brush->nullBrush) return false;
    color = brush->color;
    return true;
}

// ---- objects ----

HGDIOBJ GetStockObject(int index) {
    // Made on first use and kept for the life of the program, so the same index gives the same
    // handle. An index in range that makeStock does not know gives null.
    static GdiObject* stock[SYSTEM_FIXED_FONT + 1] = {};
    if (index < 0 || index > SYSTEM_FIXED_FONT) return nullptr;
    if (!stock[index]) stock[index] = makeStock(index);
    return stock[index];
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GdiObject* b = newObject(GdiKind::Brush);
    b->color = color & 0xFFFFFF;
    return b;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // An unknown style falls back to a solid line, and a negative width becomes 0, which qtPen
    // draws as one pixel. Only the low 24 bits of the colour are kept, as everywhere colours are
    // stored here.
    if (style < PS_SOLID || style > PS_NULL) style = PS_SOLID;
    GdiObject* p = newObject(GdiKind::Pen);
    p->penStyle = style;
    p->penWidth = std::max(0, width);
    p->color = color & 0xFFFFFF;
    return p;
}

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return nullptr;
    GdiObject* f = newObject(GdiKind::Font);
    f->lf = *font;
    // The caller's name may fill the whole array without a terminator; fontFamily and GetTextFace
    // read it as a C string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    // Sizes that are zero, negative or beyond 16 bits signed are refused before any memory is
    // asked for. The context passed in has no influence: the bitmap always has 32 bits a pixel.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    (void)dc;
    GdiObject* b = newObject(GdiKind::Bitmap);
    b->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (b->image.isNull()) {
        destroyObject(b);
        return nullptr;
    }
    // A new QImage has undefined contents, so it is filled to give a known start.
    b->image.fill(Qt::black);
    return b;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    // An object whose delete is waiting cannot be selected again; it exists only for the contexts
    // that still hold it.
    if (!gdiValidDC(dc) || !gdiValidObject(obj) || obj->deletePending) return nullptr;
    switch (obj->kind) {
    case GdiKind::Pen: {
        GdiObject* old = dc->pen;
        select(dc->pen, obj);
        return old;
    }
    case GdiKind::Brush: {
        GdiObject* old = dc->brush;
        select(dc->brush, obj);
        return old;
    }
    case GdiKind::Font: {
        GdiObject* old = dc->font;
        select(dc->font, obj);
        // Both pointers lead into the old font, which select may just have freed. Left in place,
        // appliedFont could also match a new font that happens to land at the same address, and
        // the painter would keep the wrong one.
        dc->appliedFont = nullptr;
        dc->realizedFont = nullptr;
        return old;
    }
    case GdiKind::Bitmap: {
        // Only memory contexts take a bitmap; the others have a fixed surface and answer null.
        if (!dynamic_cast<MemoryTarget*>(dc->target.get())) return nullptr;
        GdiObject* old = dc->bitmap;
        select(dc->bitmap, obj);
        // The target keeps its own pointer to the bitmap, so it has to follow before anything
        // paints: the previous bitmap may already be freed.
        dc->target->bitmapSelected(obj);
        return old;
    }
    }
    return nullptr;
}

// Stock objects report success and stay. An object still selected somewhere is only marked, and
// unselect frees it when the last context lets go. Deleting it a second time in between fails.
BOOL DeleteObject(HGDIOBJ obj) {
    if (!gdiValidObject(obj) || obj->deletePending) return FALSE;
    if (obj->stock) return TRUE;
    if (obj->selectCount > 0) {
        obj->deletePending = true;
        return TRUE;
    }
    destroyObject(obj);
    return TRUE;
}

int GetObject(HGDIOBJ obj, int size, void* buffer) {
    if (!gdiValidObject(obj)) return 0;
    // Without a buffer the answer is the size needed. A smaller buffer gets the first part of the
    // structure, and the result is the number of bytes really copied.
    auto copyOut = [&](const void* src, int n) {
        if (!buffer) return n;
        n = std::min(n, size);
        if (n <= 0) return 0;
        std::memcpy(buffer, src, static_cast<size_t>(n));
        return n;
    };
    switch (obj->kind) {
    case GdiKind::Bitmap: {
        BITMAP bm{};
        bm.bmType = 0;
        // In units of the screen: a picture drawn for a scaled desktop has more pixels.
        bm.bmWidth = static_cast<int>(std::lround(obj->image.deviceIndependentSize().width()));
        // An image of 32 by 32 pixels with a device pixel ratio of 2 reports 16 by 16, which are
        // the units StretchBlt expects for its source. Bytes per line still describe the real
        // pixels.
        bm.bmHeight = static_cast<int>(std::lround(obj->image.deviceIndependentSize().height()));
        bm.bmWidthBytes = static_cast<int>(obj->image.bytesPerLine());
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<BYTE>(obj->image.depth());
        bm.bmBits = nullptr;
        return copyOut(&bm, sizeof bm);
    }
    case GdiKind::Font: return copyOut(&obj->lf, sizeof obj->lf);
    case GdiKind::Pen: {
        LOGPEN lp{static_cast<UINT>(obj->penStyle), {obj->penWidth, 0}, obj->color};
        return copyOut(&lp, sizeof lp);
    }
    case GdiKind::Brush: {
        LOGBRUSH lb{obj->nullBrush ? static_cast<UINT>(BS_NULL) : static_cast<UINT>(BS_SOLID),
                    obj->color, 0};
        return copyOut(&lb, sizeof lb);
    }
    }
    return 0;
}

// ---- device contexts ----

HDC CreateCompatibleDC(HDC dc) {
    // A null or dead context means the screen. The result starts with the shared one-pixel bitmap,
    // so it measures text at once but draws nothing until a bitmap is selected.
    DeviceGeometry g = gdiValidDC(dc) ? dc->target->geometry() : ScreenInfoTarget().geometry();
    HDC mem = gdiCreateDC(std::make_unique<MemoryTarget>(g));
    select(mem->bitmap, stockBitmap());
    mem->target->bitmapSelected(mem->bitmap);
    return mem;
}

HDC gdiCreateScreenInfoDC() { return gdiCreateDC(std::make_unique<ScreenInfoTarget>()); }

BOOL DeleteDC(HDC dc) {
    if (!gdiValidDC(dc)) return FALSE;
    // A document still open is abandoned while the context is complete, since the target may need
    // it. The target then forgets its bitmap before the unselects, each of which may free an
    // object whose delete was waiting.
    if (dc->target->docOpen()) dc->target->abortDoc();
    liveDCs.erase(dc);
    dc->target->bitmapSelected(nullptr);
    unselect(dc->pen);
    unselect(dc->brush);
    unselect(dc->font);
    unselect(dc->bitmap);
    delete dc;
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!gdiValidDC(dc)) return 0;
    DeviceGeometry g = dc->target->geometry();
    switch (index) {
    case DRIVERVERSION: return 0x0300;
    case TECHNOLOGY: return g.technology;
    // Pixels to millimetres in whole numbers, 25.4 mm to the inch written as 254 / 10. A width of
    // 4960 at 600 dpi gives 4960 * 254 / 6000 = 209, rounded down. An unknown resolution gives 0
    // instead of dividing by it.
    case HORZSIZE: return g.dpiX > 0 ? g.horzRes * 254 / (g.dpiX * 10) : 0;
    case VERTSIZE: return g.dpiY > 0 ? g.vertRes * 254 / (g.dpiY * 10) : 0;
    case HORZRES: return g.horzRes;
    case VERTRES: return g.vertRes;
    case BITSPIXEL: return g.bitsPixel;
    case PLANES: return 1;
    // The number of colours makes sense for small depths only: 8 bits give 256, and from 16 bits
    // on the answer is -1.
    case NUMCOLORS: return g.bitsPixel >= 16 ? -1 : (1 << g.bitsPixel);
    case RASTERCAPS: return RC_BITBLT;
    case LOGPIXELSX: return g.dpiX;
    case LOGPIXELSY: return g.dpiY;
    case PHYSICALWIDTH: return g.physWidth;
    case PHYSICALHEIGHT: return g.physHeight;
    case PHYSICALOFFSETX: return g.offsetX;
    case PHYSICALOFFSETY: return g.offsetY;
    default: return 0;
    }
}

// ---- attributes ----

int SetBkMode(HDC dc, int mode) {
    if (!gdiValidDC(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}
int GetBkMode(HDC dc) { return gdiValidDC(dc) ? dc->bkMode : 0; }

COLORREF SetBkColor(HDC dc, COLORREF color) {
    // Stored colours are cut to 24 bits, so this error value cannot be mistaken for a colour set
    // earlier.
    if (!gdiValidDC(dc)) return 0xFFFFFFFF;
    COLORREF old = dc->bkColor;
    dc->bkColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC dc) { return gdiValidDC(dc) ? dc->bkColor : 0xFFFFFFFF; }

COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!gdiValidDC(dc)) return 0xFFFFFFFF;
    COLORREF old = dc->textColor;
    dc->textColor = color & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC dc) { return gdiValidDC(dc) ? dc->textColor : 0xFFFFFFFF; }

// ---- drawing ----

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!gdiValidDC(dc)) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    Paint p(dc);
    // No painter is not an error: contexts for measuring accept drawing calls and ignore them.
    // Only a bad handle fails.
    if (!p) return TRUE;
    if (!dc->brush->nullBrush)
        p->fillRect(QRect(left, top, right - left, bottom - top), qtBrush(dc->brush));
    if (dc->pen->penStyle != PS_NULL && right - left > 0 && bottom - top > 0) {
        applyState(dc, p.get());
        // The inside is already filled above, so the outline is drawn without a brush. The offsets
        // allow for Qt centring the pen on the line and drawRect reaching one pixel past the given
        // size: from 0 to 10 with width 3, the lines run at 1 and 8 and cover pixels 0 to 9.
        p->setBrush(Qt::NoBrush);
        int w = std::max(1, dc->pen->penWidth);
        // Keep the outline inside the rectangle's right and bottom edges, as one-pixel frames are.
        p->drawRect(
            QRect(left + (w - 1) / 2, top + (w - 1) / 2, right - left - w, bottom - top - w));
    }
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!gdiValidDC(dc)) return FALSE;
    Paint p(dc);
    if (!p) return TRUE;
    applyState(dc, p.get());
    // One less in each direction because Qt's outline reaches a pixel beyond the rectangle; the
    // ellipse then ends before right and bottom.
    p->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!gdiValidDC(dc) || !rect || !gdiValidObject(brush) || brush->kind != GdiKind::Brush)
        return 0;
    Paint p(dc);
    if (p && !brush->nullBrush)
        p->fillRect(
            QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
            gdiColor(brush->color));
    // Reported even when there was no painter, so a target that only records still learns of the
    // fill. A null brush fills nothing and is not reported, yet the call counts as done.
    if (!brush->nullBrush) dc->target->rectFilled(rect->left, rect->top, rect->right, rect->bottom);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!gdiValidDC(dc) || !rect || !gdiValidObject(brush) || brush->kind != GdiKind::Brush)
        return 0;
    Paint p(dc);
    if (p && !brush->nullBrush) {
        QColor c = gdiColor(brush->color);
        int w = rect->right - rect->left, h = rect->bottom - rect->top;
        // Four strips one pixel thick, drawn inside the rectangle because right and bottom are
        // exclusive. The brush gives the colour; the context's pen plays no part.
        p->fillRect(QRect(rect->left, rect->top, w, 1), c);
        p->fillRect(QRect(rect->left, rect->bottom - 1, w, 1), c);
        p->fillRect(QRect(rect->left, rect->top, 1, h), c);
        p->fillRect(QRect(rect->right - 1, rect->top, 1, h), c);
    }
    return 1;
}

DWORD MoveTo(HDC dc, int x, int y) {
    if (!gdiValidDC(dc)) return 0;
    POINT old = dc->pos;
    dc->pos = {x, y};
    // The old position is packed into 16 bits for each coordinate, while dc->pos keeps the full
    // values.
    return MAKELONG(old.x, old.y);
}

BOOL LineTo(HDC dc, int x, int y) {
    if (!gdiValidDC(dc)) return FALSE;
    {
        Paint p(dc);
        if (p && dc->pen->penStyle != PS_NULL) {
            applyState(dc, p.get());
            p->drawLine(dc->pos.x, dc->pos.y, x, y);
        }
    }
    // The position moves even when nothing was drawn, so a chain of lines stays in step with a
    // null pen or without a painter.
    dc->pos = {x, y};
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    if (!gdiValidDC(dc)) return 0xFFFFFFFF;
    Paint p(dc);
    if (p) p->fillRect(QRect(x, y, 1, 1), gdiColor(color));
    return color & 0xFFFFFF;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
    if (!gdiValidDC(dest)) return FALSE;
    QRect target(x, y, width, height);
    // These three need no source, so src may be null here and is not checked until after them.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        Paint p(dest);
        if (p) {
            QColor c = rop == BLACKNESS   ? QColor(Qt::black)
                       : rop == WHITENESS ? QColor(Qt::white)
                                          : gdiColor(dest->brush->color);
            p->fillRect(target, c);
        }
        return TRUE;
    }
    if (!gdiValidDC(src)) return FALSE;
    const QImage* img = sourceImage(src);
    if (!img) return FALSE;
    // A copy, so that a context may copy from its own surface.
    qreal ratio = img->devicePixelRatio();
    // Source coordinates are in the units GetObject reports, so they are multiplied by the pixel
    // ratio: with a ratio of 2, 16 units from 10 are 32 pixels from 20. The copy is complete
    // before the Paint below opens a painter, possibly on the same image.
    QImage part =
        ratio == 1
            ? img->copy(srcX, srcY, srcWidth, srcHeight)
            : img->copy(
                  QRectF(srcX * ratio, srcY * ratio, srcWidth * ratio, srcHeight * ratio).toRect());
    if (rop == NOTSRCCOPY) part.invertPixels();
    Paint p(dest);
    if (!p) return TRUE;
    // The composition mode must not leak into later calls on a painter that stays open. Any other
    // operation code, the plain and the inverted copy included, is painted as an ordinary copy
    // that respects transparency.
    p->save();
    switch (rop) {
    case SRCPAINT: p->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case SRCAND: p->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCINVERT: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: p->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
    p->drawImage(target, part);
    p->restore();
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

// ---- text ----

namespace {

// The part of s at x that lies wholly inside the clip, and where it starts; false when nothing
// of it is (a line cut by the top or bottom edge is left out whole).
// A character's own advance in the font's device units, rounded up.
int charAdvance(const RealizedFont& rf, QChar ch) {
    return rf.scale != 1.0
               ? static_cast<int>(std::ceil(rf.metricsF.horizontalAdvance(ch) * rf.scale))
               : rf.metrics.horizontalAdvance(ch);
}

// A bound on the shaped width of s, without shaping it: for texts of Latin characters the sum
// of their own advances with a margin of one average character for kerning; -1 for others.
long widthBound(HDC dc, const RealizedFont& rf, const QString& s) {
    // The bound stops at U+0300, where the combining marks begin, because from there on single
    // advances say little about the shaped text. The same limit keeps u inside the table of
    // advances, where a negative entry means not measured yet. With advances adding up to 28 and
    // an average of 6 the bound is 34.
    if (dc->target->modelMetrics()) return -1;
    long sum = 0;
    for (QChar ch : s) {
        char16_t u = ch.unicode();
        if (u >= 0x300) return -1;
        int& a = rf.charAdvance[u];
        if (a < 0) a = charAdvance(rf, ch);
        sum += a;
    }
    return sum + std::max(1, rf.tm.tmAveCharWidth);
}

// True when s certainly fits in room without shaping it.
bool surelyFits(HDC dc, const RealizedFont& rf, const QString& s, int room) {
    long bound = widthBound(dc, rf, s);
    // Unknown (-1) counts as not fitting, which sends the caller on to the exact measurement.
    return bound >= 0 && bound <= room;
}

// Cuts s to the characters wholly inside the clip and moves x to the first of them; both stay
// untouched when it returns false. With a clip from 10 to 49, x = 4 and characters 8 wide, the
// starts are 4, 12, 20, 28, 36 and 44: the first begins too early, the last would end at 52, and
// the four from 12 on remain.
bool clipText(HDC dc, const RealizedFont& rf, int& x, int y, QString& s) {
    const QRect& c = dc->clip;
    if (c.isEmpty() || y < c.top() || y + rf.tm.tmHeight > c.bottom() + 1) return false;
    int right = c.right() + 1;
    // The cheap bound comes first, and only if it fails is the text shaped and measured. Most of
    // the cost of clipped text that fits is saved this way.
    if (x >= c.left() && (surelyFits(dc, rf, s, right - x) || x + textWidth(dc, rf, s) <= right))
        return true;
    int from = -1, to = -1, fromX = x;
    for (int i = 0, at = x; i < s.size();) {
        // A surrogate pair is one character and must not be split, or both halves would be drawn
        // as invalid text.
        int len = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        int w = textWidth(dc, rf, s.mid(i, len));
        if (at >= c.left() && at + w <= right) {
            if (from < 0) {
                from = i;
                fromX = at;
            }
            to = i + len;
        } else if (from >= 0) {
            break;
        }
        at += w;
        i += len;
    }
    if (from < 0) return false;
    s = s.mid(from, to - from);
    x = fromX;
    return true;
}

} // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!gdiValidDC(dc)) return RGN_ERROR;
    // QRect counts its last row and column as inside, while right and bottom here are exclusive:
    // 10 to 50 becomes 10 to 49.
    QRect r(QPoint(left, top), QPoint(right - 1, bottom - 1));
    dc->clip = dc->clipped ? dc->clip.intersected(r) : r;
    // Every empty result is stored as the same null rectangle. clipped stays true, so an empty
    // clip hides all text instead of meaning no clip. The rectangle is not set on the painter; the
    // text calls read it from the context.
    if (dc->clip.isEmpty()) dc->clip = QRect();
    dc->clipped = true;
    return dc->clip.isEmpty() ? NULLREGION : SIMPLEREGION;
}

int SelectClipRgn(HDC dc, HRGN region) {
    // Only a null region is accepted, and it removes the clip; the next IntersectClipRect then
    // starts from its own rectangle.
    if (!gdiValidDC(dc) || region) return RGN_ERROR;
    dc->clipped = false;
    dc->clip = QRect();
    return NULLREGION;
}

// Decodes the text, cuts it to the clip, draws what is left and reports to the target both what
// was asked for and what was drawn. The position is the top left corner of the cell, and the
// baseline is derived from the ascent.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    if (!gdiValidDC(dc) || !text) return FALSE;
    int n = byteCount(text, count);
    QString s = QString::fromUtf8(text, n);
    const RealizedFont& rf = gdiRealizedFont(dc);
    const int askedX = x;
    const QString asked = s;
    if (dc->clipped && !clipText(dc, rf, x, y, s)) {
        // The target hears of a text that was clipped away completely too, with an empty string as
        // the part drawn.
        dc->target->textDrawn(dc, askedX, y, asked, rf.tm, x, QString());
        return TRUE;
    }
    // A text that lies wholly inside the clip is drawn as it is: only a text that was cut at an
    // edge needs the painter's clip (a state saved and restored, and written into a PDF).
    const bool cut = dc->clipped && (x != askedX || s.size() != asked.size());
    {
        // Positions in the painter's units: device units over the font's scale.
        const double k = rf.scale;
        // All coordinates below are divided by k because the painter multiplies them by it again:
        // with k = 1.25, x = 100 is passed as 80 and lands at 100.
        Paint p(dc, k);
        if (p) {
            if (cut) {
                // The clip holds for this text only; the painter's own state comes back after.
                p->save();
                p->setClipRect(
                    k != 1.0 ? QRectF(QRectF(dc->clip).topLeft() / k, QRectF(dc->clip).size() / k)
                             : QRectF(dc->clip),
                    Qt::IntersectClip);
            }
            // On paper a white background is the paper itself: printers skip drawing it.
            bool paper = dc->target->isPrinter() && dc->bkColor == RGB(255, 255, 255);
            if (dc->bkMode == OPAQUE && !paper)
                p->fillRect(QRectF(x / k, y / k, textWidth(dc, rf, s) / k, rf.tm.tmHeight / k),
                            gdiColor(dc->bkColor));
            bool cache = dc->target->ownsPainter();
            // On a painter shared with others the font and colour are set for every text, since it
            // may have been changed in between.
            if (!cache || dc->appliedFont != &rf) {
                p->setFont(rf.font);
                dc->appliedFont = &rf;
            }
            if (!cache || dc->appliedTextColor != dc->textColor) {
                p->setPen(gdiColor(dc->textColor));
                dc->appliedTextColor = dc->textColor;
            }
            // On paper the baseline stands where the font puts it, not a rounded unit lower; a
            // font made larger for its size in tenths is drawn scaled down to it.
            if (k != 1.0) {
                p->drawText(QPointF(x / k, (y + rf.ascent) / k), s);
            } else if (dc->target->isPrinter() && rf.ascent > 0) {
                p->drawText(QPointF(x, y + rf.ascent), s);
            } else {
                p->drawText(x, y + rf.tm.tmAscent, s);
            }
            if (cut) {
                p->restore();
                // The restore brought back the font and pen from before the save, so what was
                // noted as applied no longer holds and the next text must set both again.
                dc->appliedFont = nullptr;
                dc->appliedTextColor = 0xFFFFFFFF;
            }
        }
    }
    dc->target->textDrawn(dc, askedX, y, asked, rf.tm, x, s);
    return TRUE;
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx) {
    // Options and a rectangle are not supported and fail outright, so the caller can tell that
    // nothing was drawn.
    if (!gdiValidDC(dc) || !text || options != 0 || rect) return FALSE;
    if (!dx) return TextOut(dc, x, y, text, static_cast<int>(count));
    QString s = QString::fromUtf8(text, static_cast<int>(count));
    const RealizedFont& rf = gdiRealizedFont(dc);
    // Where each character starts in s and on the line.
    std::vector<int> from, at;
    int minX = x, maxX = x; // what the characters cover (a dx may be negative: right to left)
    for (int i = 0, pos = x; i < s.size();) {
        int len = s.at(i).isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
        from.push_back(i);
        at.push_back(pos);
        minX = std::min(minX, pos);
        // A character's own advance, kept per font for the Latin ones.
        char16_t u = s.at(i).unicode();
        int w;
        if (len == 1 && u < 0x300 && !dc->target->modelMetrics()) {
            int& a = rf.charAdvance[u];
            if (a < 0) a = textWidth(dc, rf, s.mid(i, 1));
            w = a;
        } else {
            w = textWidth(dc, rf, s.mid(i, len));
        }
        maxX = std::max(maxX, pos + w);
        // dx has one entry per character, a surrogate pair counting as one, and the entry of the
        // last character is read as well. With x = 100 and dx 10, 12, 8 the characters stand at
        // 100, 110 and 122.
        pos += dx[from.size() - 1];
        i += len;
    }
    // An end mark, so that charAt can take the length of the last character like that of the
    // others.
    from.push_back(static_cast<int>(s.size()));
    auto charAt = [&](size_t k) { return s.mid(from[k], from[k + 1] - from[k]); };
    const size_t n = at.size();
    const QRect& c = dc->clip;
    bool inside = !dc->clipped || (!c.isEmpty() && minX >= c.left() && maxX <= c.right() + 1 &&
                                   y >= c.top() && y + rf.tm.tmHeight <= c.bottom() + 1);
    bool paper = dc->target->isPrinter() && dc->bkColor == RGB(255, 255, 255);
    // All characters can go out in a single glyph run only if nothing must be clipped and no
    // background painted behind each of them, and only on a painter the context owns. In every
    // other case they are drawn one by one.
    bool run = inside && dc->target->ownsPainter() && (dc->bkMode != OPAQUE || paper) &&
               !dc->target->modelMetrics();
    QVector<quint32> glyphs;
    if (run) {
        if (!rf.raw) rf.raw = std::make_unique<QRawFont>(QRawFont::fromFont(rf.font));
        glyphs = rf.raw->isValid() ? rf.raw->glyphIndexesForString(s) : QVector<quint32>();
        // One glyph for each character of the font's own: else Qt's fallback fonts draw it.
        run = glyphs.size() == static_cast<int>(n) &&
              std::none_of(glyphs.begin(), glyphs.end(), [](quint32 g) { return g == 0; });
    }
    if (!run) {
        // TextOut does the clipping, background and reporting for each character. No Paint may be
        // open here, as TextOut opens its own.
        for (size_t k = 0; k < n; ++k) {
            QByteArray bytes = charAt(k).toUtf8();
            TextOut(dc, at[k], y, bytes.constData(), static_cast<int>(bytes.size()));
        }
        return TRUE;
    }
    {
        // As TextOut draws: in the painter's units (device units over the font's scale), the
        // baseline where the font puts it on paper.
        const double k = rf.scale;
        Paint p(dc, k);
        if (p) {
            if (dc->appliedTextColor != dc->textColor) {
                p->setPen(gdiColor(dc->textColor));
                dc->appliedTextColor = dc->textColor;
            }
            QVector<QPointF> positions;
            positions.reserve(static_cast<int>(n));
            for (int a : at)
                positions.append(QPointF((a - x) / k, 0));
            // The run carries its own raw font, so the painter's font and the note in appliedFont
            // are left alone. The positions are relative to the origin given to drawGlyphRun.
            QGlyphRun glyphRun;
            glyphRun.setRawFont(*rf.raw);
            glyphRun.setGlyphIndexes(glyphs);
            glyphRun.setPositions(positions);
            double baseline = rf.ascent > 0 ? y + rf.ascent : y + rf.tm.tmAscent;
            p->drawGlyphRun(QPointF(x / k, baseline / k), glyphRun);
        }
    }
    // A recorder sees each character where it stands, as TextOut would have drawn it.
    if (dc->target->recordsTexts())
        for (size_t k = 0; k < n; ++k)
            dc->target->textDrawn(dc, at[k], y, charAt(k), rf.tm, at[k], charAt(k));
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    if (!gdiValidDC(dc) || !metrics) return FALSE;
    *metrics = gdiRealizedFont(dc).tm;
    return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
    if (!gdiValidDC(dc)) return 0;
    const RealizedFont& rf = gdiRealizedFont(dc);
    int n = byteCount(text, count);
    int w = n ? textWidth(dc, rf, QString::fromUtf8(text, n)) : 0;
    // Width in the low word, height in the high one. A width over 65535 is held at that value,
    // because cutting off its upper bits would make a very long text look short.
    return MAKELONG(std::min(w, 0xFFFF), rf.tm.tmHeight);
}

// A quick upper estimate of the width for callers that only need to know whether a text fits; -1
// means no bound is known and the text has to be measured. The margin of one average character is
// added for an empty text too.
int TextWidthBound(HDC dc, LPCSTR text, int count) {
    if (!gdiValidDC(dc) || !text) return -1;
    const RealizedFont& rf = gdiRealizedFont(dc);
    const int n = byteCount(text, count);
    // A text of ASCII characters is summed from its bytes, without making a string of it.
    if (!dc->target->modelMetrics()) {
        long sum = 0;
        int i = 0;
        for (; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // The first byte outside ASCII ends this short way. The partial sum is dropped, and
            // the whole text is decoded and handed to widthBound.
            if (c >= 0x80) break;
            int& a = rf.charAdvance[c];
            if (a < 0) a = charAdvance(rf, QChar(c));
            sum += a;
        }
        if (i == n)
            return static_cast<int>(std::min(sum + std::max(1, rf.tm.tmAveCharWidth), 0x7FFFFFFFL));
    }
    long bound = widthBound(dc, rf, QString::fromUtf8(text, n));
    return bound > 0x7FFFFFFF ? -1 : static_cast<int>(bound);
}

int GetTextFace(HDC dc, int size, LPSTR face) {
    if (!gdiValidDC(dc) || size <= 0 || !face) return 0;
    QByteArray name = dc->target->modelMetrics() && !dc->font->lf.lfFaceName[0]
                          ? QByteArray("Model")
                          : gdiRealizedFont(dc).font.family().toUtf8();
    // The name asked for is reported even when the system draws with a substitute; the family
    // found by Qt appears only for a font without a name.
    if (dc->font->lf.lfFaceName[0]) name = dc->font->lf.lfFaceName;
    // One byte is kept for the terminator: with size 6, "Courier" comes back as "Couri" and the
    // result is 5.
    int n = std::min(static_cast<int>(name.size()), size - 1);
    std::memcpy(face, name.constData(), static_cast<size_t>(n));
    face[n] = 0;
    return n;
}
