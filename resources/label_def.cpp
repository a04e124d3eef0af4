// The Define Label Style dialog LABEL_DEF, in dialog units, and the strings that name its
// fields in the error message of Add.
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
#define LDEF_EDIT (WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP)
// ES_UPPERCASE turns letters into capitals as they are typed, so a unit typed as mm in a
// measurement field is read back as MM. The two whole-number fields, columns and rows, use the
// plain style.
#define LDEF_EDIT_UPPER (LDEF_EDIT | ES_UPPERCASE)

// Tab follows array order, not position on screen: brand, product, columns, rows, then the
// measurements. The list has no WS_TABSTOP, so Tab passes it by. LBS_SORT puts entries in
// alphabetical order, so an entry's index says nothing about when it was added. LBS_USETABSTOPS
// expands tabs in an entry; the Columns and Rows headings stand 111 - 19 = 92 and 161 - 19 = 142
// units from the list's left edge, and the tab stops have to agree with them.
const DLGITEMDEF labelDefItems[] = {
    {"STATIC", "Brand", -1, 18, 7, 21, 8, SS_LEFT},
    {"BUTTON", "Sheet", -1, 18, 22, 130, 40, BS_GROUPBOX},
    {"STATIC", "Number of columns", -1, 49, 33, 67, 8, SS_RIGHT},
    {"STATIC", "Number of labels per column", -1, 21, 44, 95, 8, SS_RIGHT},
    {"STATIC", "Product Number", -1, 115, 7, 56, 8, SS_LEFT},
    {"STATIC", "Between columns", -1, 113, 83, 60, 8, SS_LEFT},
    {"EDIT", "", IDC_LDEF_BRAND, 41, 6, 71, 12, LDEF_EDIT_UPPER},
    {"EDIT", "", IDC_LDEF_PRODUCT, 171, 6, 48, 12, LDEF_EDIT_UPPER},
    {"EDIT", "", IDC_LDEF_COLUMNS, 119, 32, 25, 12, LDEF_EDIT},
    {"EDIT", "", IDC_LDEF_ROWS, 119, 44, 25, 12, LDEF_EDIT},
    {"EDIT", "", IDC_LDEF_HEIGHT, 187, 33, 25, 12, LDEF_EDIT_UPPER},
    {"EDIT", "", IDC_LDEF_WIDTH, 187, 45, 25, 12, LDEF_EDIT_UPPER},
    {"EDIT", "", IDC_LDEF_TOP, 39, 79, 25, 12, LDEF_EDIT_UPPER},
    {"EDIT", "", IDC_LDEF_LEFT, 85, 79, 25, 12, LDEF_EDIT_UPPER},
    {"EDIT", "", IDC_LDEF_GAP, 176, 79, 25, 12, LDEF_EDIT_UPPER},
    // Beside the gap between columns, in a dialog made wider for it.
    {"STATIC", "Between rows", -1, 226, 83, 46, 8, SS_LEFT},
    {"EDIT", "", IDC_LDEF_ROW_GAP, 272, 79, 25, 12, LDEF_EDIT_UPPER},
    {"STATIC", "Height", -1, 158, 35, 26, 8, SS_RIGHT},
    {"STATIC", "Width", -1, 163, 47, 21, 8, SS_LEFT},
    {"BUTTON", "Label", -1, 155, 22, 64, 41, BS_GROUPBOX},
    {"BUTTON", "&OK", IDOK, 20, 208, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Cancel", IDCANCEL, 66, 208, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Add", IDC_LDEF_ADD, 134, 209, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Special...", IDC_LDEF_SPECIAL, 178, 209, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"STATIC", "Top ", -1, 23, 83, 15, 8, SS_LEFT},
    {"BUTTON", "Margins in fractional decimal inches", IDC_LDEF_FRAME, 18, 64, 201, 36, BS_GROUPBOX},
    {"STATIC", "Left", -1, 67, 83, 15, 8, SS_LEFT},
    {"LISTBOX", "", IDC_LDEF_LIST, 19, 133, 200, 70,
     LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER},
    {"STATIC", "Label Definitions", -1, 19, 122, 59, 8, SS_LEFT},
    {"STATIC", "Columns", -1, 111, 122, 29, 8, SS_LEFT},
    {"STATIC", "Rows", -1, 161, 122, 20, 8, SS_LEFT},
    {"BUTTON", "Use as default", IDC_LDEF_AS_DEFAULT, 156, 108, 63, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", "&Delete", IDC_LDEF_DELETE, 19, 108, 56, 10, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "C&lear", IDC_LDEF_CLEAR, 80, 108, 56, 10, BS_PUSHBUTTON | WS_TABSTOP},
};

// The row gap field sets the width: it ends at 272 + 25 = 297 of 306, while the group boxes and
// the list end at 219. The lowest buttons end at 209 + 14 = 223, the full height, so anything
// placed lower needs a taller box.
const DLGTEMPLATEDEF labelDefTemplate = {
    DLG_LABEL_DEF,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SYSMODAL |
        DS_SETFONT,
    54, 10, 306, 223,
    "Define Label Style",
    8, "MS Sans Serif",
    labelDefItems, ARRAY_COUNT(labelDefItems),
};

// Most entries use the control's own id as the string id, so a field's id is enough to load its
// name. The gap between rows is the exception, with a separate IDS_ id that must be chosen
// explicitly.
const STRINGDEF labelDefStrings[] = {
    {IDC_LDEF_ROWS, "ROW NUMBER"},
    {IDC_LDEF_COLUMNS, "COLUMN NUMBER"},
    {IDC_LDEF_HEIGHT, "LABEL HEIGHT"},
    {IDC_LDEF_WIDTH, "LABEL WIDTH"},
    {IDC_LDEF_BRAND, "LABEL BRAND"},
    {IDC_LDEF_PRODUCT, "LABEL PRODUCT CODE"},
    {IDC_LDEF_TOP, "TOP MARGIN"},
    {IDC_LDEF_LEFT, "LEFT MARGIN"},
    {IDC_LDEF_GAP, "MARGINS BETWEEN COLUMNS"},
    {IDS_LDEF_ROW_GAP, "MARGINS BETWEEN ROWS"},
};

// One template, listed by address.
const DLGTEMPLATEDEF* const labelDefDialogs[] = {&labelDefTemplate};
// clang-format on

} // namespace

// C++ requires designators in the order of the members, so strings come before dialogs here.
extern const RESOURCEMODULE labelDefResources = {
    .strings = labelDefStrings,
    .stringCount = ARRAY_COUNT(labelDefStrings),
    .dialogs = labelDefDialogs,
    .dialogCount = ARRAY_COUNT(labelDefDialogs),
};
