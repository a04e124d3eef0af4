// The preferences dialog SETTINGS, in dialog units. Controls stand in tab order; a new control
// is one more row of the table.
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
const DLGITEMDEF settingsItems[] = {
    {"BUTTON", "Active", IDC_PREF_ACTIVE, 17, 30, 39, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", "As default", IDC_PREF_AS_DEFAULT, 17, 42, 56, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", "OK", IDOK, 10, 90, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", IDCANCEL, 65, 90, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Font...", IDC_PREF_FONT, 75, 30, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Serial Number", IDC_PREF_SERIAL, 11, 65, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Intelligent Fonting", IDC_PREF_FONTING_FRAME, 10, 10, 117, 51, BS_GROUPBOX},
    {"BUTTON", "is currently on", IDC_PREF_SERIAL_STATE, 70, 66, 68, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    // Beside OK and Cancel, in a dialog made wider for it.
    {"BUTTON", "Calibrate...", IDC_PREF_CALIBRATE, 117, 90, 48, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

const DLGTEMPLATEDEF settingsTemplate = {
    DLG_SETTINGS,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    107, 23, 172, 113,
    "Mardex Settings",
    8, "MS Sans Serif",
    settingsItems, ARRAY_COUNT(settingsItems),
};

const DLGTEMPLATEDEF* const settingsDialogs[] = {&settingsTemplate};
// clang-format on

} // namespace

extern const RESOURCEMODULE settingsResources = {
    .dialogs = settingsDialogs,
    .dialogCount = ARRAY_COUNT(settingsDialogs),
};
