// Printer choice and fonts: the printer device context, Printer Setup and the Font dialog.
#include "print/printer.h"

#include "platform/commdlg_print.h"
#include "platform/print.h"
#include "platform/window.h"
#include "common/int16.h"
#include "common/dialogs.h"
#include "resources/resource_ids.h"
#include "common/state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Opens device contexts on the chosen or default printer and keeps printerFont sized for the
// context it is used on. createPrinterDC reads the settings and names blocks in printerSetup,
// which printerSetupDialog refreshes, and leaves the names it found in printerNames. chooseFonts
// opens such a context, runs the Font dialog on it and records the font's resolution and point
// size. realizePrinterFont later uses that record to remake the font for a context with another
// resolution, so printerFont, printerFontDpi and printerFontTenths must change together.
PrinterNames printerNames;
COLORREF chosenColor = 0;
int printerFontDpi = 0;
int printerFontTenths = 0;
bool paperChosen = false;

namespace {

// Takes the three names of a DEVNAMES block; false when the block is not one.
bool namesFromDevNames(HGLOBAL block) {
    DWORD size = GlobalSize(block);
    const char* base = static_cast<const char*>(GlobalLock(block));
    if (!base || size < sizeof(DEVNAMES)) {
        if (base) GlobalUnlock(block);
        return false;
    }
    // The block starts with byte offsets to the driver, device and port names, in that order.
    WORD offsets[3];
    std::memcpy(offsets, base, sizeof offsets);
    bool ok = true;
    // An offset counts only if it lies inside the block and a terminating zero follows before the
    // block ends; otherwise copying the name would read past the memory.
    for (WORD off : offsets)
        if (off >= size || !std::memchr(base + off, 0, size - off)) ok = false;
    if (ok) {
        printerNames.driver = base + offsets[0];
        printerNames.device = base + offsets[1];
        printerNames.port = base + offsets[2];
    }
    GlobalUnlock(block);
    return ok;
}

// Splits "device,driver,port" of the default-printer entry.
bool namesFromDefaultEntry() {
    char entry[64];
    GetProfileString("windows", "device", "", entry, sizeof entry);
    // The device name is cut at the comma alone because it may contain spaces; the later cuts also
    // drop blanks around driver and port.
    char* device = std::strtok(entry, ",");
    char* driver = std::strtok(nullptr, ", ");
    char* port = std::strtok(nullptr, ", ");
    if (!device || !driver || !port) return false;
    printerNames.device = device;
    printerNames.driver = driver;
    printerNames.port = port;
    return true;
}

} // namespace

int16_t printerFontHeight(int pointSizeTenths, int dpiY) {
    // An inch has 720 tenths of a point, and adding 360 rounds to nearest: 105 tenths at 300 dpi
    // give 31860 / 720 = 44, returned as -44. The minimum of 1 matters because a height of 0 asks
    // for a default size.
    long units = (static_cast<long>(pointSizeTenths) * dpiY + 360) / 720;
    return to16(-std::max(1L, units));
}

void realizePrinterFont(HDC dc) {
    int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (!printerFont || printerFontDpi <= 0 || dpiY <= 0 || dpiY == printerFontDpi) return;
    LOGFONT lf{};
    if (!GetObject(printerFont, sizeof lf, &lf)) return;
    if (printerFontTenths > 0) {
        lf.lfHeight = printerFontHeight(printerFontTenths, dpiY);
        lf.lfPointTenths = printerFontTenths;
    } else {
        // A fitted font has no point size, so its height is scaled by the two resolutions: 50
        // units at 300 dpi become 100 at 600.
        long h = std::labs(static_cast<long>(lf.lfHeight));
        lf.lfHeight =
            -static_cast<int>(std::max(1L, (h * dpiY + printerFontDpi / 2) / printerFontDpi));
    }
    HFONT font = CreateFontIndirect(&lf);
    // The old font is deleted only once its replacement exists, so a failed creation leaves font
    // and record as they were.
    if (!font) return;
    DeleteObject(printerFont);
    printerFont = font;
    printerFontDpi = dpiY;
}

