// The printer calibration dialog: the printer in use and where its crosses should land, the
// stored correction in four fields, the correction computed from measured crosses, and the
// calibration page printed on request.
#include "prefs/calibrate.h"

#include "platform/print.h"
#include "print/calibration.h"
#include "print/printer.h"
#include "resources/resource_ids.h"
#include "common/dialogs.h"
#include "common/state.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What the dialog knows of the printer in use, read from its device context at opening.
struct PrinterGeometry {
    std::string device;
    CrossPlaces crosses; // where the calibration page puts its crosses on this printer
};
// Filled by readPrinter before the dialog opens, then read by initDialog, compute and accept.
// Keeping the values here means that no device context stays open while the dialog runs.
PrinterGeometry printer;

bool readPrinter() {
    HDC dc = createPrinterDC();
    if (!dc) return false;
    printer.device = printerNames.device.c_str();
    printer.crosses = calibrationCrosses(dc);
    DeleteDC(dc);
    return true;
}

std::string decimal(double v, int places) {
    char t[32];
    std::snprintf(t, sizeof t, "%.*f", places, v);
    return t;
}

void showCalibration(HWND dialog, const Calibration& c) {
    std::string text = formatCalibration(c);
    // The stored text's four fields, one per edit field.
    size_t a = text.find(','), b = text.find(',', a + 1), d = text.find(',', b + 1);
    // Relies on the three commas formatCalibration writes. For ".03,-.05,1,1.002" they stand at 3,
    // 8 and 10, and the pieces are ".03", "-.05", "1" and "1.002".
    SetDlgItemText(dialog, IDC_CAL_RIGHT, text.substr(0, a).c_str());
    SetDlgItemText(dialog, IDC_CAL_DOWN, text.substr(a + 1, b - a - 1).c_str());
    SetDlgItemText(dialog, IDC_CAL_SCALEX, text.substr(b + 1, d - b - 1).c_str());
    SetDlgItemText(dialog, IDC_CAL_SCALEY, text.substr(d + 1).c_str());
}

void initDialog(HWND dialog) {
    std::string line = "Printer: " + printer.device;
    SetDlgItemText(dialog, IDC_CAL_PRINTER, line.c_str());
    const CrossPlaces& at = printer.crosses;
    line = "On exact paper A lands at " + decimal(at.ax, 3) + ", " + decimal(at.ay, 3) +
           " in, B at " + decimal(at.bx, 3) + ", " + decimal(at.by, 3) + " in.";
    SetDlgItemText(dialog, IDC_CAL_EXPECTED, line.c_str());
    showCalibration(dialog, readCalibration(printer.device.c_str()));
}

bool fieldDistance(HWND dialog, int id, double& inches) {
    char t[64];
    GetDlgItemText(dialog, id, t, sizeof t);
    return parseMeasuredDistance(t, inches);
}

// Turns the four measured distances into a correction and shows it in the edit fields. Nothing is
// stored until OK, so the user can still look at the numbers or change them.
void compute(HWND dialog) {
    double ax, ay, bx, by;
    const int ids[4] = {IDC_CAL_AX, IDC_CAL_AY, IDC_CAL_BX, IDC_CAL_BY};
    double* values[4] = {&ax, &ay, &bx, &by};
    // Each field is converted to inches by itself, so one may be typed in millimetres and the next
    // in inches. The first unreadable one gets the focus and ends the computation.
    for (int k = 0; k < 4; ++k)
        if (!fieldDistance(dialog, ids[k], *values[k])) {
            showMessage(dialog, IDS_CAL_DISTANCE_FORMAT, "Printer Calibration", MB_OK);
            SetFocus(GetDlgItem(dialog, ids[k]));
            return;
        }
    Calibration c;
    if (!calibrationFromCrosses(ax, ay, bx, by, printer.crosses, c)) {
        showMessage(dialog, IDS_CAL_MISFIT, "Printer Calibration", MB_OK);
        return;
    }
    showCalibration(dialog, c);
}

// Joins the fields into the profile's own text form, so typed values pass the same parser and
// limits as stored ones.
void accept(HWND dialog) {
    std::string text;
    const int ids[4] = {IDC_CAL_RIGHT, IDC_CAL_DOWN, IDC_CAL_SCALEX, IDC_CAL_SCALEY};
    for (int k = 0; k < 4; ++k) {
        char t[32];
        GetDlgItemText(dialog, ids[k], t, sizeof t);
        // Three commas are put in whatever the fields hold, so an empty field, or a comma typed
        // inside one, makes parseCalibration refuse the text.
        if (k) text += ",";
        text += t;
    }
    Calibration c;
    if (!parseCalibration(text.c_str(), c)) {
        showMessage(dialog, IDS_CAL_LIMITS, "Printer Calibration", MB_OK);
        return;
    }
    if (!writeCalibration(printer.device.c_str(), c)) {
        showMessage(dialog, IDS_CAL_NOT_STORED, "Printer Calibration", MB_OK | MB_ICONSTOP);
        return;
    }
    EndDialog(dialog, 1);
}

} // namespace

bool parseMeasuredDistance(const char* text, double& inches) {
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* end = p + std::strlen(p);
    double v = 0;
    // The fixed format takes no exponent and from_chars uses a decimal point whatever the locale.
    // What it does not read is left for the unit check: "1e3" leaves "e3" and "1,22" leaves ",22",
    // and both are refused there.
    auto r = std::from_chars(p, end, v, std::chars_format::fixed);
    // from_chars also reads words such as "inf" and "nan", hence the test for a finite value.
    if (r.ec != std::errc() || !std::isfinite(v) || v < 0) return false;
    std::string unit(r.ptr, end);
    std::string u;
    // Blanks are dropped and case is folded, so "31 MM" and "31mm" give the same unit.
    for (char ch : unit)
        if (ch != ' ' && ch != '\t')
            u += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // A bare number counts as inches; "31 mm" becomes 31 / 25.4, about 1.220. The caller's
    // variable is not written when the unit is unknown.
    if (u.empty() || u == "in" || u == "\"")
        inches = v;
    else if (u == "mm")
        inches = v / 25.4;
    else
        return false;
    return true;
}

BOOL CALIBRATEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: initDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CAL_COMPUTE: compute(dialog); return TRUE;
        case IDC_CAL_PRINT_PAGE: printCalibrationPage(dialog, true); return TRUE;
        case IDOK: accept(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

int openCalibrationDialog(HWND owner) {
    // The printer has to be read first, because initDialog shows its name and cross places as the
    // dialog opens.
    if (!readPrinter()) {
        showMessage(owner, IDS_NO_PRINTER_DC, "ERROR", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // F1 on OK or Cancel gives the topic of Calibrate...; the owner's comes back after.
    DWORD context = helpContext;
    helpContext = MAKELONG(IDC_PREF_CALIBRATE, 0);
    int result = runDialog(owner, DLG_CALIBRATE, CALIBRATEMSGPROC);
    helpContext = context;
    return result == 1 ? 1 : 0;
}
