// Lengths on the sheet held exactly: whole units of 1/254,000,000 inch, in which every decimal
// inch of up to six places and every millimetre figure of up to four places is a whole
// number. Sums of such lengths are exact, so a position is rounded to the device only once.
#pragma once

#include <cstdint>

using Length = int64_t;

constexpr Length LENGTH_PER_INCH = 254000000;
constexpr Length LENGTH_PER_MM = 10000000;

// A decimal text counted in unit (LENGTH_PER_INCH or LENGTH_PER_MM), read as the C library's
// atof reads it: blanks skipped, a sign, digits with a point, anything after them ignored (an
// exponent is honoured). Places finer than a length are rounded; no number gives 0. *places,
// when given, is the count of digits after the point.
Length parseLength(const char* text, Length unit, int* places = nullptr);
// A length at dpi, rounded to the nearest device unit (halves away from zero).
long lengthToDevice(Length v, int dpi);
// A length in points (1/72 inch) and in inches.
double lengthToPoints(Length v);
double lengthToInches(Length v);
// The figure a layout text stands for: exact when the text is the figure as its places round
// it (the text holds the exact figure to its last place), else what the text says.
Length layoutFigure(const char* text, bool haveExact, Length exact);
