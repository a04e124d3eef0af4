// Printer calibration: a printer that feeds the paper a little off is corrected by an offset
// and a scale of its own, kept in the profile's [Calibration] section under the printer's
// device name ("Office=.03,-.02,1,1.002"). Positions move; sizes and fonts do not.
#pragma once

#include "platform/platform.h"

#include <string>
#include <utility>
#include <vector>

struct Calibration {
    double dx = 0; // move right, decimal inches
    double dy = 0; // move down, decimal inches
    double sx = 1; // scale across
    double sy = 1; // scale down
};

// "dx,dy" or "dx,dy,sx,sy": decimal numbers in any locale-free form; scales must lie within
// 0.5 and 2, offsets within 2 inches, or the text is refused.
bool parseCalibration(const char* text, Calibration& c);
// The stored form, shortest decimals: ".03,-.02,1,1.002".
std::string formatCalibration(const Calibration& c);
// The calibration stored for a device name; the identity when none is stored or the stored
// text does not parse.
Calibration readCalibration(const char* device);
// Whether a device name can be a key of the profile: no control character, no "=", not "[" or
// ";" first, no blank at either end (a CUPS queue name holds none of these).
bool calibrationKeyName(const char* name);
// Stores (or, for the identity, removes) a device's calibration; the profile write's result
// (false for a name that cannot be a key).
BOOL writeCalibration(const char* device, const Calibration& c);
// Every stored calibration, as device name and stored text.
std::vector<std::pair<std::string, std::string>> storedCalibrations();

// The calibration of the job being printed (the identity outside a job), set by the job from
// the printer it opened.
extern Calibration jobCalibration;
// A position of the job, in device units from the paper's corner, as the calibrated printer
// must be told it.
int calibratedX(int x, int dpiX);
int calibratedY(int y, int dpiY);

// Where the calibration page's crosses stand, in inches from the paper's left and top edges:
// A one inch in from the top left corner, B at the last half inch that leaves an inch to the
// right and bottom edges; either moved inward by half inches until the cross lies inside what
// the printer can print.
struct CrossPlaces {
    double ax = 1, ay = 1, bx = 7.5, by = 10;
};
CrossPlaces crossPlaces(double paperW, double paperH, double offsetX, double offsetY,
                        double printableW, double printableH);
// The same for the printer of dc, from its paper and printable area.
CrossPlaces calibrationCrosses(HDC dc);

// The calibration that corrects a printer from where the two crosses of the calibration page
// landed, measured in inches from the paper's left and top edges, the crosses being printed at
// at. The correction moves and scales about the paper's corner. False when the measures cannot
// be right (crosses on top of each other, a scale outside 0.5 to 2).
bool calibrationFromCrosses(double firstX, double firstY, double secondX, double secondY,
                            const CrossPlaces& at, Calibration& c);

// Draws the calibration page on a started page of dc: the two crosses, rulers in 1/32 inch and
// in millimetres, and the instructions. device names the printer in the title.
void drawCalibrationPage(HDC dc, const char* device);
// Prints the calibration page on the printer in use (printerSetup, else the default);
// 1 when the page was delivered. Errors are shown to owner. With askFile, the PDF printer's
// output file is asked for first (a cancelled question prints nothing).
int printCalibrationPage(HWND owner, bool askFile = false);
