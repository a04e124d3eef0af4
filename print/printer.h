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

// A device context on the printer of printerSetup, or on the default printer; null when there
// is none. The caller deletes it.
HDC createPrinterDC();
// The Printer Setup dialog; 1 when the user confirmed.
int printerSetupDialog(HWND owner);
// The Font dialog on the printer's fonts; a confirmed choice becomes printerFont.
void chooseFonts(HWND owner);
// The printer font height for a size in tenths of a point: the tenths dropped, then the
// 16-bit product with dpiY, then / 72; negative, a character height in device units.
int16_t printerFontHeight(int pointSizeTenths, int dpiY);
