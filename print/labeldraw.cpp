// The labels of a page drawn: each label clipped to its rectangle, its serial number with the
// filler, its bar code and its lines, cut where they do not fit.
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

MarginReach marginReach;

namespace {

int currentCell = 0;

} // namespace

long labelsCut = 0;

std::vector<std::string> labelsCutNames; // the first five

namespace {

// The label a text belongs to; every text of a label is clipped to it.
RECT currentClip{};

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
        page->texts.push_back({static_cast<int16_t>(cx),
                               static_cast<int16_t>(cy),
                               currentClip,
                               std::string(text, len),
                               {}});
}

// Draws a serial number's filler: a copy of the character at each of the places x (in the
// order they are given, from the serial number leftwards) on the line y, as one text of the
// document.
void drawFiller(const JobMetrics& m, PageRecord* page, const std::vector<int>& x, int y) {
    if (x.empty()) return;
    std::string run;
    std::vector<int> dx;
    int cy = calibratedY(y, m.dpiY);
    run.reserve(x.size() * serialFillChar.length());
    dx.reserve(x.size());
    int cx = calibratedX(x.front(), m.dpiX);
    int at = cx;
    for (size_t k = 0; k < x.size(); ++k) {
        run += serialFillChar;
        if (k + 1 < x.size()) {
            int next = calibratedX(x[k + 1], m.dpiX);
            dx.push_back(next - at);
            at = next;
        } else {
            dx.push_back(-m.aveW);
        }
    }
    ExtTextOut(m.dc, cx, cy, 0, nullptr, run.c_str(), static_cast<UINT>(run.size()), dx.data());
    // The run reaches as far left as its last place; its right end is left of the number.
    int leftmost = calibratedX(x.back(), m.dpiX);
    noteMarginReach(m, leftmost, cy, serialFillChar.c_str(),
                    static_cast<int>(serialFillChar.length()));
    if (page)
        page->texts.push_back(
            {static_cast<int16_t>(cx), static_cast<int16_t>(cy), currentClip, run, dx});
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

// The label's serial number at the top right, ending one average character width inside the
// label's right edge, with its filler down to the lines' left edge; serialNext moves on.
void drawSerialNumber(const JobMetrics& m, PageRecord* page, Length left, Length rightEdge,
                      int16_t y) {
    char s[80];
    int len =
        std::snprintf(s, sizeof s, "%s%ld", serialPrefix.c_str(), static_cast<long>(serialNext));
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
        const int stopX = deviceX(stop, m.dpiX);
        for (int k = 1; k <= 32767; ++k) {
            const int fx = deviceX(xsLength - k * m.ave, m.dpiX);
            places.push_back(fx);
            if (fx <= stopX) break;
        }
        drawFiller(m, page, places, y);
    }
    serialNext = advanceSerial(serialNext, m.step, 1);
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
    if (serialNumbering && cell.lineText[0]) drawSerialNumber(m, page, left, rightEdge, y);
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

} // namespace

long drawFrom = 0;

long drawTo = LONG_MAX;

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
