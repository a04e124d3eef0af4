// The geometry of the label sheet: an 8 x 11 inch page scaled to the client area, in 16-bit
// integer arithmetic in the order of the formulas.
#include "sheet/sheet.h"

#include "common/int16.h"
#include "common/state.h"

#include <cmath>
#include <cstdlib>

int16_t screenMarginHundredths(const char* text) {
    if (!text || text[0] != '.') return 0;
    // Digits past the hundredths (".1875") only refine the printed place; the picture reads the
    // first two.
    int digits = 0;
    while (text[1 + digits] >= '0' && text[1 + digits] <= '9')
        ++digits;
    if (digits > 2) {
        char hundredths[3] = {text[1], text[2], 0};
        return textToInt16(hundredths);
    }
    return textToInt16(text + 1);
}

int16_t screenRowGapHundredths(const char* text) {
    if (!text || !*text) return 0;
    double inches = std::strtod(text, nullptr);
    if (!(inches > 0) || inches > 11) return 0;
    return to16(std::lround(inches * 100));
}

SheetGeometry computeSheetGeometry(int width, int height) {
    SheetGeometry g;
    int16_t W = to16(width), H = to16(height);
    int16_t t = screenMarginHundredths(currentLayout.topMargin);
    int16_t l = screenMarginHundredths(currentLayout.leftMargin);
    int16_t gp = screenMarginHundredths(currentLayout.columnGap);
    g.top = div16(mul16(div16(H, 11), t), 100);
    g.left = div16(mul16(div16(W, 8), l), 100);
    g.gap = div16(mul16(div16(W, 8), gp), 100);
    // Rows with a gap between them share what the gaps leave; without one this is the picture
    // as it always was.
    g.rowGap = div16(mul16(div16(H, 11), screenRowGapHundredths(currentLayout.rowGap)), 100);
    int16_t gaps = currentLayout.rows > 1 ? mul16(sub16(currentLayout.rows, 1), g.rowGap) : 0;

    int16_t cols = currentLayout.columns != 0 ? currentLayout.columns : int16_t(1);
    g.cellWidth = div16(
        add16(sub16(mul16(sub16(1, currentLayout.columns), g.gap), mul16(2, g.left)), W), cols);
    int16_t rowsDiv = add16(currentLayout.rows, multiLabelMode);
    if (rowsDiv == 0) rowsDiv = 1;
    g.cellHeight = div16(sub16(sub16(H, mul16(2, g.top)), gaps), rowsDiv);

    int16_t rows = currentLayout.rows;
    int16_t rest = sub16(sub16(sub16(H, mul16(rows, g.cellHeight)), mul16(2, g.top)), gaps);
    g.buttonHeight = div16(rest, rows <= 10 ? 3 : 2);
    g.buttonTop = add16(add16(add16(mul16(rows, g.cellHeight), mul16(2, g.top)), gaps),
                        div16(g.cellHeight, 3));
    g.buttonWidth = div16(W, 4);
    g.buttonSpacing = div16(g.buttonWidth, 4);
    return g;
}

POINT sheetCellOrigin(const SheetGeometry& g, int k) {
    const LabelCell& c = cellTable[k];
    POINT p;
    p.x = add16(g.left, mul16(c.column, add16(g.cellWidth, g.gap)));
    p.y = add16(g.top, mul16(c.row, add16(g.cellHeight, g.rowGap)));
    return p;
}
