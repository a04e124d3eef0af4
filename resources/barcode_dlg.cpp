// The postal bar code dialog BARCODE: the code, the Intelligent Mail fields and where the
// symbol goes on the label, in dialog units.
#include "platform/resource.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
#define BC_EDIT(id, x, y, w) {"EDIT", "", id, x, y, w, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL}

// Array order matters twice here. WS_GROUP on None, Below and OK splits the radio buttons into two
// groups, so picking a position does not clear the chosen code; a new code button has to go before
// Below. A label's mnemonic moves the focus to the next control that can take it, so each STATIC
// must stay directly before its field: Alt+M reaches the mailer field only because that field
// follows its label.
const DLGITEMDEF barCodeItems[] = {
    {"BUTTON", "Code", -1, 6, 4, 224, 76, BS_GROUPBOX},
    {"BUTTON", "N&one", IDC_BC_NONE, 12, 16, 200, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", "USPS &Intelligent Mail barcode", IDC_BC_IMB, 12, 28, 200, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", "&Royal Mail 4-State Customer Code", IDC_BC_RM4SCC, 12, 40, 200, 10,
     BS_AUTORADIOBUTTON},
    {"BUTTON", "Post&NL KIX", IDC_BC_KIX, 12, 52, 200, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", "&Japan Post customer bar code", IDC_BC_JAPANPOST, 12, 64, 200, 10,
     BS_AUTORADIOBUTTON},
    {"BUTTON", "Intelligent Mail fields", -1, 6, 84, 224, 64, BS_GROUPBOX},
    {"STATIC", "Barcode i&d:", -1, 12, 100, 64, 8, SS_RIGHT},
    BC_EDIT(IDC_BC_BARCODE_ID, 80, 98, 24),
    {"STATIC", "Service &type:", -1, 110, 100, 58, 8, SS_RIGHT},
    BC_EDIT(IDC_BC_SERVICE, 172, 98, 28),
    {"STATIC", "&Mailer id:", -1, 12, 116, 64, 8, SS_RIGHT},
    BC_EDIT(IDC_BC_MAILER, 80, 114, 52),
    {"STATIC", "&Serial number:", -1, 12, 132, 64, 8, SS_RIGHT},
    BC_EDIT(IDC_BC_SERIAL, 80, 130, 52),
    {"BUTTON", "&Each label's own", IDC_BC_LABEL_SERIAL, 140, 131, 86, 10,
     BS_AUTOCHECKBOX | WS_TABSTOP},
    {"BUTTON", "Position", -1, 6, 152, 224, 30, BS_GROUPBOX},
    {"BUTTON", "&Below the address", IDC_BC_BELOW, 12, 165, 100, 10,
     BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", "&Above the address", IDC_BC_ABOVE, 116, 165, 100, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", "OK", IDOK, 118, 188, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"BUTTON", "Cancel", IDCANCEL, 178, 188, 52, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// The group boxes end at 6 + 224 = 230 and the buttons at 188 + 14 = 202, which leaves a margin of
// 6 units inside 236 x 208.
const DLGTEMPLATEDEF barCodeTemplate = {
    DLG_BARCODE,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    30, 20, 236, 208,
    "Postal Bar Code",
    8, "Helv",
    barCodeItems, ARRAY_COUNT(barCodeItems),
};

// Pointers, so the module can list several templates without copying them.
const DLGTEMPLATEDEF* const barCodeDialogs[] = {&barCodeTemplate};
// clang-format on

} // namespace

// Gives the private tables above one externally visible name.
extern const RESOURCEMODULE barCodeResources = {
    .dialogs = barCodeDialogs,
    .dialogCount = ARRAY_COUNT(barCodeDialogs),
};
