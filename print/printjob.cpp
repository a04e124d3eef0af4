// The print job over the cell table: positions from the layout's decimal inches, fitted fonts,
// serial numbers with their filler, pages from the address list, copies and the abort dialog.
#include "print/printjob.h"

#include "addresses/addrfile.h"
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

int16_t abortFlag = 0;
HWND printingDialog = nullptr;
int printWorkers = 1;
void (*sharedJobProgress)(long done, long pages) = nullptr;

namespace {

// The per-job values the drawing needs.
struct JobMetrics {
    HDC dc = nullptr;
    int dpiX = 0;
    int dpiY = 0;
    int16_t lineH = 0;
    int16_t aveW = 0;
    // How far each serial number moves on: read once for the job, not for every label.
    int16_t step = 1;
    // The line pitch and the average character width of the font as exact lengths, so that
    // every line is placed from the label's corner without adding up rounded units.
    Length pitch = 0;
    Length ave = 0;
    // What the printer can print, in device units from the paper's corner.
    RECT printable{};
    int16_t charH = 0; // the character height of the font in use
};

// The labels whose texts reach into the printer's unprintable margin, per side (left, top,
// right, bottom), said once after the job.
struct MarginReach {
    bool label[4][CELL_TABLE_SIZE] = {};
    bool any = false;
};
MarginReach marginReach;
int currentCell = 0;

// The figures of the current layout as exact lengths.
Length layoutWidth() {
    return layoutFigure(currentLayout.width, currentLayout.haveExact, currentLayout.exactWidth);
}
Length layoutHeight() {
    return layoutFigure(currentLayout.height, currentLayout.haveExact, currentLayout.exactHeight);
}
Length cellLeft(const LabelCell& cell) {
    const LabelLayout& l = currentLayout;
    return layoutFigure(l.leftMargin, l.haveExact, l.exactLeft) +
           cell.column * (layoutWidth() + layoutFigure(l.columnGap, l.haveExact, l.exactGap));
}
Length cellTop(const LabelCell& cell) {
    const LabelLayout& l = currentLayout;
    return layoutFigure(l.topMargin, l.haveExact, l.exactTop) +
           cell.row * (layoutHeight() + layoutFigure(l.rowGap, l.haveExact, l.exactRowGap));
}
int16_t deviceX(Length v, int dpi) { return to16(lengthToDevice(v, dpi)); }

// The widths of the lines of the cells, measured once per font and page: fitting the width
// measures the lines of a page, and drawing them uses the same figures. widthTurn moves on
// with every font and every page filled, which makes the widths kept before it stale.
struct LineWidths {
    unsigned turn = 0;
    int width[CELL_LINES];
};
LineWidths lineWidths[CELL_TABLE_SIZE];
unsigned widthTurn = 1;

// The labels of the job that had something left out: lines past ten, or a line wider than
// its label cut at a word. Said once after the job.
long labelsCut = 0;
std::vector<std::string> labelsCutNames; // the first five
const size_t cutNamesShown = 5;

// One text of a page and the label it is clipped to, kept so that later copies draw the same.
struct DrawnText {
    int16_t x, y;
    RECT clip;
    std::string text;
    std::vector<int> dx; // a run of characters placed one by one (ExtTextOut); else empty
};
// The label a text belongs to; every text of a label is clipped to it.
RECT currentClip{};

// One page of texts and the font they were drawn in, for the copies after the first.
struct PageRecord {
    bool hasFont = false;
    LOGFONT font{};
    std::vector<DrawnText> texts;
    std::vector<RECT> bars; // the bar codes' bars
};

// Where the copies of a job come from: uncollated, each page is repeated at once and only that
// page is held; collated, each page goes to a spool file and the file is read back page by
// page for every later copy. Either way no more than one page is in memory.
struct CopyStore {
    int copies = 1;
    bool collate = true;
    std::FILE* spool = nullptr;
    bool spoolFailed = false;
    long spooledPages = 0;
    PageRecord page;
};

// The copies' spool file in $TMPDIR (else /tmp), removed from its folder at once: it goes
// with the process however the process ends. Null when it cannot be made.
std::FILE* openCopySpool() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir && dir[0] == '/' ? dir : "/tmp") + "/mardex-copies-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::unlink(pattern.c_str());
    std::FILE* f = ::fdopen(fd, "w+b");
    if (!f) ::close(fd);
    return f;
}

bool writeAll(std::FILE* f, const void* data, size_t size) {
    return std::fwrite(data, 1, size, f) == size;
}
bool readAll(std::FILE* f, void* data, size_t size) { return std::fread(data, 1, size, f) == size; }

bool spoolPage(std::FILE* f, const PageRecord& p) {
    uint32_t count = static_cast<uint32_t>(p.texts.size());
    uint8_t hasFont = p.hasFont ? 1 : 0;
    bool ok = writeAll(f, &hasFont, 1) && writeAll(f, &p.font, sizeof p.font) &&
              writeAll(f, &count, sizeof count);
    for (const DrawnText& t : p.texts) {
        uint32_t len = static_cast<uint32_t>(t.text.size());
        uint32_t places = static_cast<uint32_t>(t.dx.size());
        ok = ok && writeAll(f, &t.x, sizeof t.x) && writeAll(f, &t.y, sizeof t.y) &&
             writeAll(f, &t.clip, sizeof t.clip) && writeAll(f, &len, sizeof len) &&
             writeAll(f, t.text.data(), len) && writeAll(f, &places, sizeof places) &&
             (places == 0 || writeAll(f, t.dx.data(), places * sizeof(int)));
    }
    uint32_t barCount = static_cast<uint32_t>(p.bars.size());
    ok = ok && writeAll(f, &barCount, sizeof barCount) &&
         (barCount == 0 || writeAll(f, p.bars.data(), barCount * sizeof(RECT)));
    return ok;
}

bool readSpooledPage(std::FILE* f, PageRecord& p) {
    p.texts.clear();
    uint8_t hasFont = 0;
    uint32_t count = 0;
    if (!readAll(f, &hasFont, 1) || !readAll(f, &p.font, sizeof p.font) ||
        !readAll(f, &count, sizeof count))
        return false;
    p.hasFont = hasFont != 0;
    for (uint32_t k = 0; k < count; ++k) {
        DrawnText t{};
        uint32_t len = 0;
        if (!readAll(f, &t.x, sizeof t.x) || !readAll(f, &t.y, sizeof t.y) ||
            !readAll(f, &t.clip, sizeof t.clip) || !readAll(f, &len, sizeof len) ||
            len > (1u << 20))
            return false;
        t.text.resize(len);
        if (len && !readAll(f, t.text.data(), len)) return false;
        uint32_t places = 0;
        if (!readAll(f, &places, sizeof places) || places > len) return false;
        t.dx.resize(places);
        if (places && !readAll(f, t.dx.data(), places * sizeof(int))) return false;
        p.texts.push_back(std::move(t));
    }
    uint32_t barCount = 0;
    if (!readAll(f, &barCount, sizeof barCount) || barCount > (1u << 20)) return false;
    p.bars.resize(barCount);
    return barCount == 0 || readAll(f, p.bars.data(), barCount * sizeof(RECT));
}

