// The preferences dialog SETTINGS: intelligent fonting switched and stored, with the Font
// dialog and the serial numbering switch one click away.
#include "prefs/calibrate.h"
#include "prefs/prefs.h"

#include "print/printer.h"
#include "resources/resource_ids.h"
#include "common/state.h"

namespace {

// "Active" decides the state in use; "As default" also stores it as the start-up state.
void onOk(HWND dialog) {
    intelligentFonting = IsDlgButtonChecked(dialog, IDC_PREF_ACTIVE) ? 1 : 0;
    if (IsDlgButtonChecked(dialog, IDC_PREF_AS_DEFAULT))
        writeKey(keys::intelligentFonting, intelligentFonting ? "1" : "0");
    EndDialog(dialog, 1);
}

void onSerialNumber(HWND dialog) {
    runSerialDialog(dialog);
    CheckDlgButton(dialog, IDC_PREF_SERIAL_STATE, serialNumbering ? 1 : 0);
}

void onCommand(HWND dialog, WPARAM wParam) {
    switch (wParam) {
    case IDOK: onOk(dialog); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    case IDC_PREF_FONT: chooseFonts(dialog); break;
    case IDC_PREF_SERIAL: onSerialNumber(dialog); break;
    case IDC_PREF_CALIBRATE: openCalibrationDialog(dialog); break;
    default: break; // 703 only shows the state; its clicks change nothing else
    }
}

} // namespace

BOOL SETTINGSMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        if (intelligentFonting) CheckDlgButton(dialog, IDC_PREF_ACTIVE, 1);
        if (serialNumbering) CheckDlgButton(dialog, IDC_PREF_SERIAL_STATE, 1);
        return 0;
    case WM_COMMAND: onCommand(dialog, wParam); return 0;
    default: return 0;
    }
}
