// The common sheets dialog: the catalogue's lines filtered by what is typed, and the chosen
// sheet's figures written into the fields of the Label dialog that opened it.
#include "labeldefs/catalogdlg.h"

#include "labeldefs/catalog.h"
#include "resources/resource_ids.h"
#include "common/dialogs.h"
#include "common/state.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

HWND targetDialog = nullptr;
bool skippedFilesShown = false;

// A template file that could not be read is said once a run, by name; its sheets are missing
// from the list. A single template left out is only counted by mardex --list-sheets --verbose.
void showSkippedFiles(HWND dialog) {
    const std::vector<std::string>& files = templateDatabaseReport().skippedFiles;
    if (skippedFilesShown || files.empty()) return;
    skippedFilesShown = true;
    std::string text = "These label template files cannot be read; their sheets are not listed:";
    for (size_t i = 0; i < files.size() && i < 5; ++i)
        text += "\n" + files[i];
    if (files.size() > 5) text += "\n(and " + std::to_string(files.size() - 5) + " more)";
    MessageBox(dialog, text.c_str(), "Common Label Sheets", MB_OK | MB_ICONEXCLAMATION);
}

// Refills the list with the sheets the filter keeps; each line's item data is its index in
// the catalogue.
void fillList(HWND dialog) {
    char filter[128];
    GetDlgItemText(dialog, IDC_CATALOG_FILTER, filter, sizeof filter);
    HWND list = GetDlgItem(dialog, IDC_CATALOG_LIST);
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const std::vector<CatalogSheet>& sheets = offeredSheets();
    int shown = 0;
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (!catalogSheetMatches(sheets[i], filter)) continue;
        std::string line = catalogSheetLine(sheets[i]);
        LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        if (at >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
        ++shown;
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    if (shown > 0) SendMessage(list, LB_SETCURSEL, 0, 0);
    char count[64];
    std::snprintf(count, sizeof count, "%d of %d sheets", shown, static_cast<int>(sheets.size()));
    SetDlgItemText(dialog, IDC_CATALOG_COUNT, count);
}

void fillLabelFields(const CatalogSheet& s) {
    if (!targetDialog) return;
    SetDlgItemText(targetDialog, IDC_LDEF_BRAND, s.brand.c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_PRODUCT, s.productCode.c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_ROWS, std::to_string(s.rows).c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_COLUMNS, std::to_string(s.columns).c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_HEIGHT, s.height.c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_WIDTH, s.width.c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_TOP, s.topMargin.c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_LEFT, s.leftMargin.c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_GAP, s.columnGap.c_str());
    SetDlgItemText(targetDialog, IDC_LDEF_ROW_GAP, s.rowGap.c_str());
}

void choose(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CATALOG_LIST);
    LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
    LRESULT index =
        at >= 0 ? SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0) : LB_ERR;
    if (index < 0 || static_cast<size_t>(index) >= offeredSheets().size()) {
        showMessage(dialog, IDS_CHOOSE_SHEET, "Common Label Sheets", MB_OK);
        return;
    }
    fillLabelFields(offeredSheets()[static_cast<size_t>(index)]);
    EndDialog(dialog, 1);
}

} // namespace

BOOL SHEETCATALOGMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        fillList(dialog);
        showSkippedFiles(dialog);
        SetFocus(GetDlgItem(dialog, IDC_CATALOG_FILTER));
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CATALOG_FILTER:
            if (HIWORD(lParam) == EN_CHANGE) fillList(dialog);
            return TRUE;
        case IDC_CATALOG_LIST:
            if (HIWORD(lParam) == LBN_DBLCLK) choose(dialog);
            return TRUE;
        case IDOK: choose(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

int chooseCatalogSheet(HWND labelDialog) {
    targetDialog = labelDialog;
    // F1 on OK or Cancel gives the topic of Special...; the Label dialog's comes back after.
    DWORD context = helpContext;
    helpContext = MAKELONG(IDC_LDEF_SPECIAL, 0);
    int result = runDialog(labelDialog, DLG_SHEET_CATALOG, SHEETCATALOGMSGPROC);
    helpContext = context;
    targetDialog = nullptr;
    return result == 1 ? 1 : 0;
}