// Draws a kept page again on its own page of the document, in the font it had.
void replayPage(HDC dc, const PageRecord& page) {
    HFONT font = page.hasFont ? CreateFontIndirect(&page.font) : nullptr;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    StartPage(dc);
    for (const DrawnText& t : page.texts) {
        IntersectClipRect(dc, t.clip.left, t.clip.top, t.clip.right, t.clip.bottom);
        if (t.dx.empty())
            TextOut(dc, t.x, t.y, t.text.c_str(), static_cast<int>(t.text.size()));
        else
            ExtTextOut(dc, t.x, t.y, 0, nullptr, t.text.c_str(), static_cast<UINT>(t.text.size()),
                       t.dx.data());
        SelectClipRgn(dc, nullptr);
    }
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const RECT& r : page.bars)
        FillRect(dc, &r, black);
    EndPage(dc);
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
}

// Notes the label when the text, as far as its label shows it, reaches past the printable area.
void noteMarginReach(const JobMetrics& m, int x, int y, const char* text, int len) {
    const RECT& p = m.printable;
    if (p.right <= p.left || currentCell < 0 || currentCell >= CELL_TABLE_SIZE) return;
    int right = currentClip.right;
    if (right > p.right) {
        int extent = LOWORD(GetTextExtent(m.dc, text, len));
        right = std::min(right, x + extent);
    }
    int bottom = std::min<int>(currentClip.bottom, y + m.lineH);
    bool reach[4] = {x<p.left, y<p.top, right> p.right, bottom> p.bottom};
    for (int side = 0; side < 4; ++side)
        if (reach[side]) marginReach.label[side][currentCell] = marginReach.any = true;
}

// Draws a text inside the current label, keeping it for the copies after the first when page
// is given.
// The position is the one the layout gives; a calibrated printer is told it moved and scaled.
void drawText(const JobMetrics& m, PageRecord* page, int x, int y, const char* text, int len) {
    int cx = calibratedX(x, m.dpiX), cy = calibratedY(y, m.dpiY);
    TextOut(m.dc, cx, cy, text, len);
    noteMarginReach(m, cx, cy, text, len);
    if (page)
        page->texts.push_back({static_cast<int16_t>(cx), static_cast<int16_t>(cy), currentClip,
                               std::string(text, len)});
}

// Draws a serial number's filler: a copy of the character at each of the places x (in the
// order they are given, from the serial number leftwards) on the line y, as one text of the
// document.
void drawFiller(const JobMetrics& m, PageRecord* page, const std::vector<int>& x, int y) {
    if (x.empty()) return;
    std::string run;
    std::vector<int> dx;
    int cy = calibratedY(y, m.dpiY);
    for (size_t k = 0; k < x.size(); ++k) {
        run += serialFillChar;
        int next = k + 1 < x.size() ? calibratedX(x[k + 1], m.dpiX) : calibratedX(x[k], m.dpiX);
        dx.push_back(k + 1 < x.size() ? next - calibratedX(x[k], m.dpiX) : -m.aveW);
    }
    int cx = calibratedX(x.front(), m.dpiX);
    ExtTextOut(m.dc, cx, cy, 0, nullptr, run.c_str(), static_cast<UINT>(run.size()), dx.data());
    // The run reaches as far left as its last place; its right end is left of the number.
    int leftmost = calibratedX(x.back(), m.dpiX);
    noteMarginReach(m, leftmost, cy, serialFillChar.c_str(),
                    static_cast<int>(serialFillChar.length()));
    if (page)
        page->texts.push_back(
            {static_cast<int16_t>(cx), static_cast<int16_t>(cy), currentClip, run, dx});
}