HDC createPrinterDC() { return createPrinterDC(nullptr); }

HDC createPrinterDC(const char* paper) {
    printerNames = PrinterNames();
    const DEVMODE* init = nullptr;
    if (printerSetup.hDevMode && GlobalSize(printerSetup.hDevMode) >= sizeof(DEVMODE))
        init = static_cast<const DEVMODE*>(GlobalLock(printerSetup.hDevMode));
    // The sheet's own paper, unless the user chose one: the settings as they are otherwise.
    DEVMODE withPaper{};
    if (paper && *paper && !paperChosen) {
        if (init) withPaper = *init;
        withPaper.dmSize = sizeof(DEVMODE);
        // With the paper found, init is unlocked and cleared so that the changed copy is passed
        // on; otherwise the locked settings stay in use.
        if (PrintPaperFromName(paper, &withPaper)) {
            if (init) GlobalUnlock(printerSetup.hDevMode);
            init = nullptr;
        }
    }
    bool named = printerSetup.hDevNames ? namesFromDevNames(printerSetup.hDevNames)
                                        : namesFromDefaultEntry();
    const DEVMODE* settings = init ? init : withPaper.dmSize ? &withPaper : nullptr;
    HDC dc = named ? CreateDC(printerNames.driver, printerNames.device, printerNames.port, settings)
                   : nullptr;
    // init points into the global block, so the lock is held until CreateDC has read it.
    if (init) GlobalUnlock(printerSetup.hDevMode);
    return dc;
}

int printerSetupDialog(HWND owner) {
    PRINTDLG pd{};
    pd.lStructSize = 52;
    pd.hwndOwner = owner;
    pd.hDevMode = printerSetup.hDevMode;
    pd.hDevNames = printerSetup.hDevNames;
    pd.Flags = PD_PRINTSETUP;
    pd.hInstance = appInstance;
    BOOL ok = PrintDlg(&pd);
    // Taken back even after Cancel, since the dialog may have replaced the blocks and the old
    // handles would then be stale.
    printerSetup.hDevMode = pd.hDevMode;
    printerSetup.hDevNames = pd.hDevNames;
    if (ok) paperChosen = true;
    return ok ? 1 : 0;
}

void chooseFonts(HWND owner) {
    HDC dc = createPrinterDC();
    if (!dc) return;
    CHOOSEFONT cf{};
    cf.lStructSize = 46;
    cf.hwndOwner = owner;
    cf.hDC = dc;
    cf.lpLogFont = &chosenFont;
    cf.Flags = CF_BOTH | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_WYSIWYG | CF_SCALABLEONLY;
    cf.rgbColors = chosenColor;
    cf.hInstance = appInstance;
    cf.nFontType = PRINTER_FONTTYPE;
    // The dialog opens on the font in use; a cancelled dialog leaves chosenFont as it was.
    LOGFONT before = chosenFont;
    // This changes chosenFont itself, so the copy for Cancel has to be taken first.
    presetChosenFont(dc);
    if (ChooseFont(&cf)) {
        chosenColor = cf.rgbColors;
        LOGFONT lf = chosenFont;
        int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        // The height is worked out from the dialog's point size on a copy, leaving chosenFont as
        // the dialog returned it.
        lf.lfHeight = printerFontHeight(cf.iPointSize, dpiY);
        lf.lfPointTenths = cf.iPointSize;
        if (printerFont) DeleteObject(printerFont);
        printerFont = CreateFontIndirect(&lf);
        printerFontDpi = dpiY;
        printerFontTenths = cf.iPointSize;
        chosenFontTenths = cf.iPointSize;
        // A failed save is only reported; the new font still serves this run.
        if (!saveChosenFont())
            showMessage(owner, IDS_FONT_NOT_KEPT, "Mardex", MB_OK | MB_ICONEXCLAMATION);
        InvalidateRect(owner, nullptr, TRUE);
    } else {
        chosenFont = before;
    }
    DeleteDC(dc);
}
