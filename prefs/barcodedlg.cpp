// The postal bar code dialog: None or one of the four codes, the Intelligent Mail fields and
// the position on the label. OK checks the fields and stores the choice in the profile;
// Cancel keeps what there was.
#include "prefs/barcodedlg.h"

#include "print/postal.h"
#include "resources/resource_ids.h"
#include "common/dialogs.h"
#include "common/state.h"

#include <string>

namespace {

// Fills the controls from barCodeSettings, greys what the chosen code does not use, and on OK
// gathers the controls into a copy of the settings. That copy becomes barCodeSettings after the
// field checks pass and the profile write succeeds, so a refused OK leaves the dialog open and the
// settings in use untouched. The button table is indexed by the BARCODE_KIND_ value, so its order
// has to follow those values.
const int kindButtons[] = {IDC_BC_NONE, IDC_BC_IMB, IDC_BC_RM4SCC, IDC_BC_KIX, IDC_BC_JAPANPOST};
// The order matters: accept uses the field number set by checkImbFields as an index here to place
// the focus, and its own serial number check uses 3.
const int imbFields[] = {IDC_BC_BARCODE_ID, IDC_BC_SERVICE, IDC_BC_MAILER, IDC_BC_SERIAL};

int chosenKind(HWND dialog) {
    for (int k = 0; k <= BARCODE_KIND_JAPANPOST; ++k)
        if (IsDlgButtonChecked(dialog, kindButtons[k])) return k;
    return BARCODE_KIND_NONE;
}

std::string fieldText(HWND dialog, int id) {
    char t[32];
    GetDlgItemText(dialog, id, t, sizeof t);
    return t;
}

// The Intelligent Mail fields are there to fill only with that code; the serial number field
// only when the labels' own numbers are not used.
void enableFields(HWND dialog) {
    bool imb = chosenKind(dialog) == BARCODE_KIND_IMB;
    for (int id : imbFields)
        EnableWindow(GetDlgItem(dialog, id), imb ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_BC_LABEL_SERIAL), imb ? TRUE : FALSE);
    // This has to follow the loop, which has just enabled the serial field along with the others.
    if (imb && IsDlgButtonChecked(dialog, IDC_BC_LABEL_SERIAL))
        EnableWindow(GetDlgItem(dialog, IDC_BC_SERIAL), FALSE);
}

void initDialog(HWND dialog) {
    const BarCodeSettings& s = barCodeSettings;
    // The stored kind is used as an index without a check, so it has to lie between 0 and
    // BARCODE_KIND_JAPANPOST.
    CheckRadioButton(dialog, IDC_BC_NONE, IDC_BC_JAPANPOST, kindButtons[s.kind]);
    SetDlgItemText(dialog, IDC_BC_BARCODE_ID, s.barcodeId.c_str());
    SetDlgItemText(dialog, IDC_BC_SERVICE, s.serviceType.c_str());
    SetDlgItemText(dialog, IDC_BC_MAILER, s.mailerId.c_str());
    SetDlgItemText(dialog, IDC_BC_SERIAL, s.serial.c_str());
    SendDlgItemMessage(dialog, IDC_BC_BARCODE_ID, EM_LIMITTEXT, 2, 0);
    SendDlgItemMessage(dialog, IDC_BC_SERVICE, EM_LIMITTEXT, 3, 0);
    SendDlgItemMessage(dialog, IDC_BC_MAILER, EM_LIMITTEXT, 9, 0);
    SendDlgItemMessage(dialog, IDC_BC_SERIAL, EM_LIMITTEXT, 9, 0);
    // An empty serial is how the settings record that each label's own number is used; accept
    // writes it the same way.
    CheckDlgButton(dialog, IDC_BC_LABEL_SERIAL, s.serial.empty() ? 1 : 0);
    CheckRadioButton(dialog, IDC_BC_BELOW, IDC_BC_ABOVE, s.above ? IDC_BC_ABOVE : IDC_BC_BELOW);
    // Runs last because it reads the radio buttons and the tick set above.
    enableFields(dialog);
}

void accept(HWND dialog) {
    // Starting from the settings in use keeps the Intelligent Mail fields when another code is
    // chosen, so they are there again on a later switch back.
    BarCodeSettings s = barCodeSettings;
    s.kind = chosenKind(dialog);
    s.above = IsDlgButtonChecked(dialog, IDC_BC_ABOVE) != 0;
    if (s.kind == BARCODE_KIND_IMB) {
        s.barcodeId = fieldText(dialog, IDC_BC_BARCODE_ID);
        s.serviceType = fieldText(dialog, IDC_BC_SERVICE);
        s.mailerId = fieldText(dialog, IDC_BC_MAILER);
        bool own = IsDlgButtonChecked(dialog, IDC_BC_LABEL_SERIAL) != 0;
        s.serial = own ? std::string() : fieldText(dialog, IDC_BC_SERIAL);
        int field = 0;
        const char* wrong = checkImbFields(s, &field);
        // An empty serial would be stored as "each label's own", so a blank field without the tick
        // is refused rather than silently changing the meaning.
        if (!wrong && !own && s.serial.empty()) {
            wrong = "Type the serial number for the bar code, or tick \"Each label's own\".";
            field = 3;
        }
        if (wrong) {
            MessageBox(dialog, wrong, "Postal Bar Code", MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(dialog, imbFields[field]));
            return;
        }
    }
    if (!saveBarCodeSettings(s)) {
        showMessage(dialog, IDS_BARCODE_NOT_STORED, "Postal Bar Code", MB_OK | MB_ICONSTOP);
        return;
    }
    // Assigned after the write, so a failed save cannot leave a choice in use that the profile
    // lacks.
    barCodeSettings = s;
    EndDialog(dialog, 1);
}

} // namespace

BOOL BARCODEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: initDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_BC_NONE:
        case IDC_BC_IMB:
        case IDC_BC_RM4SCC:
        case IDC_BC_KIX:
        case IDC_BC_JAPANPOST:
        case IDC_BC_LABEL_SERIAL: enableFields(dialog); return TRUE;
        case IDOK: accept(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

int openBarCodeDialog(HWND owner) {
    int result = runDialog(owner, DLG_BARCODE, BARCODEMSGPROC);
    return result == 1 ? 1 : 0;
}