// value + times x step, held to 32 bits instead of wrapping.
int32_t advanceSerial(int32_t value, int step, long times) {
    long long v = static_cast<long long>(value) + static_cast<long long>(step) * times;
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The em of a font in points x 10 (tenths), or 0 when the font does not say it.
int fontTenths(const LOGFONT& lf, int dpiY) {
    if (lf.lfPointTenths > 0) return lf.lfPointTenths;
    if (lf.lfHeight < 0 && dpiY > 0)
        return static_cast<int>(std::lround(-lf.lfHeight * 720.0 / dpiY));
    return 0;
}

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

// The room for a line: the label's width less one average character on either side.
int lineRoom(const JobMetrics& m) {
    return inchesToDevice(currentLayout.width, m.dpiX) - 2 * m.aveW;
}

// The width of line j of cell k in the font in use, measured once per font.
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

// Whether line j of cell k surely fits room, told from a bound of its width without measuring
// it (most lines of most labels): only the others are measured.
bool lineSurelyFits(const JobMetrics& m, int k, int j, int room) {
    const char* text = cellTable[k].lineText[j];
    if (!text) return true;
    int bound = TextWidthBound(m.dc, text, -1);
    return bound >= 0 && bound <= room;
}

// Makes the font smaller until the widest line of the filled cells fits its label, no
// smaller than 6 points; widths scale with the height of a scalable font, so the lines are
// measured once and the height follows from the widest.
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

// The bytes of text that fit in room: up to the last blank that fits, else (one long word)
// the whole characters that fit. Each try is one measurement; the tries halve what is left.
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

void noteCutLabel(const LabelCell& cell) {
    ++labelsCut;
    if (labelsCutNames.size() >= cutNamesShown) return;
    // A label is named by its first line, shortened to a name's length.
    const char* first = cell.lineText[0] ? cell.lineText[0] : "";
    size_t n = std::strlen(first);
    size_t keep = n > 40 ? utf8CutLength(first, 40) : n;
    labelsCutNames.emplace_back(first, keep);
    if (keep < n) labelsCutNames.back() += "...";
}

// Shrinks the printer font when maxLineCount lines (and the serial line) do not fit the label.
// Measured in points, so the size chosen is the same on every printer.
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

// The label's bar code below its lines (or, at the bottom, where the lines leave no room) or
// above them; returns where the address lines start.
int16_t drawCellBarCode(const JobMetrics& m, const LabelCell& cell, PageRecord* page,
                        long long serial, int x, int y, int bottom) {
    int lines = std::min<int>(cell.lineCount, CELL_LINES);
    double width = inchesToDevice(currentLayout.width, 1000) / 1000.0;
    std::string bars = labelBarCode(cell.lineText, lines, serial, width);
    int zone = barCodeZoneDevice(barCodeSettings.kind, m.dpiY);
    int serialLine = serialNumbering ? 1 : 0;
    int zoneTop = y + (serialLine + (barCodeSettings.above ? 0 : lines)) * m.lineH;
    if (zoneTop + zone > bottom) zoneTop = bottom - zone;
    if (!bars.empty()) {
        BarCodeGeometry g = barCodeGeometry(barCodeSettings.kind);
        // One unit more than the quiet zone: the label's own edge may lie up to a unit left of
        // its device origin.
        int bx = x + static_cast<int>(std::ceil(g.quietX * m.dpiX)) + 1;
        int by = zoneTop + static_cast<int>(std::lround(g.quietY * m.dpiY));
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        for (RECT r : barCodeRects(barCodeSettings.kind, bars, bx, by, m.dpiX, m.dpiY)) {
            r = {calibratedX(r.left, m.dpiX), calibratedY(r.top, m.dpiY),
                 calibratedX(r.right, m.dpiX), calibratedY(r.bottom, m.dpiY)};
            FillRect(m.dc, &r, black);
            if (page) page->bars.push_back(r);
        }
    }
    return to16(barCodeSettings.above ? zoneTop + zone - serialLine * m.lineH : y);
}

void drawCell(const JobMetrics& m, LabelCell& cell, PageRecord* page) {
    const Length left = cellLeft(cell), top = cellTop(cell);
    const Length rightEdge = left + layoutWidth();
    int16_t x = deviceX(left, m.dpiX);
    int16_t y = deviceX(top, m.dpiY);
    int16_t serialLine = serialNumbering ? 1 : 0;
    // Nothing of a label runs into its neighbours: its texts are clipped to its own rectangle.
    int right = deviceX(rightEdge, m.dpiX);
    int bottom = deviceX(top + layoutHeight(), m.dpiY);
    currentClip = {calibratedX(x, m.dpiX), calibratedY(y, m.dpiY), calibratedX(right, m.dpiX),
                   calibratedY(bottom, m.dpiY)};
    currentCell = static_cast<int>(&cell - cellTable);
    IntersectClipRect(m.dc, currentClip.left, currentClip.top, currentClip.right,
                      currentClip.bottom);
    const long long labelSerial = serialNext;
    if (serialNumbering && cell.lineText[0]) {
        char s[80];
        int len = std::snprintf(s, sizeof s, "%s%ld", serialPrefix.c_str(),
                                static_cast<long>(serialNext));
        len = std::min(len, static_cast<int>(sizeof s) - 1);
        int16_t width = to16(LOWORD(GetTextExtent(m.dc, s, len)));
        // The number ends one average character width inside the label's right edge.
        const Length xsLength =
            rightEdge - m.ave - static_cast<Length>(width) * LENGTH_PER_INCH / m.dpiX;
        int16_t xs = sub16(deviceX(rightEdge - m.ave, m.dpiX), width);
        drawText(m, page, xs, y, s, len);
        if (!serialFillChar.empty() && m.aveW > 0 && m.ave > 0) {
            const Length stop = left + m.ave;
            // The filler is one character (one UTF-8 sequence).
            // Every character stands where it would on its own; together they are one text.
            std::vector<int> places;
            for (int k = 1; k <= 32767; ++k) {
                Length fx = xsLength - k * m.ave;
                places.push_back(deviceX(fx, m.dpiX));
                if (deviceX(fx, m.dpiX) <= deviceX(stop, m.dpiX)) break;
            }
            drawFiller(m, page, places, y);
        }
        serialNext = advanceSerial(serialNext, m.step, 1);
    }
    int lines = std::min<int>(cell.lineCount, CELL_LINES);
    // The lines start at the label's top, or below a bar code above them.
    Length linesTop = top;
    if (barCodeSettings.kind != BARCODE_KIND_NONE)
        linesTop = static_cast<Length>(drawCellBarCode(m, cell, page, labelSerial, x, y, bottom)) *
                   LENGTH_PER_INCH / m.dpiY;
    int k = static_cast<int>(&cell - cellTable);
    int room = lineRoom(m);
    bool cut = cell.linesLeftOut > 0;
    int16_t lx = deviceX(left + m.ave, m.dpiX);
    for (int j = 0; j < lines; ++j) {
        if (!cell.lineText[j]) continue;
        int16_t ly = deviceX(linesTop + (j + serialLine) * m.pitch, m.dpiY);
        int len = static_cast<int>(std::strlen(cell.lineText[j]));
        // A line wider than its label ends at its last word that fits, not inside a letter
        // at the edge.
        if (k >= 0 && k < CELL_TABLE_SIZE && room > 0 && !lineSurelyFits(m, k, j, room) &&
            lineWidth(m, k, j) > room) {
            len = fittingLength(m, cell.lineText[j], len, room);
            cut = true;
        }
        drawText(m, page, lx, ly, cell.lineText[j], len);
    }
    if (cut) noteCutLabel(cell);
    SelectClipRgn(m.dc, nullptr);
}

// The pages of an address-file job this process draws: the others are filled and counted as
// they would be printed (their entries taken, their serial numbers used, the font fitted to
// them) but not drawn. A job shared among processes gives each one its range.
long drawFrom = 0;
long drawTo = LONG_MAX;

// A page that another process draws: its labels use their serial numbers and are emptied.
void skipPageCells(const JobMetrics& m) {
    int count = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    for (int i = 0; i < count; ++i) {
        LabelCell& cell = cellTable[i];
        if (cell.lineCount <= 0) continue;
        if (serialNumbering && cell.lineText[0]) serialNext = advanceSerial(serialNext, m.step, 1);
        cell.lineCount = 0;
    }
}

void printPageCells(const JobMetrics& m, PageRecord* page) {
    int count = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    int i = multiLabelMode ? 0 : singleCellIndex;
    if (i < 0) i = 0;
    for (; i < count; ++i) {
        LabelCell& cell = cellTable[i];
        if (cell.lineCount <= 0) continue;
        drawCell(m, cell, page);
        cell.lineCount = cell.linesLeftOut = 0;
        if (!multiLabelMode) break;
    }
}

void showError(HWND owner, const char* text) {
    MessageBox(owner, text, "ERROR", MB_OK | MB_ICONSTOP);
}

// A document call that failed: the fixed message in the window, and the system's reason
// (a full disk, a folder that does not exist) on standard error, where it can be acted on.
void showDocError(HWND owner, const char* text) {
    char reason[4096 + 256];
    // A command line's own message sink says the reason in its words.
    if (!GetMessageSink() && PrintLastError(reason, sizeof reason) > 0)
        std::fprintf(stderr, "mardex: %s: %s\n", text, reason);
    showError(owner, text);
}

// The serial numbers of one job. With saveSerial set, taking the numbers and storing the next
// start is one step under the profile folder's lock, so that jobs running at the same time get
// ranges of their own: the job claims as many numbers as it can print, and gives back what it
// did not use (all of them when nothing was delivered) unless a later job claimed after it.
struct SerialClaim {
    bool claimed = false;
    bool hadKey = false; // SerialNumberStart was in the profile before the claim
    int32_t start = 0;
    int32_t end = 0;
    std::string error; // why the numbers could not be claimed; empty when they were
};

// Whether labels numbers from start on (and the next number after them) stay within 32 bits.
bool serialsFit(int32_t start, int step, long labels) {
    long long next = static_cast<long long>(start) + static_cast<long long>(step) * labels;
    return next <= INT32_MAX && next >= INT32_MIN;
}

// A negative step counts down, towards the smallest number kept.
std::string serialsPassMessage() {
    if (serialStep() < 0)
        return "The serial numbers would pass " + std::to_string(INT32_MIN) +
               ": nothing was printed. Set a higher next number.";
    return "The serial numbers would pass " + std::to_string(INT32_MAX) +
           ": nothing was printed. Set a lower next number.";
}

SerialClaim claimSerials(long labels) {
    SerialClaim c;
    c.start = serialNext;
    if (!serialNumbering) return c;
    if (!saveSerial) {
        if (!serialsFit(serialNext, serialStep(), labels)) c.error = serialsPassMessage();
        return c;
    }
    int lock = AcquireProfileLock();
    if (lock < 0) {
        int error = errno ? errno : EIO;
        char why[1024];
        if (!ProfileFolderTrusted(why, sizeof why))
            c.error = std::string("The serial numbers could not be claimed: ") + why +
                      ". Nothing was printed.";
        else
            c.error = std::string("The serial numbers could not be claimed: the profile folder's "
                                  "lock mardex.ini.lock cannot be taken (") +
                      std::strerror(error) + "). Nothing was printed.";
        return c;
    }
    char probe[4];
    c.hadKey = GetPrivateProfileString(PROFILE_SECTION, "SerialNumberStart", "", probe,
                                       sizeof probe, PROFILE_FILE) > 0;
    if (serialNext == serialNextStored) serialNext = readSerialStart(serialNext);
    c.start = serialNext;
    if (!serialsFit(c.start, serialStep(), labels)) {
        c.error = serialsPassMessage();
    } else {
        c.end = advanceSerial(c.start, serialStep(), labels);
        if (writeSerialStart(c.end)) {
            serialNextStored = c.end;
            c.claimed = true;
        } else {
            char reason[4096 + 256];
            GetProfileWriteError(reason, sizeof reason);
            c.error = std::string("The serial numbers could not be claimed: ") + reason +
                      ". Nothing was printed.";
        }
    }
    ReleaseProfileLock(lock);
    return c;
}

// A delivered job keeps the numbers it printed; any other gives them all back.
void settleSerials(const SerialClaim& c, bool delivered) {
    if (!delivered) serialNext = c.start;
    if (!saveSerial || !c.error.empty()) return;
    int lock = AcquireProfileLock();
    // Without the lock nothing is written: a job that claimed after this one may be writing.
    if (lock < 0) return;
    int32_t stored = readSerialStart(serialNext);
    if (c.claimed) {
        if (stored == c.end && !delivered && !c.hadKey)
            WritePrivateProfileString(PROFILE_SECTION, "SerialNumberStart", nullptr, PROFILE_FILE);
        else if (stored == c.end)
            writeSerialStart(serialNext);
        // Otherwise a job that claimed after this one has stored a start past these numbers:
        // it stands, and the next job here continues from it.
        serialNextStored = serialNext;
    } else if (delivered && serialNext != serialNextStored) {
        // No number was printed; a number the user set is still stored after the job.
        writeSerialStart(serialNext);
        serialNextStored = serialNext;
    }
    ReleaseProfileLock(lock);
}

// The most labels the job can number: one per selected entry (every label of the sheet in
// Replicate mode), or one per filled cell on the sheet.
long labelsToNumber(long count) {
    int cells = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    if (addressFileOpen) return replicateMode ? count * cells : count;
    long filled = 0;
    for (int k = 0; k < cells; ++k)
        filled += cellTable[k].lineCount > 0 ? 1 : 0;
    return multiLabelMode ? filled : std::min<long>(filled, 1);
}

// Raises maxLineCount to the fullest label of the page just filled and fits the font again.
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

// Where the PDF printer writes in the window program: asked in a save dialog that starts in the
// folder used last (the documents folder the first time) with a name not taken there yet.
bool askPdfOutput = false;
FixedText<4096> lastPdfFolder;
// The job's paper is the one the Print dialog returned (it started on the sheet's own).
bool paperFromDialog = false;

// The Print dialog starts on the sheet's own paper, unless the user chose the paper.
void offerSheetPaper(PRINTDLG& pd) {
    if (currentLayout.paper.empty() || paperChosen) return;
    DEVMODE dm{};
    if (pd.hDevMode && GlobalSize(pd.hDevMode) >= sizeof(DEVMODE))
        if (auto* old = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode))) {
            dm = *old;
            GlobalUnlock(pd.hDevMode);
        }
    dm.dmSize = sizeof(DEVMODE);
    if (!PrintPaperFromName(currentLayout.paper.c_str(), &dm)) return;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
    auto* p = static_cast<DEVMODE*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return;
    }
    *p = dm;
    GlobalUnlock(block);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    pd.hDevMode = block;
}

} // namespace

