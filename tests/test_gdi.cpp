// Drawing service: contexts on images, objects, the font height rules, text placement, bitmaps.
#include "platform/gdi.h"
#include "platform/gdi_qt.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// The bounding box of every pixel that is not white.
QRect inkBox(const QImage& img) {
    // The left and top start past the far edges and the right and bottom at -1, so the first inked
    // pixel replaces all four. An all-white image leaves r at -1.
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    // An image without ink gives a null QRect. The two-point constructor includes both corners:
    // (2, 3) and (11, 9) make a box 10 wide and 7 high.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// A white canvas with a painter and a drawing context on it. The context draws through the painter
// into the image, so a test draws on dc first and calls done() once before it looks at pixels.
struct ImageDC {
    QImage image;
    QPainter painter;
    HDC dc;
    ImageDC(int w, int h) : image(w, h, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter.begin(&image);
        dc = gdiCreatePainterDC(&painter, &image);
    }
    QImage done() {
        // The context goes before the painter ends, because it draws through that painter.
        gdiReleasePainterDC(dc);
        painter.end();
        return image;
    }
};

// Builds a zeroed LOGFONT with only height and weight set. The sign of the height picks the rule:
// negative for character height, positive for cell height, 0 for the default size.
LOGFONT font(int height, int weight = 0) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    return lf;
}

} // namespace

// The slots share no state, since each makes its own contexts and objects. QtTest runs
// fontHeightRules once for each row of fontHeightRules_data.
class TestGdi : public QObject {
    Q_OBJECT
  private slots:
    void rectangleDrawsFrameAndFill();
    void linesFromCurrentPosition();
    void fontHeightRules_data();
    void fontHeightRules();
    void textTopLeftAtPosition();
    void textExtentGrowsWithText();
    void opaqueAndTransparentBackground();
    void deleteOfSelectedObjectWaits();
    void badHandlesAreRefused();
    void memoryContextAndBitBlt();
    void deviceCapsOfImage();
};

