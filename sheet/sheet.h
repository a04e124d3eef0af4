// The label sheet: the on-screen picture of one sheet, with one cell window per label.
#pragma once

#include "platform/platform.h"
#include "resources/resource_ids.h"

#include <cstdint>

// Where the cells and buttons of a sheet stand, in 16-bit pixels of its client area.
struct SheetGeometry {
    int16_t top = 0;           // T
    int16_t left = 0;          // L
    int16_t gap = 0;           // G
    int16_t cellWidth = 0;     // cw
    int16_t cellHeight = 0;    // ch
    int16_t buttonTop = 0;     // by
    int16_t buttonWidth = 0;   // bw
    int16_t buttonHeight = 0;  // bh
    int16_t buttonSpacing = 0; // s
    int16_t rowGap = 0;        // between two rows of cells
};

// Hundredths of an inch of a margin text as the screen reads it: ".25" is 25, ".5" is 5,
// and a text that does not start with "." is 0.
int16_t screenMarginHundredths(const char* text);
// Hundredths of an inch of a row gap text, read as a decimal number (".5" is 50).
int16_t screenRowGapHundredths(const char* text);
// The lay-out of currentLayout on a client area of width x height in the current mode.
SheetGeometry computeSheetGeometry(int width, int height);
// The top left corner of cell k of the table on the sheet.
POINT sheetCellOrigin(const SheetGeometry& g, int k);

// The sheet's picture to scale: the paper (Letter, or larger where the labels reach further)
// fitted into the client area, every label with its true proportions; in Multiple mode a band
// of a tenth of the height stays free under the paper for the buttons.
struct ScaledSheet {
    double pixelsPerInch = 0;
    double paperWidth = 0, paperHeight = 0;           // inches
    double left = 0, top = 0, pitchX = 0, pitchY = 0; // inches
    double labelWidth = 0, labelHeight = 0;           // inches
    int paperLeft = 0;                                // pixels from the client area's left
    int cellWidth = 0, cellHeight = 0;                // pixels
    int buttonTop = 0, buttonWidth = 0, buttonHeight = 0, buttonSpacing = 0;
};
ScaledSheet computeScaledSheet(int width, int height);
// The paper's rectangle in the client area.
RECT scaledPaper(const ScaledSheet& s);
// The top left corner of cell k's window in that picture.
POINT scaledCellOrigin(const ScaledSheet& s, int k);

// The window word of a cell window that holds its mark: 0 empty, 1 marked.
#define CELL_MARK_WORD 0

// The line count of the last address formatted by a cell click.
extern int16_t lastLineCount;

// The cell window that had the keyboard focus last; the sheet gives it the focus back.
extern HWND lastFocusedCell;

// The number of cell-table entries the sheet walks: cellCount, never more than the table.
int16_t sheetCellsInUse();

// While a cell click has its editor or print open, the sheet's close waits for it: true when
// the close was put off.
bool deferSheetClose(HWND sheet);

// Opens the label sheet for the current mode flags, owned by owner (the main window).
HWND openLabelSheet(HWND owner);

LRESULT SHEETPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LABELWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