bool askPdfFile(HWND owner, const char* baseName, const char* title, std::string& path) {
    // A folder that has gone since is not offered again.
    if (lastPdfFolder.empty() || !std::filesystem::is_directory(lastPdfFolder.c_str())) {
        char stored[4096];
        GetPrivateProfileString(PROFILE_SECTION, "LastPdfFolder", "", stored, sizeof stored,
                                PROFILE_FILE);
        if (stored[0] && std::filesystem::is_directory(stored))
            lastPdfFolder = stored;
        else {
            GetDocumentsFolder(stored, sizeof stored);
            lastPdfFolder = stored;
        }
    }
    std::string folder = lastPdfFolder.c_str();
    std::string base = baseName;
    std::string name = base + ".pdf";
    for (int k = 2; k < 10000 && std::filesystem::exists(folder + "/" + name); ++k)
        name = base + "-" + std::to_string(k) + ".pdf";
    char file[4096];
    std::snprintf(file, sizeof file, "%s", name.c_str());
    OPENFILENAME ofn{};
    ofn.lStructSize = 76;
    ofn.hwndOwner = owner;
    ofn.hInstance = appInstance;
    ofn.lpstrFilter = "PDF documents (*.pdf)\0*.pdf\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = "pdf";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetSaveFileName(&ofn)) return false;
    path = file;
    std::string dir = std::filesystem::path(path).parent_path().string();
    if (!dir.empty()) {
        lastPdfFolder = dir.c_str();
        WritePrivateProfileString(PROFILE_SECTION, "LastPdfFolder", dir.c_str(), PROFILE_FILE);
    }
    return true;
}

