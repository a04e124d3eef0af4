// The Define Label Style dialog LABEL_DEF: the stored definitions listed, a selection applied to
// the current layout, and Clear, Delete and Add.
#include "labeldefs/catalogdlg.h"
#include "labeldefs/labeldefs.h"

#include "resources/resource_ids.h"
#include "common/state.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The ten edit fields, cleared together, with the most characters Add keeps of each.
struct FieldLimit {
    int id;
    int limit;
};
const FieldLimit fieldLimits[] = {
    {IDC_LDEF_PRODUCT, 49}, {IDC_LDEF_BRAND, 49},  {IDC_LDEF_HEIGHT, 5},  {IDC_LDEF_WIDTH, 5},
    {IDC_LDEF_GAP, 5},      {IDC_LDEF_ROWS, 4},    {IDC_LDEF_COLUMNS, 4}, {IDC_LDEF_TOP, 5},
    {IDC_LDEF_LEFT, 5},     {IDC_LDEF_ROW_GAP, 5},
};

void setHelpContext(WORD id) { helpContext = MAKELONG(id, 0); }

void clearFields(HWND dialog) {
    for (int id = IDC_LDEF_ROWS; id <= IDC_LDEF_ROW_GAP; ++id)
        SetDlgItemText(dialog, id, "");
}

void reloadList(HWND dialog) {
    loadLabelDefs();
    fillLabelDefList(dialog, IDC_LDEF_LIST);
    SetFocus(GetDlgItem(dialog, IDC_LDEF_BRAND));
}

