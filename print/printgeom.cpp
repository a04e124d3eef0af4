/*
 * Turns the current layout into positions on the paper. Margins, label sizes and gaps are added up
 * as exact Length values, and only the finished sum is converted to device units, so rounding does
 * not build up across the sheet. The cell origins and the overhang check share cellLeft and
 * cellTop, and everything is read from currentLayout at the time of the call.
 */
#include "print/printgeom.h"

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

Length layoutWidth() {
    return layoutFigure(currentLayout.width, currentLayout.haveExact, currentLayout.exactWidth);
}

Length layoutHeight() {
    return layoutFigure(currentLayout.height, currentLayout.haveExact, currentLayout.exactHeight);
}

Length cellLeft(const LabelCell& cell) {
    const LabelLayout& l = currentLayout;
    // Columns count from 0 and the gap is the clear space between labels, so column 2 starts two
    // widths and two gaps after the left margin.
    return layoutFigure(l.leftMargin, l.haveExact, l.exactLeft) +
           cell.column * (layoutWidth() + layoutFigure(l.columnGap, l.haveExact, l.exactGap));
}

Length cellTop(const LabelCell& cell) {
    const LabelLayout& l = currentLayout;
    return layoutFigure(l.topMargin, l.haveExact, l.exactTop) +
           cell.row * (layoutHeight() + layoutFigure(l.rowGap, l.haveExact, l.exactRowGap));
}

// Converting the sum matters: at 150 dpi a pitch of 1.25 in is 187.5 units, so two pitches are
// exactly 375, while doubling a rounded pitch would give 374 or 376.
int16_t deviceX(Length v, int dpi) { return to16(lengthToDevice(v, dpi)); }

std::string sheetPastPaper(Length paperWidth, Length paperHeight) {
    const LabelLayout& l = currentLayout;
    if (l.rows <= 0 || l.columns <= 0 || paperWidth <= 0 || paperHeight <= 0) return "";
    // The cell in the last row and column reaches furthest right and down, so its two edges stand
    // for the whole sheet.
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
    // When both edges overhang, the second part is joined with "and" instead of repeating the
    // opening words.
    if (bottom > paperHeight + slack)
        text += (text.empty() ? "its last label ends " : " and ") + inches(bottom - paperHeight) +
                " below the paper's bottom edge";
    return text;
}

int16_t inchesToDevice(const char* text, int dpi) {
    if (!text) text = "";
    // A single character is read as a whole number of inches and multiplied directly: "4" at 300
    // dpi gives 1200.
    if (std::strlen(text) == 1) return mul16(textToInt16(text), dpi);
    // The decimal text taken exactly, rounded to the device once.
    return to16(lengthToDevice(parseLength(text, LENGTH_PER_INCH), dpi));
}

int16_t cellOriginX(const LabelCell& cell, int dpiX) { return deviceX(cellLeft(cell), dpiX); }

// deviceX serves both axes; the resolution passed in decides which one is meant.
int16_t cellOriginY(const LabelCell& cell, int dpiY) { return deviceX(cellTop(cell), dpiY); }