void TestGdi::rectangleDrawsFrameAndFill() {
    ImageDC d(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(d.dc, red);
    // SelectObject returns the object it displaces, which shows that a new context starts with the
    // stock white brush.
    QCOMPARE(oldBrush, GetStockObject(WHITE_BRUSH));
    QVERIFY(Rectangle(d.dc, 2, 3, 12, 10));
    // The brush is taken out first, since deleting a selected object only takes full effect once
    // it is deselected.
    SelectObject(d.dc, oldBrush);
    DeleteObject(red);
    QImage img = d.done();
    // Black frame on the outermost pixels, up to but not including right and bottom.
    QCOMPARE(inkBox(img), QRect(QPoint(2, 3), QPoint(11, 9)));
    QCOMPARE(img.pixel(2, 3) & 0xFFFFFF, 0x000000u);
    QCOMPARE(img.pixel(11, 9) & 0xFFFFFF, 0x000000u);
    QCOMPARE(img.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
}

void TestGdi::linesFromCurrentPosition() {
    ImageDC d(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(d.dc, pen);
    // MoveTo returns the previous position with x in the low word and y in the high word; a new
    // context starts at (0, 0).
    QCOMPARE(MoveTo(d.dc, 3, 4), static_cast<DWORD>(MAKELONG(0, 0)));
    LineTo(d.dc, 15, 4);
    // LineTo moves the current position to its end point, which this second MoveTo reads back as
    // (15, 4).
    QCOMPARE(MoveTo(d.dc, 0, 0), static_cast<DWORD>(MAKELONG(15, 4)));
    SelectObject(d.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    QImage img = d.done();
    QRect box = inkBox(img);
    QCOMPARE(box.top(), 4);
    QCOMPARE(box.bottom(), 4);
    QCOMPARE(box.left(), 3);
    // Accepts a line that stops one pixel short of its end point, at x = 14, as well as one that
    // reaches 15.
    QVERIFY(box.right() >= 14);
    QCOMPARE(img.pixel(8, 4) & 0xFFFFFF, 0x0000FFu);
}

void TestGdi::fontHeightRules_data() {
    QTest::addColumn<int>("height");
    QTest::newRow("character height 24") << -24;
    QTest::newRow("character height 50") << -50;
    QTest::newRow("cell height 30") << 30;
    QTest::newRow("cell height 62") << 62;
    QTest::newRow("default 12 points") << 0;
}

void TestGdi::fontHeightRules() {
    QFETCH(int, height);
    ImageDC d(10, 10);
    // The cast lets the address of a temporary be taken. It lives until the end of this statement,
    // so the pointer is good for this call only.
    HFONT f = CreateFontIndirect(&(const LOGFONT&)font(height));
    QVERIFY(f);
    SelectObject(d.dc, f);
    TEXTMETRIC tm{};
    QVERIFY(GetTextMetrics(d.dc, &tm));
    int dpi = GetDeviceCaps(d.dc, LOGPIXELSY);
    QCOMPARE(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    QVERIFY(tm.tmAveCharWidth > 0);
    if (height < 0) {
        // Negative: the character height, cell height less internal leading.
        QCOMPARE(tm.tmHeight - tm.tmInternalLeading, -height);
        QVERIFY(tm.tmHeight > -height);
    } else if (height > 0) {
        // A cell height may miss the request by one pixel, so 62 accepts 61 to 63.
        QVERIFY2(std::abs(tm.tmHeight - height) <= 1, qPrintable(QString::number(tm.tmHeight)));
    } else {
        // Twelve points in pixels, where adding 36, half of 72, rounds to nearest: at 100 dpi,
        // 1236 / 72 gives 17.
        QCOMPARE(tm.tmHeight - tm.tmInternalLeading, (12 * dpi + 36) / 72);
    }
    d.done();
    DeleteObject(f);
}

void TestGdi::textTopLeftAtPosition() {
    ImageDC d(300, 100);
    HFONT f = CreateFontIndirect(&(const LOGFONT&)font(-40));
    SelectObject(d.dc, f);
    SetBkMode(d.dc, TRANSPARENT);
    TEXTMETRIC tm{};
    GetTextMetrics(d.dc, &tm);
    DWORD ext = GetTextExtent(d.dc, "HE", 2);
    QVERIFY(TextOut(d.dc, 50, 20, "HE", 2));
    QImage img = d.done();
    DeleteObject(f);
    QRect box = inkBox(img);
    // A capital's ink starts at the left edge and below the top by the internal leading.
    QVERIFY2(std::abs(box.left() - 50) <= 4, qPrintable(QString::number(box.left())));
    QVERIFY(box.top() >= 20 && box.top() <= 20 + tm.tmInternalLeading + 6);
    // H and E have no descenders, so their lowest ink lies at the baseline, one ascent below the
    // top of the cell.
    QVERIFY2(std::abs(box.bottom() - (20 + tm.tmAscent)) <= 1,
             qPrintable(QString::number(box.bottom())));
    QVERIFY(box.right() <= 50 + LOWORD(ext));
    QCOMPARE(static_cast<int>(HIWORD(ext)), tm.tmHeight);
}

void TestGdi::textExtentGrowsWithText() {
    ImageDC d(10, 10);
    HFONT f = CreateFontIndirect(&(const LOGFONT&)font(-30));
    SelectObject(d.dc, f);
    int one = LOWORD(GetTextExtent(d.dc, "W", 1));
    // A length of -1 measures up to the closing zero.
    int three = LOWORD(GetTextExtent(d.dc, "WWW", -1));
    QVERIFY(one > 0);
    // Leaves two pixels for rounding between one measured string and three times a single letter.
    QVERIFY(std::abs(three - 3 * one) <= 2);
    QCOMPARE(static_cast<int>(LOWORD(GetTextExtent(d.dc, "", 0))), 0);
    // Bold is wider than regular of the same height.
    HFONT bold = CreateFontIndirect(&(const LOGFONT&)font(-30, FW_BOLD));
    SelectObject(d.dc, bold);
    QVERIFY(LOWORD(GetTextExtent(d.dc, "WWW", 3)) >= three);
    d.done();
    DeleteObject(f);
    DeleteObject(bold);
}

void TestGdi::opaqueAndTransparentBackground() {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        ImageDC d(200, 60);
        SetBkColor(d.dc, RGB(0, 255, 0));
        // The context is new in each pass, so the mode returned is the initial one, OPAQUE,
        // whichever mode is being set.
        QCOMPARE(SetBkMode(d.dc, mode), OPAQUE);
        TextOut(d.dc, 10, 10, "i", 1);
        QImage img = d.done();
        bool green = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0x00FF00) green = true;
        QCOMPARE(green, mode == OPAQUE);
    }
}

void TestGdi::deleteOfSelectedObjectWaits() {
    ImageDC d(100, 40);
    HFONT f = CreateFontIndirect(&(const LOGFONT&)font(-20));
    SelectObject(d.dc, f);
    // Released while selected: still usable until taken out, then gone.
    QVERIFY(DeleteObject(f));
    QVERIFY(TextOut(d.dc, 0, 0, "x", 1));
    HFONT g = CreateFontIndirect(&(const LOGFONT&)font(-10));
    // Selecting g takes out f, and the handle still comes back although f was already released.
    // From here on f is refused.
    QCOMPARE(SelectObject(d.dc, g), f);
    QVERIFY(!DeleteObject(f)); // already released
    QVERIFY(!SelectObject(d.dc, f));
    d.done();
    QVERIFY(DeleteObject(g));
    // Stock objects survive any delete.
    QVERIFY(DeleteObject(GetStockObject(BLACK_PEN)));
    QVERIFY(GetStockObject(BLACK_PEN));
}

void TestGdi::badHandlesAreRefused() {
    QVERIFY(!TextOut(nullptr, 0, 0, "x", 1));
    QVERIFY(!DeleteDC(nullptr));
    QVERIFY(!SelectObject(nullptr, GetStockObject(BLACK_PEN)));
    QVERIFY(!GetStockObject(9999));
    QVERIFY(!CreateFontIndirect(nullptr));
    TEXTMETRIC tm;
    QVERIFY(!GetTextMetrics(nullptr, &tm));
    QCOMPARE(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

void TestGdi::memoryContextAndBitBlt() {
    QImage pic(8, 6, QImage::Format_RGB32);
    pic.fill(QColor(10, 20, 30));
    HBITMAP bmp = gdiCreateBitmapFromImage(pic);
    BITMAP bm{};
    // GetObject returns the number of bytes it filled in.
    QCOMPARE(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    QCOMPARE(bm.bmWidth, 8);
    QCOMPARE(bm.bmHeight, 6);
    ImageDC d(40, 40);
    HDC mem = CreateCompatibleDC(d.dc);
    QVERIFY(mem);
    HGDIOBJ old = SelectObject(mem, bmp);
    QVERIFY(old);
    QVERIFY(BitBlt(d.dc, 10, 12, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY));
    // The bitmap is taken out of the memory context before either is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    QImage img = d.done();
    // This constructor takes width and height, so the ink must cover x 10 to 17 and y 12 to 17,
    // exactly the copied picture.
    QCOMPARE(inkBox(img), QRect(10, 12, 8, 6));
    QCOMPARE(img.pixel(12, 14) & 0xFFFFFF, static_cast<uint>(QColor(10, 20, 30).rgb() & 0xFFFFFF));
    // Drawing into a bitmap through a memory context.
    HDC mem2 = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(mem2, 10, 10);
    SelectObject(mem2, canvas);
    RECT r{0, 0, 10, 10};
    FillRect(mem2, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(mem2, GetStockObject(BLACK_BRUSH));
    Rectangle(mem2, 2, 2, 6, 6);
    // A memory context reports the width of its selected bitmap.
    QCOMPARE(GetDeviceCaps(mem2, HORZRES), 10);
    DeleteDC(mem2);
    DeleteObject(canvas);
}

void TestGdi::deviceCapsOfImage() {
    QImage img(100, 50, QImage::Format_RGB32);
    // 11811 dots per metre times 0.0254 is 299.9994, so the expected 300 needs rounding; cutting
    // off the fraction would give 299.
    img.setDotsPerMeterX(11811); // 300 dpi
    img.setDotsPerMeterY(11811);
    QPainter p(&img);
    HDC dc = gdiCreatePainterDC(&p, &img);
    QCOMPARE(GetDeviceCaps(dc, LOGPIXELSX), 300);
    QCOMPARE(GetDeviceCaps(dc, LOGPIXELSY), 300);
    QCOMPARE(GetDeviceCaps(dc, HORZRES), 100);
    QCOMPARE(GetDeviceCaps(dc, VERTRES), 50);
    // Released while the painter still exists; p then ends before img, being declared after it.
    gdiReleasePainterDC(dc);
}

QTEST_MAIN(TestGdi)
#include "test_gdi.moc"