// The text of list line index, whatever its length.
std::string listLine(HWND dialog, LRESULT index) {
    LRESULT n =
        SendDlgItemMessage(dialog, IDC_LDEF_LIST, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return std::string();
    std::vector<char> text(static_cast<size_t>(n) + 1, 0);
    SendDlgItemMessage(dialog, IDC_LDEF_LIST, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

void showFieldError(HWND dialog, int id) {
    char name[40];
    std::memset(name, 0, sizeof name);
    LoadString(appInstance, static_cast<UINT>(id), name, sizeof name);
    MessageBox(dialog, name, "Critical error in field...", MB_OK);
}

// Reads one field into an editedDef text, cut to limit characters. A stored value is ten fields
// joined by commas, so a comma inside a field is refused like an empty field.
template <size_t N> bool readField(HWND dialog, int id, int limit, FixedText<N>& into) {
    char text[64];
    std::memset(text, 0, sizeof text);
    GetDlgItemText(dialog, id, text, limit + 1);
    into = text;
    return !into.empty() && std::strchr(into, ',') == nullptr;
}

// The gap between rows may stay empty (rows that touch, as on a sheet defined before the field
// existed); otherwise it is a decimal number of inches, at least 0.
bool readRowGap(HWND dialog, FixedText<6>& into) {
    char text[64];
    std::memset(text, 0, sizeof text);
    GetDlgItemText(dialog, IDC_LDEF_ROW_GAP, text, 6);
    into = text;
    return into.empty() || isRowGapText(into);
}

// The first field, in the order of the Add table, that is empty or holds a comma; 0 when all
// nine are good.
int readEditedDef(HWND dialog) {
    editedDef = LabelDefRecord();
    LabelDefRecord& d = editedDef;
    if (!readField(dialog, IDC_LDEF_PRODUCT, 49, d.productCode)) return IDC_LDEF_PRODUCT;
    if (!readField(dialog, IDC_LDEF_BRAND, 49, d.brand)) return IDC_LDEF_BRAND;
    if (!readField(dialog, IDC_LDEF_HEIGHT, 5, d.height)) return IDC_LDEF_HEIGHT;
    if (!readField(dialog, IDC_LDEF_WIDTH, 5, d.width)) return IDC_LDEF_WIDTH;
    if (!readField(dialog, IDC_LDEF_GAP, 5, d.columnGap)) return IDC_LDEF_GAP;
    if (!readField(dialog, IDC_LDEF_ROWS, 4, d.rows)) return IDC_LDEF_ROWS;
    if (!readField(dialog, IDC_LDEF_COLUMNS, 4, d.columns)) return IDC_LDEF_COLUMNS;
    if (!readField(dialog, IDC_LDEF_TOP, 5, d.topMargin)) return IDC_LDEF_TOP;
    if (!readField(dialog, IDC_LDEF_LEFT, 5, d.leftMargin)) return IDC_LDEF_LEFT;
    if (!readRowGap(dialog, d.rowGap)) return IDC_LDEF_ROW_GAP;
    return 0;
}

void onInit(HWND dialog) {
    loadLabelDefs();
    fillLabelDefList(dialog, IDC_LDEF_LIST);
    setHelpContext(IDM_LABEL);
    // Typing stops at what Add keeps, so nothing is cut without the user seeing it.
    for (const FieldLimit& f : fieldLimits)
        SendDlgItemMessage(dialog, f.id, EM_LIMITTEXT, static_cast<WPARAM>(f.limit), 0);
    SetFocus(GetDlgItem(dialog, IDC_LDEF_BRAND));
}

void showLayout(HWND dialog) {
    char number[16];
    SetDlgItemText(dialog, IDC_LDEF_HEIGHT, currentLayout.height);
    SetDlgItemText(dialog, IDC_LDEF_WIDTH, currentLayout.width);
    SetDlgItemText(dialog, IDC_LDEF_GAP, currentLayout.columnGap);
    SetDlgItemText(dialog, IDC_LDEF_PRODUCT, currentLayout.productCode);
    SetDlgItemText(dialog, IDC_LDEF_BRAND, currentLayout.brand);
    std::snprintf(number, sizeof number, "%d", currentLayout.rows);
    SetDlgItemText(dialog, IDC_LDEF_ROWS, number);
    std::snprintf(number, sizeof number, "%d", currentLayout.columns);
    SetDlgItemText(dialog, IDC_LDEF_COLUMNS, number);
    SetDlgItemText(dialog, IDC_LDEF_LEFT, currentLayout.leftMargin);
    SetDlgItemText(dialog, IDC_LDEF_TOP, currentLayout.topMargin);
    SetDlgItemText(dialog, IDC_LDEF_ROW_GAP, currentLayout.rowGap);
}

void onSelect(HWND dialog) {
    LRESULT index = SendDlgItemMessage(dialog, IDC_LDEF_LIST, LB_GETCURSEL, 0, 0);
    if (index < 0) return;
    std::string line = listLine(dialog, index);
    int16_t useAsDefault = IsDlgButtonChecked(dialog, IDC_LDEF_AS_DEFAULT) ? 1 : 0;
    applyLabelDef(line.c_str(), useAsDefault);
    showLayout(dialog);
    currentDefNumber = currentLayout.chosenDefNumber;
}

void onClear(HWND dialog) {
    clearFields(dialog);
    currentDefNumber = -1;
    setHelpContext(IDC_LDEF_CLEAR);
}

void onDelete(HWND dialog) {
    setHelpContext(IDC_LDEF_DELETE);
    LRESULT index = SendDlgItemMessage(dialog, IDC_LDEF_LIST, LB_GETCURSEL, 0, 0);
    if (index < 0) {
        MessageBox(dialog, "No Label definition chosen", "Delete Error", MB_OK);
        return;
    }
    if (MessageBox(dialog, "Confirm delete?", "Delete", MB_YESNO) != IDYES) return;
    std::string line = listLine(dialog, index);
    currentDefNumber = static_cast<int16_t>(lineDisplayNumber(line.c_str()) - 1);
    deleteLabelDef();
    reloadList(dialog);
}

// A failed Add keeps currentDefNumber as it was: after Clear, the corrected Add that follows
// still makes a new definition instead of replacing the one last chosen.
void onAdd(HWND dialog) {
    int bad = readEditedDef(dialog);
    if (bad == 0) {
        if (currentDefNumber == -1) {
            currentDefNumber = labelDefCount;
            labelDefCount = static_cast<int16_t>(labelDefCount + 1);
        } else {
            currentDefNumber = currentLayout.chosenDefNumber;
        }
        writeLabelDef();
    } else {
        showFieldError(dialog, bad);
    }
    clearFields(dialog);
    setHelpContext(IDC_LDEF_ADD);
    reloadList(dialog);
}

void onCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case IDOK: EndDialog(dialog, 1); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    case IDC_LDEF_LIST:
        if (HIWORD(lParam) == LBN_SELCHANGE) onSelect(dialog);
        break;
    case IDC_LDEF_CLEAR: onClear(dialog); break;
    case IDC_LDEF_DELETE: onDelete(dialog); break;
    case IDC_LDEF_ADD: onAdd(dialog); break;
    case IDC_LDEF_SPECIAL: chooseCatalogSheet(dialog); break;
    default: break;
    }
}

} // namespace

BOOL LABELDEFMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: onInit(dialog); return 0;
    case WM_COMMAND: onCommand(dialog, wParam, lParam); return 0;
    default: return 0;
    }
}
