// The Define Label Style dialog LABEL_DEF: the stored definitions listed, a selection applied to
// the current layout, and Clear, Delete and Add.
#include "labeldefs/catalogdlg.h"
#include "labeldefs/labeldefs.h"

#include "resources/resource_ids.h"
#include "common/dialogs.h"
#include "common/state.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What a field must hold to be stored.
enum class FieldKind {
    Text,    // anything but a comma (a stored value is ten fields joined by commas)
    Count,   // a whole number, at least 1
    Size,    // decimal inches above 0
    Spacing, // decimal inches, 0 or more
    RowGap   // decimal inches, 0 or more, or empty for rows that touch
};

// The ten edit fields in the order Add reads them, with the most bytes Add keeps of each (the
// typing limit too, so nothing is cut without the user seeing it).
struct FieldRule {
    int id;
    int limit;
    FieldKind kind;
};
const FieldRule addTable[] = {
    {IDC_LDEF_PRODUCT, 49, FieldKind::Text}, {IDC_LDEF_BRAND, 49, FieldKind::Text},
    {IDC_LDEF_HEIGHT, 5, FieldKind::Size},   {IDC_LDEF_WIDTH, 5, FieldKind::Size},
    {IDC_LDEF_GAP, 5, FieldKind::Spacing},   {IDC_LDEF_ROWS, 4, FieldKind::Count},
    {IDC_LDEF_COLUMNS, 4, FieldKind::Count}, {IDC_LDEF_TOP, 5, FieldKind::Spacing},
    {IDC_LDEF_LEFT, 5, FieldKind::Spacing},  {IDC_LDEF_ROW_GAP, 5, FieldKind::RowGap},
};

// The definition whose line was clicked in this opening of the dialog, -1 for none: only that
// definition is replaced by Add; every other Add stores a new one.
int16_t clickedDefNumber = -1;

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

// Why a field was refused; Empty shows the field's name alone.
enum class Refusal { None, Empty, Comma, NotNumber };

void showFieldError(HWND dialog, int id, Refusal why, FieldKind kind) {
    char name[40];
    std::memset(name, 0, sizeof name);
    LoadString(appInstance, static_cast<UINT>(id), name, sizeof name);
    std::string text = name;
    if (why == Refusal::Comma) {
        text += "\n\nThis field may not hold a comma.";
    } else if (why == Refusal::NotNumber) {
        if (kind == FieldKind::Count)
            text += "\n\nThis field takes a whole number of at least 1.";
        else if (kind == FieldKind::Size)
            text += "\n\nThis field takes a decimal number of inches above 0, such as 2 or .5.";
        else
            text += "\n\nThis field takes a decimal number of inches, 0 or more, such as .5.";
    }
    MessageBox(dialog, text.c_str(), "Critical error in field...", MB_OK);
}

Refusal checkField(const char* text, FieldKind kind) {
    // A sheet typed as before the row gap field existed has rows that touch.
    if (!text[0]) return kind == FieldKind::RowGap ? Refusal::None : Refusal::Empty;
    if (std::strchr(text, ',')) return Refusal::Comma;
    double inches = 0;
    switch (kind) {
    case FieldKind::Text: return Refusal::None;
    case FieldKind::Count: return wholeCount(text, nullptr) ? Refusal::None : Refusal::NotNumber;
    case FieldKind::Size:
        return decimalInches(text, &inches) && inches > 0 ? Refusal::None : Refusal::NotNumber;
    case FieldKind::Spacing:
    case FieldKind::RowGap:
        return decimalInches(text, &inches) ? Refusal::None : Refusal::NotNumber;
    }
    return Refusal::None;
}

// Reads the ten fields into editedDef in the order of the Add table, each cut at a whole
// character within its limit; returns the first field refused (0 when all are good) and why.
int readEditedDef(HWND dialog, Refusal& why, FieldKind& kind) {
    editedDef = LabelDefRecord();
    LabelDefRecord& d = editedDef;
    for (const FieldRule& f : addTable) {
        char text[64];
        std::memset(text, 0, sizeof text);
        GetDlgItemText(dialog, f.id, text, f.limit + 1);
        why = checkField(text, f.kind);
        kind = f.kind;
        if (why != Refusal::None) return f.id;
        switch (f.id) {
        case IDC_LDEF_PRODUCT: d.productCode = text; break;
        case IDC_LDEF_BRAND: d.brand = text; break;
        case IDC_LDEF_HEIGHT: d.height = text; break;
        case IDC_LDEF_WIDTH: d.width = text; break;
        case IDC_LDEF_GAP: d.columnGap = text; break;
        case IDC_LDEF_ROWS: d.rows = text; break;
        case IDC_LDEF_COLUMNS: d.columns = text; break;
        case IDC_LDEF_TOP: d.topMargin = text; break;
        case IDC_LDEF_LEFT: d.leftMargin = text; break;
        case IDC_LDEF_ROW_GAP: d.rowGap = text; break;
        default: break;
        }
    }
    return 0;
}

