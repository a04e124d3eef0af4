// The address editor ADDR_DE: eight labelled fields, Same as last, OK and Cancel, in dialog
// units.
#include "platform/resource.h"
#include "platform/window.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
#define ADDR_EDIT_STYLE (WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL)
// The row is computed from the id, so the ids must run without gaps from IDC_ADDR_NAME in the
// order of the rows. An id 4 above it gives 8 + 16 * 4 = 72, two units above the State/Province
// label at 74.
#define ADDR_EDIT(id) {"EDIT", "", id, 73, 8 + 16 * ((id) - IDC_ADDR_NAME), 99, 12, ADDR_EDIT_STYLE}

// Tab moves through the controls in array order, so Country comes before Postal Code whatever the
// order of their labels. Each label ends at x = 70 (46 + 24, 14 + 56), three units before the
// fields at 73.
const DLGITEMDEF addrItems[] = {
    {"STATIC", "Name:", IDC_ADDR_NAME_LABEL, 46, 10, 24, 8, SS_RIGHT},
    {"STATIC", "Address 1:", IDC_ADDR_ADDRESS1_LABEL, 32, 26, 38, 8, SS_RIGHT},
    {"STATIC", "Address 2:", IDC_ADDR_ADDRESS2_LABEL, 30, 42, 40, 8, SS_RIGHT},
    {"STATIC", "City:", IDC_ADDR_CITY_LABEL, 46, 58, 24, 8, SS_RIGHT},
    {"STATIC", "State/Province:", IDC_ADDR_STATE_LABEL, 14, 74, 56, 8, SS_RIGHT},
    {"STATIC", "Postal Code:", IDC_ADDR_POSTAL_LABEL, 26, 106, 44, 8, SS_RIGHT},
    {"STATIC", "Country:", IDC_ADDR_COUNTRY_LABEL, 39, 90, 31, 8, SS_RIGHT},
    {"STATIC", "Attention:", IDC_ADDR_ATTENTION_LABEL, 30, 122, 40, 8, SS_RIGHT},
    ADDR_EDIT(IDC_ADDR_NAME),
    ADDR_EDIT(IDC_ADDR_ADDRESS1),
    ADDR_EDIT(IDC_ADDR_ADDRESS2),
    ADDR_EDIT(IDC_ADDR_CITY),
    ADDR_EDIT(IDC_ADDR_STATE),
    ADDR_EDIT(IDC_ADDR_COUNTRY),
    ADDR_EDIT(IDC_ADDR_POSTAL),
    ADDR_EDIT(IDC_ADDR_ATTENTION),
    {"BUTTON", "&Same as last", IDC_ADDR_SAME_AS_LAST, 14, 150, 56, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&OK", IDOK, 78, 150, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Cancel", IDCANCEL, 127, 151, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};

// DS_SETFONT makes the size and face count. Dialog units are measured from the font, so another
// font rescales every control along with the box.
const DLGTEMPLATEDEF addrTemplate = {
    DLG_ADDR_DE,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_SYSMODAL,
    59, 14, 194, 176,
    "Mardex Address Editor",
    8, "Helv",
    addrItems, ARRAY_COUNT(addrItems),
};

// clang-format on

const DLGTEMPLATEDEF* const addrDialogs[] = {&addrTemplate};

} // namespace

// Only the dialog pair is set; the remaining members are zero-initialised.
extern const RESOURCEMODULE addrEditorResources = {
    .dialogs = addrDialogs,
    .dialogCount = ARRAY_COUNT(addrDialogs),
};
