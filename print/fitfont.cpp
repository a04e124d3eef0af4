// The printer font fitted to the labels: to their height in points, and to the widest line of a
// page.
#include "print/jobparts.h"

#include "platform/commdlg_file.h"
#include "platform/commdlg_print.h"
#include "platform/print.h"
#include "platform/profilelock.h"
#include "platform/window.h"
#include "print/calibration.h"
#include "print/jobsplit.h"
#include "print/postal.h"
#include "print/printer.h"
#include "common/int16.h"
#include "common/safetext.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The widths of the lines of the cells, measured once per font and page: fitting the width
// measures the lines of a page, and drawing them uses the same figures. widthTurn moves on
// with every font and every page filled, which makes the widths kept before it stale.
struct LineWidths {
    unsigned turn = 0;
    int width[CELL_LINES];
};

LineWidths lineWidths[CELL_TABLE_SIZE];

} // namespace

unsigned widthTurn = 1;

namespace {

// The em of a font in points x 10 (tenths), or 0 when the font does not say it.
int fontTenths(const LOGFONT& lf, int dpiY) {
    if (lf.lfPointTenths > 0) return lf.lfPointTenths;
    if (lf.lfHeight < 0 && dpiY > 0)
        return static_cast<int>(std::lround(-lf.lfHeight * 720.0 / dpiY));
    return 0;
}

} // namespace

void readMetrics(JobMetrics& m) {
    TEXTMETRIC tm{};
    GetTextMetrics(m.dc, &tm);
    m.lineH = add16(tm.tmHeight, tm.tmExternalLeading);
    m.aveW = to16(tm.tmAveCharWidth);
    m.charH = to16(tm.tmHeight - tm.tmInternalLeading);
    ++widthTurn;
    m.pitch = static_cast<Length>(m.lineH) * LENGTH_PER_INCH / std::max(1, m.dpiY);
    m.ave = static_cast<Length>(m.aveW) * LENGTH_PER_INCH / std::max(1, m.dpiX);
    // The same font ten inches high gives its proportions without the rounding to device
    // units, so the pitch and width do not depend on the printer's resolution.
    LOGFONT lf{};
    if (!printerFont || !GetObject(printerFont, sizeof lf, &lf)) return;
    int tenths = fontTenths(lf, m.dpiY);
    if (tenths <= 0) return;
    int em = m.dpiY * 10;
    lf.lfHeight = -em;
    lf.lfPointTenths = 0;
    HFONT big = CreateFontIndirect(&lf);
    if (!big) return;
    HGDIOBJ old = SelectObject(m.dc, big);
    TEXTMETRIC bt{};
    bool ok = GetTextMetrics(m.dc, &bt);
    SelectObject(m.dc, old);
    DeleteObject(big);
    if (!ok || bt.tmHeight <= 0) return;
    // units x (tenths / 720 inch) / em, rounded once.
    auto scaled = [&](int units) {
        __int128 n = static_cast<__int128>(units) * tenths * LENGTH_PER_INCH;
        __int128 d = static_cast<__int128>(720) * em;
        return static_cast<Length>((n + d / 2) / d);
    };
    m.pitch = scaled(bt.tmHeight + bt.tmExternalLeading);
    m.ave = scaled(bt.tmAveCharWidth);
}

int lineRoom(const JobMetrics& m) {
    return inchesToDevice(currentLayout.width, m.dpiX) - 2 * m.aveW;
}

int lineWidth(const JobMetrics& m, int k, int j) {
    LineWidths& w = lineWidths[k];
    if (w.turn != widthTurn) {
        for (int& x : w.width)
            x = -1;
        w.turn = widthTurn;
    }
    const char* text = cellTable[k].lineText[j];
    if (w.width[j] < 0)
        w.width[j] =
            text ? LOWORD(GetTextExtent(m.dc, text, static_cast<int>(std::strlen(text)))) : 0;
    return w.width[j];
}

bool lineSurelyFits(const JobMetrics& m, int k, int j, int room) {
    const char* text = cellTable[k].lineText[j];
    if (!text) return true;
    int bound = TextWidthBound(m.dc, text, -1);
    return bound >= 0 && bound <= room;
}