// The sheet in use can be the start-up default: whole counts and sizes above 0.
bool layoutCanBeDefault(const LabelLayout& l) {
    double width = 0, height = 0;
    return l.rows >= 1 && l.columns >= 1 && layoutFitsCellTable(l.rows, l.columns) &&
           decimalInches(l.width, &width) && width > 0 && decimalInches(l.height, &height) &&
           height > 0;
}

void onInit(HWND dialog) {
    loadLabelDefs();
    fillLabelDefList(dialog, IDC_LDEF_LIST);
    setHelpContext(IDM_LABEL);
    for (const FieldRule& f : addTable)
        SendDlgItemMessage(dialog, f.id, EM_LIMITTEXT, static_cast<WPARAM>(f.limit), 0);
    // No line is clicked yet in this opening: Add stores a new definition.
    clickedDefNumber = -1;
    currentDefNumber = -1;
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
    clickedDefNumber = currentDefNumber;
}

void onClear(HWND dialog) {
    clearFields(dialog);
    currentDefNumber = -1;
    clickedDefNumber = -1;
    setHelpContext(IDC_LDEF_CLEAR);
}

void onDelete(HWND dialog) {
    setHelpContext(IDC_LDEF_DELETE);
    LRESULT index = SendDlgItemMessage(dialog, IDC_LDEF_LIST, LB_GETCURSEL, 0, 0);
    if (index < 0) {
        showMessage(dialog, IDS_NO_DEF_CHOSEN, "Delete Error", MB_OK);
        return;
    }
    if (showMessage(dialog, IDS_CONFIRM_DELETE, "Delete", MB_YESNO) != IDYES) return;
    std::string line = listLine(dialog, index);
    currentDefNumber = static_cast<int16_t>(lineDisplayNumber(line.c_str()) - 1);
    deleteLabelDef();
    // The deleted definition is no longer one to edit: the next Add stores a new one.
    currentDefNumber = -1;
    clickedDefNumber = -1;
    reloadList(dialog);
}

// Special... fills the fields with a catalogue sheet: a sheet of its own, never an edit of the
// line clicked before.
void onSpecial(HWND dialog) {
    if (chooseCatalogSheet(dialog)) {
        currentDefNumber = -1;
        clickedDefNumber = -1;
    }
}

// Add stores the fields as a definition: over the definition whose line was clicked in this
// opening, else as a new one. A refused field or sheet keeps what was typed and stores nothing;
// an empty field empties the fields as before.
void onAdd(HWND dialog) {
    setHelpContext(IDC_LDEF_ADD);
    Refusal why = Refusal::None;
    FieldKind kind = FieldKind::Text;
    int bad = readEditedDef(dialog, why, kind);
    if (bad != 0) {
        showFieldError(dialog, bad, why, kind);
        if (why == Refusal::Empty) {
            clearFields(dialog);
            reloadList(dialog);
        } else {
            SetFocus(GetDlgItem(dialog, bad));
        }
        return;
    }
    std::string problem = sheetSizeProblem(editedDef);
    if (!problem.empty()) {
        MessageBox(dialog, problem.c_str(), "ERROR", MB_OK);
        SetFocus(GetDlgItem(dialog, IDC_LDEF_COLUMNS));
        return;
    }
    int16_t before = labelDefCount;
    if (clickedDefNumber < 0) {
        currentDefNumber = labelDefCount;
        labelDefCount = static_cast<int16_t>(labelDefCount + 1);
    } else {
        currentDefNumber = clickedDefNumber;
    }
    if (!writeLabelDef()) {
        labelDefCount = before;
        showMessage(dialog, IDS_DEF_NOT_STORED, "ERROR", MB_OK);
        return;
    }
    // The fields are emptied: what is typed next is a sheet of its own.
    currentDefNumber = -1;
    clickedDefNumber = -1;
    clearFields(dialog);
    reloadList(dialog);
}

// OK with "Use as default" ticked makes the sheet in use the start-up default, whether the box
// was ticked before or after its line was clicked.
void onOk(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_LDEF_AS_DEFAULT) && layoutCanBeDefault(currentLayout) &&
        !writeDefaultLayout()) {
        showMessage(dialog, IDS_DEFAULT_NOT_STORED, "ERROR", MB_OK);
        return;
    }
    EndDialog(dialog, 1);
}

void onCommand(HWND dialog, WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case IDOK: onOk(dialog); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    case IDC_LDEF_LIST:
        if (HIWORD(lParam) == LBN_SELCHANGE) onSelect(dialog);
        break;
    case IDC_LDEF_CLEAR: onClear(dialog); break;
    case IDC_LDEF_DELETE: onDelete(dialog); break;
    case IDC_LDEF_ADD: onAdd(dialog); break;
    case IDC_LDEF_SPECIAL: onSpecial(dialog); break;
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
