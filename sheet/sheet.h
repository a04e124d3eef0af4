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

// The window word of a cell window that holds its mark: 0 empty, 1 marked.
#define CELL_MARK_WORD 0

// The line count of the last address formatted by a cell click.
extern int16_t lastLineCount;

// The number of cell-table entries the sheet walks: cellCount, never more than the table.
int16_t sheetCellsInUse();

// While a cell click has its editor or print open, the sheet's close waits for it: true when
// the close was put off.
bool deferSheetClose(HWND sheet);

// Opens the label sheet for the current mode flags, owned by owner (the main window).
HWND openLabelSheet(HWND owner);

LRESULT SHEETPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LABELWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
