// The common sheets dialog SHEETCATALOG: a filter field, the list of built-in sheets, OK and
// Cancel, in dialog units.
#include "platform/resource.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
const DLGITEMDEF catalogItems[] = {
    {"STATIC", "&Type what the box says (for example: 8460, 30 letter, 63.5x38.1mm):", -1, 8, 8, 244, 8, SS_LEFT},
    {"EDIT", "", IDC_CATALOG_FILTER, 8, 18, 244, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {"LISTBOX", "", IDC_CATALOG_LIST, 8, 34, 244, 106,
     WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
    {"STATIC", "", IDC_CATALOG_COUNT, 8, 146, 130, 8, SS_LEFT},
    {"BUTTON", "OK", IDOK, 150, 144, 48, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", IDCANCEL, 204, 144, 48, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The filter and the list end at 8 + 244 = 252 and the buttons at 144 + 14 = 158, so a margin of 8
// units remains inside 260 x 166. Widening the list means widening the box too.
const DLGTEMPLATEDEF catalogTemplate = {
    DLG_SHEET_CATALOG,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    20, 20, 260, 166,
    "Common Label Sheets",
    8, "Helv",
    catalogItems, ARRAY_COUNT(catalogItems),
};

// Holds addresses only; the template itself stays private to this file.
const DLGTEMPLATEDEF* const catalogDialogs[] = {&catalogTemplate};
// clang-format on

} // namespace

// The extern gives this const object external linkage, without which no other file could refer to
// it.
extern const RESOURCEMODULE catalogResources = {
    .dialogs = catalogDialogs,
    .dialogCount = ARRAY_COUNT(catalogDialogs),
};
