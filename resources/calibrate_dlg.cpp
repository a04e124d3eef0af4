// The printer calibration dialog CALIBRATE: the correction in four fields, or computed from
// where the calibration page's two crosses landed, in dialog units.
#include "platform/resource.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
#define CAL_EDIT(id, x, y) {"EDIT", "", id, x, y, 44, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL}

// The first two texts are empty but have ids, so they can be filled at run time, unlike the fixed
// labels with id -1. Both field columns keep one pattern: a label ends two units before its field
// (12 + 66 = 78 against 80, 128 + 66 = 194 against 196) and sits two units lower. A label with a
// mnemonic must stay directly before its field, as the focus goes to the next control that takes
// it.
const DLGITEMDEF calibrateItems[] = {
    {"STATIC", "", IDC_CAL_PRINTER, 8, 6, 236, 8, SS_LEFT},
    {"STATIC", "", IDC_CAL_EXPECTED, 8, 16, 236, 8, SS_LEFT},
    {"BUTTON", "Correction for this printer", -1, 6, 28, 240, 56, BS_GROUPBOX},
    {"STATIC", "Move &right (in):", -1, 12, 44, 66, 8, SS_RIGHT},
    CAL_EDIT(IDC_CAL_RIGHT, 80, 42),
    {"STATIC", "Move &down (in):", -1, 128, 44, 66, 8, SS_RIGHT},
    CAL_EDIT(IDC_CAL_DOWN, 196, 42),
    {"STATIC", "Scale &across:", -1, 12, 64, 66, 8, SS_RIGHT},
    CAL_EDIT(IDC_CAL_SCALEX, 80, 62),
    {"STATIC", "Scale do&wn:", -1, 128, 64, 66, 8, SS_RIGHT},
    CAL_EDIT(IDC_CAL_SCALEY, 196, 62),
    {"BUTTON", "Or where the crosses landed, from the paper's edges", -1, 6, 90, 240, 74, BS_GROUPBOX},
    {"STATIC", "A across:", -1, 12, 106, 66, 8, SS_RIGHT},
    CAL_EDIT(IDC_CAL_AX, 80, 104),
    {"STATIC", "A down:", -1, 128, 106, 66, 8, SS_RIGHT},
    CAL_EDIT(IDC_CAL_AY, 196, 104),
    {"STATIC", "B across:", -1, 12, 124, 66, 8, SS_RIGHT},
    CAL_EDIT(IDC_CAL_BX, 80, 122),
    {"STATIC", "B down:", -1, 128, 124, 66, 8, SS_RIGHT},
    CAL_EDIT(IDC_CAL_BY, 196, 122),
    {"BUTTON", "&Compute", IDC_CAL_COMPUTE, 180, 142, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Print Page", IDC_CAL_PRINT_PAGE, 6, 172, 60, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "OK", IDOK, 142, 172, 48, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "Cancel", IDCANCEL, 198, 172, 48, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The group boxes end at 6 + 240 = 246, leaving 6 units at the right, and the bottom buttons end
// at 172 + 14 = 186 of 194.
const DLGTEMPLATEDEF calibrateTemplate = {
    DLG_CALIBRATE,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    20, 16, 252, 194,
    "Printer Calibration",
    8, "Helv",
    calibrateItems, ARRAY_COUNT(calibrateItems),
};

// A further template added here is counted by ARRAY_COUNT below.
const DLGTEMPLATEDEF* const calibrateDialogs[] = {&calibrateTemplate};
// clang-format on

} // namespace

// Members not named stay null or 0.
extern const RESOURCEMODULE calibrateResources = {
    .dialogs = calibrateDialogs,
    .dialogCount = ARRAY_COUNT(calibrateDialogs),
};