namespace {

bool choosePdfOutput(HWND owner, std::string& path) {
    return askPdfFile(owner, "PRNCDLG", "Save the Labels As", path);
}

// The mode a job was started in; a job that finds it changed under it cannot go on with the
// same labels.
struct JobMode {
    int16_t multi, replicate, fileOpen;
    bool operator==(const JobMode&) const = default;
};
JobMode currentMode() { return {multiLabelMode, replicateMode, addressFileOpen}; }

// After Cancel, the entries still selected are let go at once (one deselection and the
// counts), instead of page by page with nothing drawn. The serial numbers they would have
// taken are not used: a cancelled job gives back all of its numbers.
void dropRemainingEntries(HWND owner) {
    HWND list = GetDlgItem(owner, IDC_ADDRESS_LIST);
    LRESULT left = list ? SendMessage(list, LB_GETSELCOUNT, 0, 0) : 0;
    if (left <= 0) return;
    SendMessage(list, LB_SETSEL, FALSE, -1);
    addressesSelected =
        to16(static_cast<long>(addressesSelected) - static_cast<long>(left & 0xFFFF));
    addressesToPrint -= static_cast<long>(left);
    if (addressesToPrint < 0) addressesToPrint = 0;
}

// One print job: its printer, the procedure instances, the drawing values, the serial numbers
// it claimed, where the PDF printer writes, and the failed step's message.
struct PrintJob {
    HWND owner = nullptr;
    HDC dc = nullptr;
    FARPROC abortInstance = nullptr;
    FARPROC dialogInstance = nullptr;
    JobMetrics m;
    SerialClaim serials;
    std::string pdfPath;
    const char* error = nullptr; // shown in a message box owned by errorOwner
    HWND errorOwner = nullptr;
    bool documentError = false; // a document call failed: the system's reason is said too
};

bool failStep(PrintJob& job, HWND messageOwner, const char* text) {
    job.error = text;
    job.errorOwner = messageOwner;
    return false;
}

// The owner disabled, the printing dialog shown, the printer font made for this printer and
// fitted.
void openJob(PrintJob& job) {
    abortFlag = 0;
    job.abortInstance = MakeProcInstance(reinterpret_cast<FARPROC>(PRINTABORTPROC), appInstance);
    job.dialogInstance = MakeProcInstance(reinterpret_cast<FARPROC>(PRINTABORTDLG), appInstance);
    EnableWindow(job.owner, FALSE);
    // Without a display (the command line) nobody sees the printing dialog: it is not made,
    // and no page repaints it.
    printingDialog = PlatformIsHeadless()
                         ? nullptr
                         : CreateDialogParam(appInstance, DLG_PRINTDLG, job.owner,
                                             reinterpret_cast<DLGPROC_T>(job.dialogInstance), 0);
    job.m.dc = job.dc;
    job.m.step = serialStep();
    job.m.dpiX = GetDeviceCaps(job.dc, LOGPIXELSX);
    job.m.dpiY = GetDeviceCaps(job.dc, LOGPIXELSY);
    int offX = GetDeviceCaps(job.dc, PHYSICALOFFSETX),
        offY = GetDeviceCaps(job.dc, PHYSICALOFFSETY);
    job.m.printable = {offX, offY, offX + GetDeviceCaps(job.dc, HORZRES),
                       offY + GetDeviceCaps(job.dc, VERTRES)};
    marginReach = MarginReach();
    jobCalibration = readCalibration(printerNames.device.c_str());
    // The font kept from an earlier run is made for this printer; a font chosen on another
    // printer is made again for this one, from the size chosen.
    if (!printerFont) realizeChosenFont(job.dc);
    realizePrinterFont(job.dc);
    if (printerFont) SelectObject(job.dc, printerFont);
    readMetrics(job.m);
    if (intelligentFonting) fitPrinterFont(job.m);
    // The cells of the sheet are filled already; an address file's pages fit as they come.
    if (intelligentFonting && !(multiLabelMode == 1 && addressFileOpen)) fitToWidth(job.m);
}

// The number of entries to print: the selected addresses of the owner's list when a file is
// open, else the one sheet. Wider than 16 bits: a list of more than 32,767 selected entries
// must not wrap negative.
long entriesToPrint(HWND owner) {
    if (!addressFileOpen) return 1;
    HWND list = GetDlgItem(owner, IDC_ADDRESS_LIST);
    LRESULT selected = list ? SendMessage(list, LB_GETSELCOUNT, 0, 0) : 0;
    return selected > 0 ? static_cast<long>(selected) : 0;
}

bool beginDocument(PrintJob& job) {
    std::string title = documentTitle();
    DOCINFO info{10, title.c_str(), job.pdfPath.empty() ? nullptr : job.pdfPath.c_str()};
    if (SetAbortProc(job.dc, reinterpret_cast<ABORTPROC_T>(job.abortInstance)) < 0)
        return failStep(job, job.owner, "The SetAbortProc function failed.");
    if (StartDoc(job.dc, &info) < 0) {
        job.documentError = true;
        return failStep(job, job.owner, "STARTDOC escape problem");
    }
    return true;
}

// Every page of every copy: with an address file one page per fill of the cells, else the
// cells as they stand. Copies hold no more than one page in memory (see CopyStore). False,
// with the document abandoned, when the copies cannot be kept.
bool printPages(PrintJob& job, long count, int copies, bool collate) {
    CopyStore store;
    // A process that draws none of the pages keeps no copies of them.
    store.copies = drawFrom == LONG_MAX ? 1 : std::max(copies, 1);
    store.collate = collate;
    if (store.copies > 1 && collate) {
        store.spool = openCopySpool();
        store.spoolFailed = store.spool == nullptr;
    }
    PageRecord* keep = store.copies > 1 ? &store.page : nullptr;
    long pageNumber = 0, drawnPages = 0;
    const JobMode mode = currentMode();
    bool cutShort = false;
    while (count > 0) {
        if (!(currentMode() == mode)) {
            cutShort = true;
            break;
        }
        if (multiLabelMode == 1 && addressFileOpen) {
            if (abortFlag) {
                dropRemainingEntries(job.owner);
                count = 0;
                break;
            }
            int16_t n = fillAddressPage(job.owner);
            if (n <= 0) break;
            ++widthTurn; // new lines in the cells
            count -= n;
            ++pageNumber;
            char line[48];
            std::snprintf(line, sizeof line, "Now printing Page %ld of", pageNumber);
            if (printingDialog) SetDlgItemText(printingDialog, IDC_PRINT_PAGE, line);
            // Fitting follows the fullest label of the page about to print.
            if (intelligentFonting) fitToPage(job.m);
            if (pageNumber - 1 < drawFrom || pageNumber - 1 >= drawTo) {
                skipPageCells(job.m);
                // Past this process's range the job is done here; the rest is not its share.
                if (pageNumber >= drawTo) count = 0;
                continue;
            }
        } else {
            count = 0;
        }
        if (keep) {
            keep->texts.clear();
            keep->bars.clear();
            keep->hasFont = printerFont && GetObject(printerFont, sizeof keep->font, &keep->font);
        }
        StartPage(job.dc);
        printPageCells(job.m, keep);
        EndPage(job.dc);
        reportWorkerPages(++drawnPages);
        if (!keep || abortFlag) continue;
        if (!store.collate) {
            for (int copy = 2; copy <= store.copies && !abortFlag; ++copy)
                replayPage(job.dc, store.page);
        } else if (!store.spoolFailed) {
            store.spoolFailed = !spoolPage(store.spool, store.page);
            ++store.spooledPages;
        }
    }
    // Entries left that no page took: the document lacks pages, and a short document must
    // never go out as if it were whole.
    if ((count > 0 && !abortFlag) || cutShort) {
        if (store.spool) std::fclose(store.spool);
        AbortDoc(job.dc);
        return failStep(job, job.owner,
                        "The print job stopped before its last page: nothing was printed.");
    }
    if (keep && store.collate && !abortFlag) {
        // Every later copy reads the pages back from the spool file, one at a time.
        if (!store.spoolFailed && std::fflush(store.spool) != 0) store.spoolFailed = true;
        for (int copy = 2; copy <= store.copies && !abortFlag && !store.spoolFailed; ++copy) {
            std::rewind(store.spool);
            for (long k = 0; k < store.spooledPages && !abortFlag; ++k) {
                if (!readSpooledPage(store.spool, store.page)) {
                    store.spoolFailed = true;
                    break;
                }
                replayPage(job.dc, store.page);
            }
        }
    }
    if (store.spool) std::fclose(store.spool);
    if (store.spoolFailed && !abortFlag) {
        // Copies that cannot be made are not delivered as fewer copies.
        AbortDoc(job.dc);
        return failStep(job, job.owner,
                        "Cannot keep the pages for the copies: no room for a temporary file.");
    }
    return true;
}

// The pages of a job from an address file: one page per fill of the cells, the first one from
// the start label on.
long jobPages(long entries) {
    int cells = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    if (cells < 1 || entries < 1) return 0;
    long room = cells - std::clamp<int>(startLabelIndex, 0, cells - 1);
    return entries <= room ? 1 : 1 + (entries - room + cells - 1) / cells;
}

// Whether this job's pages go to several processes: a job of pages from an address file, long
// enough that each process has a share worth starting it for.
int sharedWorkers(long entries) {
    if (printWorkers < 2 || !addressFileOpen || multiLabelMode != 1 || replicateMode) return 1;
    const long pagesPerWorker = 20;
    long pages = jobPages(entries);
    return static_cast<int>(std::min<long>(printWorkers, pages / pagesPerWorker));
}

bool endDocument(PrintJob& job);

// What a worker counted of the labels it drew (those without a bar code, the places whose
// labels reach into the printer's margin, those with lines cut and the first of their names),
// for the job: one line each.
bool writeTally(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    // The labels that reach into the printer's margin: one mark for each place on the sheet.
    std::string reach;
    for (const auto& side : marginReach.label)
        for (bool b : side)
            reach += b ? '1' : '0';
    bool ok =
        std::fprintf(f, "%s\n%s\n%ld\n", barCodeTallyText().c_str(), reach.c_str(), labelsCut) > 0;
    for (const std::string& name : labelsCutNames)
        ok = ok && std::fprintf(f, "%s\n", name.c_str()) > 0;
    return std::fclose(f) == 0 && ok;
}

// Adds a worker's counts to the job's, its names after those of the workers before it.
bool readTally(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char line[1024] = {};
    bool ok = std::fgets(line, sizeof line, f) != nullptr;
    if (ok) addBarCodeTally(line);
    ok = ok && std::fgets(line, sizeof line, f) != nullptr;
    for (size_t i = 0; ok && i < 4 * CELL_TABLE_SIZE && line[i] >= '0'; ++i)
        if (line[i] == '1')
            marginReach.label[i / CELL_TABLE_SIZE][i % CELL_TABLE_SIZE] = marginReach.any = true;
    ok = ok && std::fgets(line, sizeof line, f) != nullptr;
    if (ok) labelsCut += std::atol(line);
    while (ok && std::fgets(line, sizeof line, f)) {
        std::string name(line);
        if (!name.empty() && name.back() == '\n') name.pop_back();
        if (labelsCutNames.size() < cutNamesShown) labelsCutNames.push_back(name);
    }
    std::fclose(f);
    return ok;
}

// The job's pages printed by workers processes, each a range into a part of its own, and the
// parts delivered as one document. Meanwhile this process fills every page without drawing it,
// so that the list, the counts and the serial numbers end as after a job printed here.
bool printShared(PrintJob& job, long count, int copies, bool collate, int workers) {
    long pages = jobPages(count);
    const std::string output = job.pdfPath;
    void (*pageFilled)(long, int) = addressPageFilled;
    addressPageFilled = nullptr;
    JobSplit split;
    bool started =
        startWorkers(split, pages, workers, [&](long first, long end, const std::string& part) {
            drawFrom = first;
            drawTo = end;
            job.pdfPath = part;
            return beginDocument(job) && printPages(job, count, copies, collate) &&
                   endDocument(job) && !abortFlag && writeTally(part + ".tally");
        });
    if (!started) {
        addressPageFilled = pageFilled;
        return beginDocument(job) && printPages(job, count, copies, collate) && endDocument(job);
    }
    drawFrom = drawTo = LONG_MAX;
    bool filled = printPages(job, count, copies, collate);
    drawFrom = 0;
    drawTo = LONG_MAX;
    addressPageFilled = pageFilled;
    bool printed = finishWorkers(
        split, [] { return abortFlag != 0; },
        [](long done, long all) {
            if (sharedJobProgress) sharedJobProgress(done, all);
        });
    bool ok = filled && printed && !abortFlag;
    // What the workers counted of their labels is the job's.
    for (const std::string& part : split.parts)
        if (ok && !readTally(part + ".tally"))
            ok = failStep(job, job.owner, "EndDoc function problem");
    if (ok) {
        std::vector<const char*> parts;
        for (const std::string& p : split.parts)
            parts.push_back(p.c_str());
        std::string title = documentTitle();
        DOCINFO info{10, title.c_str(), output.empty() ? nullptr : output.c_str()};
        if (PrintJoinedDocument(job.dc, &info, parts.data(), static_cast<int>(parts.size()), copies,
                                collate ? TRUE : FALSE) < 0) {
            job.documentError = true;
            ok = failStep(job, job.owner, "EndDoc function problem");
        }
    } else if (filled && !abortFlag) {
        ok = failStep(job, job.owner,
                      "A process printing part of the job stopped: nothing was printed.");
    }
    removeParts(split);
    return ok;
}

// A cancelled job is abandoned (no EndDoc): nothing of it is delivered.
bool endDocument(PrintJob& job) {
    if (!abortFlag && EndDoc(job.dc) < 0) {
        job.documentError = true;
        return failStep(job, nullptr, "EndDoc function problem");
    }
    return true;
}

// What every end of a job does; a normal end also empties the cells.
void closeJob(PrintJob& job, bool normal) {
    EnableWindow(job.owner, TRUE);
    if (printingDialog) DestroyWindow(printingDialog);
    printingDialog = nullptr;
    FreeProcInstance(job.abortInstance);
    FreeProcInstance(job.dialogInstance);
    DeleteDC(job.dc);
    jobCalibration = Calibration();
    if (!normal) return;
    int count = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    for (int k = 0; k < count; ++k) {
        releaseCellLines(cellTable[k]);
        cellTable[k].lineCount = 0;
    }
}

// "0.25 in": a device length in inches, to a hundredth, without trailing zeros.
std::string inchesText(int units, int dpi) {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", dpi > 0 ? static_cast<double>(units) / dpi : 0.0);
    std::string s = t;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s + " in";
}

// "label 4", "labels 1 to 3", "labels 1 to 3, 7 and 9": the labels of one side, by their
// numbers on the sheet.
std::string labelList(const bool* marked) {
    std::vector<std::string> runs;
    int count = 0;
    for (int k = 0; k < CELL_TABLE_SIZE; ++k) {
        if (!marked[k]) continue;
        int end = k;
        while (end + 1 < CELL_TABLE_SIZE && marked[end + 1])
            ++end;
        count += end - k + 1;
        runs.push_back(end == k ? std::to_string(k + 1)
                                : std::to_string(k + 1) + " to " + std::to_string(end + 1));
        k = end;
    }
    std::string text = count == 1 ? "label " : "labels ";
    for (size_t r = 0; r < runs.size(); ++r)
        text += (r == 0 ? "" : r + 1 == runs.size() ? " and " : ", ") + runs[r];
    return text;
}

// Once per job: which labels reach into the unprintable margin and how wide it is, each side
// in one line. Nothing moves: the labels stand where the sheet has them.
void sayMarginReach(HWND owner, const JobMetrics& m, int paperW, int paperH) {
    if (!marginReach.any) return;
    bool said = false;
    static const char* const sides[4] = {"left", "top", "right", "bottom"};
    const int widths[4] = {m.printable.left, m.printable.top, paperW - m.printable.right,
                           paperH - m.printable.bottom};
    std::string text;
    for (int side = 0; side < 4; ++side) {
        bool any = false;
        for (bool b : marginReach.label[side])
            any = any || b;
        // Past a margin of nothing is past the paper, which the sheet's own message says.
        if (!any || widths[side] <= 0) continue;
        std::string list = labelList(marginReach.label[side]);
        bool one = list.rfind("label ", 0) == 0;
        if (!text.empty()) text += "\n";
        text += list + (one ? " reaches" : " reach") + " the printer's unprintable margin of " +
                inchesText(widths[side], side % 2 ? m.dpiY : m.dpiX) + " at the " + sides[side];
    }
    said = !text.empty();
    if (said) MessageBox(owner, text.c_str(), "Mardex", MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

std::string sheetPastPaper(Length paperWidth, Length paperHeight) {
    const LabelLayout& l = currentLayout;
    if (l.rows <= 0 || l.columns <= 0 || paperWidth <= 0 || paperHeight <= 0) return "";
    LabelCell last;
    last.row = static_cast<int16_t>(l.rows - 1);
    last.column = static_cast<int16_t>(l.columns - 1);
    Length right = cellLeft(last) + layoutWidth(), bottom = cellTop(last) + layoutHeight();
    auto inches = [](Length v) {
        char t[32];
        std::snprintf(t, sizeof t, "%.2f in", lengthToInches(v));
        return std::string(t);
    };
    // A thousandth of an inch is what a maker's figures round to; less is no overhang.
    const Length slack = LENGTH_PER_INCH / 1000;
    std::string text;
    if (right > paperWidth + slack)
        text = "its last label ends " + inches(right - paperWidth) + " right of the paper's edge";
    if (bottom > paperHeight + slack)
        text += (text.empty() ? "its last label ends " : " and ") + inches(bottom - paperHeight) +
                " below the paper's bottom edge";
    return text;
}

std::string documentTitle() {
    std::string path = addressFileOpen ? addressFilePath.c_str() : "";
    if (path == "/dev/stdin") path.clear();
    std::string name = path.substr(path.rfind('/') + 1);
    return name.empty() ? "Mardex labels" : name;
}

int16_t inchesToDevice(const char* text, int dpi) {
    if (!text) text = "";
    if (std::strlen(text) == 1) return mul16(textToInt16(text), dpi);
    // The decimal text taken exactly, rounded to the device once.
    return to16(lengthToDevice(parseLength(text, LENGTH_PER_INCH), dpi));
}

int16_t cellOriginX(const LabelCell& cell, int dpiX) { return deviceX(cellLeft(cell), dpiX); }

int16_t cellOriginY(const LabelCell& cell, int dpiY) { return deviceX(cellTop(cell), dpiY); }

// The step the serial settings dialog showed and took; before that dialog has run, the step
// kept in the profile, read by the same rule as the dialog reads it.
int16_t serialStep() { return serialIncrement != 0 ? serialIncrement : storedSerialStep(); }

bool labelsToPrint(HWND owner) {
    if (addressFileOpen) return entriesToPrint(owner) > 0;
    int cells = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    for (int k = multiLabelMode ? 0 : std::max<int>(singleCellIndex, 0); k < cells; ++k)
        if (cellTable[k].lineCount > 0) return true;
    return false;
}

int16_t printLabels(HWND owner) {
    // Nothing chosen: said before any dialog, and no blank page comes out.
    if (!labelsToPrint(owner)) {
        MessageBox(owner, "No labels to print", "Print Error", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    PRINTDLG pd{};
    pd.lStructSize = 52;
    pd.hwndOwner = owner;
    pd.hDevMode = printerSetup.hDevMode;
    pd.hDevNames = printerSetup.hDevNames;
    pd.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_COLLATE | PD_HIDEPRINTTOFILE;
    pd.nCopies = 1;
    pd.hInstance = appInstance;
    offerSheetPaper(pd);
    BOOL ok = PrintDlg(&pd);
    printerSetup.hDevMode = pd.hDevMode;
    printerSetup.hDevNames = pd.hDevNames;
    if (!ok) return 0;
    // A file chosen in the Print dialog is where the PDF printer writes; only without one is
    // the user asked where to save.
    askPdfOutput = !(pd.Flags & PD_PRINTTOFILE);
    paperFromDialog = true;
    int16_t result = runPrintJob(owner, pd.nCopies, (pd.Flags & PD_COLLATE) != 0);
    askPdfOutput = false;
    paperFromDialog = false;
    return result;
}

// After a job: the labels that had something left out, once.
void tellCutLabels(HWND owner) {
    if (labelsCut == 0) return;
    std::string names;
    for (const std::string& name : labelsCutNames)
        names += (names.empty() ? "" : ", ") + name;
    char text[512];
    std::snprintf(text, sizeof text, "%ld %s lines cut: %s%s", labelsCut,
                  labelsCut == 1 ? "label had" : "labels had", names.c_str(),
                  labelsCut > static_cast<long>(cutNamesShown) ? ", ..." : "");
    MessageBox(owner, text, "Mardex", MB_OK | MB_ICONASTERISK);
}

int16_t runPrintJob(HWND owner, int copies, bool collate) {
    labelsCut = 0;
    labelsCutNames.clear();
    PrintJob job;
    job.owner = owner;
    // The sheet's own paper, unless the user chose one (or chose it in the Print dialog).
    job.dc = createPrinterDC(paperFromDialog ? nullptr : currentLayout.paper.c_str());
    if (!job.dc) {
        showError(owner, "Cannot create printer DC!");
        return 0;
    }
    // The window program asks where the PDF printer writes, so no earlier PDF is replaced
    // unasked; a cancelled question prints nothing.
    bool toPdf = strcasecmp(printerNames.driver.c_str(), PDF_PRINTER_DRIVER) == 0;
    if (askPdfOutput && toPdf && !choosePdfOutput(owner, job.pdfPath)) {
        DeleteDC(job.dc);
        return 0;
    }
    long count = entriesToPrint(owner);
    std::string barCodeProblem;
    if (!barCodeJobCheck(labelsToNumber(count), serialNumbering != 0, serialNext, serialStep(),
                         barCodeProblem)) {
        DeleteDC(job.dc);
        showError(owner, barCodeProblem.c_str());
        return 0;
    }
    openJob(job);
    const int paperW = GetDeviceCaps(job.dc, PHYSICALWIDTH),
              paperH = GetDeviceCaps(job.dc, PHYSICALHEIGHT);
    // A sheet larger than the paper is said before anything prints; it prints as far as the
    // paper goes.
    std::string past = sheetPastPaper(static_cast<Length>(paperW) * LENGTH_PER_INCH / job.m.dpiX,
                                      static_cast<Length>(paperH) * LENGTH_PER_INCH / job.m.dpiY);
    if (!past.empty()) {
        std::string text = "The sheet does not fit the paper: " + past + ".";
        MessageBox(owner, text.c_str(), "Mardex", MB_OK | MB_ICONEXCLAMATION);
    }
    int workers = sharedWorkers(count);
    // A job shared among processes starts its document in each of them.
    bool ok = workers > 1 || beginDocument(job);
    if (ok) {
        job.serials = claimSerials(labelsToNumber(count));
        if (!job.serials.error.empty()) {
            // Numbers that cannot be kept are never printed: the document is abandoned.
            if (workers < 2) AbortDoc(job.dc);
            ok = failStep(job, job.owner, job.serials.error.c_str());
        } else {
            ok = workers > 1 ? printShared(job, count, copies, collate, workers)
                             : printPages(job, count, copies, collate) && endDocument(job);
        }
        // Only a delivered job uses up serial numbers; a cancelled or failed one gives them back.
        settleSerials(job.serials, ok && !abortFlag);
    }
    if (ok && !abortFlag) sayMarginReach(owner, job.m, paperW, paperH);
    if (!ok && job.documentError)
        showDocError(job.errorOwner, job.error);
    else if (!ok)
        showError(job.errorOwner, job.error);
    closeJob(job, ok);
    if (ok && !abortFlag) tellCutLabels(owner);
    std::string missed = ok && !abortFlag ? barCodeJobSummary() : std::string();
    if (!missed.empty()) MessageBox(owner, missed.c_str(), "Postal Bar Code", MB_OK);
    return ok ? 1 : 0;
}

BOOL PRINTABORTPROC(HDC, int) {
    MSG msg;
    while (!abortFlag && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit asked for while printing is kept for the main loop.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (printingDialog && IsDialogMessage(printingDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return abortFlag ? FALSE : TRUE;
}

BOOL PRINTABORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SetFocus(dialog);
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_GRAYED);
        SetDlgItemText(dialog, IDC_PRINT_PAGE, "Now printing Page 1 of");
        FixedText<26> doc;
        FixedText<21> device, port;
        doc = "PRNCDLG";
        device = printerNames.device.c_str();
        port = printerNames.port.c_str();
        char line[128];
        std::snprintf(line, sizeof line, "'%s' on the", doc.c_str());
        SetDlgItemText(dialog, IDC_PRINT_DOCUMENT, line);
        std::snprintf(line, sizeof line, "%s on %s", device.c_str(), port.c_str());
        SetDlgItemText(dialog, IDC_PRINT_PRINTER, line);
        return TRUE;
    }
    case WM_COMMAND:
        // The page line's own notices (its text changes with every page) are no command.
        if (LOWORD(wParam) != IDC_PRINT_PAGE) abortFlag = 1;
        return TRUE;
    }
    return FALSE;
}
