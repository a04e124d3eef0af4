// The main window's menu and accelerator table, both named "MARDEX".
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
const MENUITEMDEF mainMenu[] = {
    {MF_POPUP, 0, "&File"},
        {MF_STRING, IDM_FILE_OPEN, "&Open\tCTRL+O"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, IDM_PRINTER_SETUP, "Printer Setup...\tCTRL+P"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_END, IDM_EXIT, "E&xit"},
    {MF_STRING, IDM_LABEL, "&Label"},
    {MF_POPUP, 0, "&Quick"},
        {MF_STRING, IDM_QUICK_MULTIPLE, "&Multiple"},
        {MF_STRING, IDM_QUICK_SINGLE, "S&ingle"},
        {MF_END, IDM_QUICK_REPLICATE, "&Replicate"},
    {MF_POPUP, 0, "&Settings"},
        {MF_STRING, IDM_FONTS, "&Fonts"},
        {MF_STRING, IDM_SERIAL_NUMBER, "&Serial Number..."},
        {MF_STRING, IDM_BAR_CODE, "&Bar Code..."},
        {MF_SEPARATOR, 0, nullptr},
        {MF_END, IDM_PREFERENCES, "Preferences..."},
    {MF_POPUP, 0, "&Info"},
        {MF_END, IDM_ABOUT, "About"},
    {MF_END, IDM_HELP, "&Help"},
};
const MENUDEF menus[] = {{RES_MAIN_NAME, mainMenu, ARRAY_COUNT(mainMenu)}};

// F1 as a virtual key; 15 as a character (Ctrl+O). "CTRL+P" in the menu has no entry.
const ACCELDEF mainAccelerators[] = {
    {FVIRTKEY, VK_F1, IDM_HELP},
    {0, 15, IDM_FILE_OPEN},
};
const ACCELTABLEDEF accelerators[] = {{RES_MAIN_NAME, mainAccelerators, ARRAY_COUNT(mainAccelerators)}};
// clang-format on

} // namespace

extern const RESOURCEMODULE mainMenuResources = {
    .menus = menus,
    .menuCount = ARRAY_COUNT(menus),
    .accelerators = accelerators,
    .acceleratorCount = ARRAY_COUNT(accelerators),
};