void fitToWidth(JobMetrics& m) {
    int cells = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    int room = lineRoom(m);
    int widest = 0;
    for (int k = 0; k < cells; ++k)
        for (int j = 0; j < std::min<int>(cellTable[k].lineCount, CELL_LINES); ++j)
            if (!lineSurelyFits(m, k, j, room)) widest = std::max(widest, lineWidth(m, k, j));
    int floorH = std::max(1, m.dpiY * 6 / 72);
    if (widest <= room || room <= 0 || m.charH <= floorH) return;
    // Rounded down, and one unit less, so the fitted lines are not wider than the room.
    int charH = std::max(floorH, static_cast<int>(static_cast<long>(m.charH) * room / widest) - 1);
    if (charH >= m.charH) return;
    // In tenths of a point, no larger than that height, like every font of a job.
    int tenths = std::max(1, static_cast<int>(static_cast<long>(charH) * 720 / m.dpiY));
    LOGFONT lf = chosenFont;
    lf.lfHeight = printerFontHeight(tenths, m.dpiY);
    lf.lfPointTenths = tenths;
    HFONT fitted = CreateFontIndirect(&lf);
    if (!fitted) return;
    if (printerFont) DeleteObject(printerFont);
    printerFont = fitted;
    printerFontDpi = m.dpiY;
    printerFontTenths = tenths;
    SelectObject(m.dc, fitted);
    readMetrics(m);
}

int fittingLength(const JobMetrics& m, const char* text, int len, int room) {
    auto fits = [&](int n) { return LOWORD(GetTextExtent(m.dc, text, n)) <= room; };
    std::vector<int> cuts; // the ends of the words
    for (int i = 1; i < len; ++i)
        if (text[i] == ' ' && text[i - 1] != ' ') cuts.push_back(i);
    int lo = -1, hi = static_cast<int>(cuts.size());
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (fits(cuts[static_cast<size_t>(mid)]))
            lo = mid;
        else
            hi = mid;
    }
    if (lo >= 0) return cuts[static_cast<size_t>(lo)];
    int a = 0, b = len; // a fits, b does not
    while (b - a > 1) {
        int mid = (a + b) / 2;
        while (mid > a && (static_cast<unsigned char>(text[mid]) & 0xC0) == 0x80)
            --mid;
        if (mid == a) break;
        if (fits(mid))
            a = mid;
        else
            b = mid;
    }
    return a;
}

void fitPrinterFont(JobMetrics& m) {
    if (maxLineCount == 0) maxLineCount = 6;
    int16_t serialLine = serialNumbering ? 1 : 0;
    int lines = std::max<int>(1, add16(maxLineCount, serialLine));
    // The slot of one line is what the bar code and its quiet zones leave of the label's
    // height, / lines.
    const Length zone = static_cast<Length>(barCodeZoneDevice(barCodeSettings.kind, m.dpiY)) *
                        LENGTH_PER_INCH / std::max(1, m.dpiY);
    const Length height = std::max<Length>(0, layoutHeight() - zone);
    if (height >= m.pitch * lines) return;
    // Three fifths of the slot is the character height, in tenths of a point.
    long tenths = static_cast<long>(static_cast<__int128>(height) * 720 * 3 /
                                    (static_cast<__int128>(LENGTH_PER_INCH) * 5 * lines));
    // A zero height would ask for the default size, larger than what did not fit.
    if (tenths < 1) tenths = 1;
    LOGFONT lf = chosenFont;
    lf.lfHeight = printerFontHeight(static_cast<int>(tenths), m.dpiY);
    lf.lfPointTenths = static_cast<int>(tenths);
    HFONT fitted = CreateFontIndirect(&lf);
    if (printerFont) DeleteObject(printerFont);
    printerFont = fitted;
    printerFontDpi = m.dpiY;
    printerFontTenths = fitted ? static_cast<int>(tenths) : 0;
    if (fitted) {
        SelectObject(m.dc, fitted);
        readMetrics(m);
    }
}

void fitToPage(JobMetrics& m) {
    int cells = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    int16_t fullest = 0;
    for (int k = 0; k < cells; ++k)
        fullest = std::max(fullest, std::min<int16_t>(cellTable[k].lineCount, CELL_LINES));
    if (fullest > maxLineCount) {
        maxLineCount = fullest;
        fitPrinterFont(m);
    }
    fitToWidth(m);
}
