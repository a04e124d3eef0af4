// The printer side of printing: which printer, its device context, and the printer font.
#pragma once

#include "platform/platform.h"
#include "common/safetext.h"

struct PrinterNames {
    FixedText<128> driver;
    FixedText<128> device;
    FixedText<128> port;
};

// The names of the printer last opened by createPrinterDC.
extern PrinterNames printerNames;
// The text colour last confirmed in the Font dialog; it only presets the next one.
extern COLORREF chosenColor;

// What printerFont was made for: the dots per inch down of the context it was sized on (0
// before any font), and the size chosen in the Font dialog in tenths of a point (0 for a
// fitted font). A job on another resolution realizes the font again for its own context.
extern int printerFontDpi;
extern int printerFontTenths;

// A device context on the printer of printerSetup, or on the default printer; null when there
// is none. The caller deletes it.
HDC createPrinterDC();
// The same on the paper called paper (a sheet's own) instead of the settings' paper, unless the
// user chose the paper (paperChosen); null or empty paper: the settings as they are.
HDC createPrinterDC(const char* paper);
// Set once the user chose the paper: Printer Setup confirmed, or the command line's --paper.
extern bool paperChosen;
// The Printer Setup dialog; 1 when the user confirmed.
int printerSetupDialog(HWND owner);
// The Font dialog on the printer's fonts; a confirmed choice becomes printerFont.
void chooseFonts(HWND owner);
// Makes printerFont the same size on dc as on the context it was made for: the Font dialog's
// size again with dc's resolution, a fitted font scaled to it. Nothing changes on the same
// resolution or without a font.
void realizePrinterFont(HDC dc);
// The printer font height for a size in tenths of a point, to the nearest device unit;
// negative, a character height in device units. The font itself is made at the size in tenths
// (LOGFONT lfPointTenths), so it prints at that size on any resolution.
int16_t printerFontHeight(int pointSizeTenths, int dpiY);

// The size of chosenFont in tenths of a point, as last confirmed in the Font dialog (in this
// run or, through the profile, an earlier one); 0 while no font was ever chosen.
extern int chosenFontTenths;
// Reads the font kept in the profile (FontFace, FontSize in points, FontWeight, FontItalic) into
// chosenFont and chosenFontTenths; keys missing or spoiled leave them as they are.
void loadChosenFont();
// Writes chosenFont and chosenFontTenths to the profile; false when a write failed.
bool saveChosenFont();
// Before the Font dialog on dc: chosenFont sized for dc from the size in points; with no font
// ever chosen, the printer's own font, the one labels print in.
void presetChosenFont(HDC dc);
// With no printerFont yet in this run, printerFont made for dc from the font kept in the profile.
void realizeChosenFont(HDC dc);
