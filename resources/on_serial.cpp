// The serial numbering switch ON_SERIAL, in dialog units.
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
const DLGITEMDEF onSerialItems[] = {
    {"BUTTON", "OK", IDOK, 22, 27, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", IDCANCEL, 72, 27, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "on", IDC_SERIAL_ON, 39, 9, 39, 10, BS_AUTORADIOBUTTON | WS_GROUP},
    {"BUTTON", "off", IDC_SERIAL_OFF, 78, 9, 39, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", "Settings...", IDC_SERIAL_SETTINGS, 140, 27, 40, 14,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
};

// The caption reads on into the two radio buttons. WS_GROUP on the first of them and on Settings
// encloses just that pair, so choosing one clears the other. Settings ends at 140 + 40 = 180 of
// 195 units.
const DLGTEMPLATEDEF onSerialTemplate = {
    DLG_ON_SERIAL,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    78, 40, 195, 51,
    "Serial numbering  is currently...",
    8, "MS Sans Serif",
    onSerialItems, ARRAY_COUNT(onSerialItems),
};

// Lists the template by address, for ARRAY_COUNT to count.
const DLGTEMPLATEDEF* const onSerialDialogs[] = {&onSerialTemplate};
// clang-format on

} // namespace

// Only dialogs are supplied; unnamed members are zero-initialised.
extern const RESOURCEMODULE onSerialResources = {
    .dialogs = onSerialDialogs,
    .dialogCount = ARRAY_COUNT(onSerialDialogs),
};
