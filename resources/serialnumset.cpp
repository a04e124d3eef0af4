// The serial number preferences SERIALNUMSET, in dialog units.
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
#define SERIAL_EDIT (WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP)

// In the order Tab visits them: the fields from top to bottom, then the buttons.
const DLGITEMDEF serialSetItems[] = {
    {"STATIC", "Prefix:", -1, 22, 8, 27, 8, SS_RIGHT},
    {"EDIT", "", IDC_SERIAL_PREFIX, 52, 7, 121, 12, SERIAL_EDIT},
    {"STATIC", "Filler Character:", -1, 15, 32, 62, 8, SS_RIGHT},
    {"STATIC", "Beginning Number:", -1, 11, 48, 66, 8, SS_RIGHT},
    {"EDIT", "", IDC_SERIAL_FILLER, 81, 30, 17, 12, SERIAL_EDIT},
    {"EDIT", "", IDC_SERIAL_NEXT, 81, 46, 32, 12, SERIAL_EDIT},
    {"STATIC", "Increment by:", -1, 26, 63, 51, 8, SS_RIGHT},
    {"EDIT", "", IDC_SERIAL_STEP, 81, 61, 16, 12, SERIAL_EDIT},
    {"BUTTON", "Save last used serial number", IDC_SERIAL_SAVE_LAST, 81, 82, 108, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", "As default", IDC_SERIAL_AS_DEFAULT, 81, 97, 56, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", "OK", IDOK, 61, 120, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", IDCANCEL, 114, 120, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// DS_SETFONT makes the point size and face name count, and dialog units scale with that font, so
// changing it resizes the whole dialog. The lowest items, the buttons, end at 120 + 14 = 134 of
// 145 units; the widest reach, the save check box, ends at 81 + 108 = 189 of 204.
const DLGTEMPLATEDEF serialSetTemplate = {
    DLG_SERIALNUMSET,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    70, 19, 204, 145,
    "Serial Number Preferences",
    8, "MS Sans Serif",
    serialSetItems, ARRAY_COUNT(serialSetItems),
};

// Holds pointers, so a further template needs just its address here; dialogCount follows through
// ARRAY_COUNT.
const DLGTEMPLATEDEF* const serialSetDialogs[] = {&serialSetTemplate};
// clang-format on

} // namespace

extern const RESOURCEMODULE serialNumSetResources = {
    .dialogs = serialSetDialogs,
    .dialogCount = ARRAY_COUNT(serialSetDialogs),
};
