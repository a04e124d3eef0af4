// The sheet's picture to scale: the paper and its labels drawn with their true proportions,
// as large as the client area allows, with room for the buttons below in Multiple mode.
#include "sheet/sheet.h"

#include "print/printjob.h"
#include "common/state.h"

#include <algorithm>
#include <cmath>

namespace {

// A decimal-inch text of the layout, read as the printer reads it (to a thousandth of an inch).
double inches(const char* text) {
    return std::max(0, static_cast<int>(inchesToDevice(text, 1000))) / 1000.0;
}

int px(double v) { return static_cast<int>(std::lround(v)); }

} // namespace

ScaledSheet computeScaledSheet(int width, int height) {
    ScaledSheet s;
    int cols = std::max<int>(currentLayout.columns, 1), rows = std::max<int>(currentLayout.rows, 1);
    s.labelWidth = inches(currentLayout.width);
    s.labelHeight = inches(currentLayout.height);
    s.left = inches(currentLayout.leftMargin);
    s.top = inches(currentLayout.topMargin);
    s.pitchX = s.labelWidth + inches(currentLayout.columnGap);
    s.pitchY = s.labelHeight + inches(currentLayout.rowGap);
    // Letter paper, or larger where the labels reach further (an A4 sheet is taller).
    s.paperWidth = std::max(8.5, 2 * s.left + (cols - 1) * s.pitchX + s.labelWidth);
    s.paperHeight = std::max(11.0, 2 * s.top + (rows - 1) * s.pitchY + s.labelHeight);
    bool buttons = multiLabelMode == 1 && replicateMode == 0;
    int band = buttons ? std::max(height / 10, 1) : 0;
    s.pixelsPerInch =
        std::max(0.0, std::min(width / s.paperWidth, (height - band) / s.paperHeight));
    s.cellWidth = std::max(px(s.labelWidth * s.pixelsPerInch), 1);
    s.cellHeight = std::max(px(s.labelHeight * s.pixelsPerInch), 1);
    int paperBottom = px(s.paperHeight * s.pixelsPerInch);
    // The paper stands in the middle across.
    s.paperLeft = std::max(0, (width - px(s.paperWidth * s.pixelsPerInch)) / 2);
    s.buttonWidth = width / 4;
    s.buttonSpacing = s.buttonWidth / 4;
    s.buttonHeight = std::max(band * 2 / 3, 1);
    s.buttonTop = paperBottom + band / 6;
    return s;
}

RECT scaledPaper(const ScaledSheet& s) {
    return RECT{s.paperLeft, 0, s.paperLeft + px(s.paperWidth * s.pixelsPerInch),
                px(s.paperHeight * s.pixelsPerInch)};
}

POINT scaledCellOrigin(const ScaledSheet& s, int k) {
    const LabelCell& c = cellTable[k];
    // Each origin is rounded once from the true position, so no row drifts from the sheet.
    return POINT{s.paperLeft + px((s.left + c.column * s.pitchX) * s.pixelsPerInch),
                 px((s.top + c.row * s.pitchY) * s.pixelsPerInch)};
}
