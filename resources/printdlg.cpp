// The printing dialog PRINTDLG: the page line, the document line and the printer line read as
// one sentence above the Cancel button.
#include "platform/resource.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
const DLGITEMDEF printDlgItems[] = {
    {"BUTTON", "Cancel", IDCANCEL, 81, 49, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"EDIT", "", IDC_PRINT_PAGE, 6, 18, 187, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
    {"STATIC", "", IDC_PRINT_DOCUMENT, 6, 32, 187, 8, SS_CENTER},
    {"STATIC", "", IDC_PRINT_PRINTER, 6, 41, 187, 8, SS_CENTER},
};

const DLGTEMPLATEDEF printDlgTemplate = {
    DLG_PRINTDLG,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SYSMODAL |
        DS_ABSALIGN | DS_SETFONT,
    25, 25, 197, 71,
    "Mardex Printing...",
    8, "MS Sans Serif",
    printDlgItems, ARRAY_COUNT(printDlgItems),
};

// clang-format on

const DLGTEMPLATEDEF* const printDialogs[] = {&printDlgTemplate};

} // namespace

extern const RESOURCEMODULE printDialogResources = {
    .dialogs = printDialogs,
    .dialogCount = ARRAY_COUNT(printDialogs),
};
