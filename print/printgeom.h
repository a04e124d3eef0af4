// Where a job puts things on the paper: the layout's figures as exact lengths from the paper's
// corner, rounded to the device once, and whether the sheet runs past the paper.
#pragma once

#include "common/lengths.h"
#include "common/state.h"

#include <cstdint>
#include <string>

// The figures of the current layout as exact lengths.
// The figures of the current layout as exact lengths.
Length layoutWidth();
Length layoutHeight();
Length cellLeft(const LabelCell& cell);
Length cellTop(const LabelCell& cell);
int16_t deviceX(Length v, int dpi);
// Where the last label of the current layout overhangs a paper of the given size ("its last
// label ends 0.11 in below the paper's bottom edge"); empty when the sheet fits.
std::string sheetPastPaper(Length paperWidth, Length paperHeight);
// A decimal-inch text as device units at dpi (16-bit, truncated toward zero).
int16_t inchesToDevice(const char* text, int dpi);
// The left and top edges of a cell on the printed page.
int16_t cellOriginX(const LabelCell& cell, int dpiX);
int16_t cellOriginY(const LabelCell& cell, int dpiY);
