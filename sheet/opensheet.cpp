// Opening the label sheet for the Quick commands: a pop-up of the main window titled with the
// layout's brand and product code, three fifths of the desktop wide.
#include "sheet/sheet.h"

#include "common/int16.h"
#include "common/state.h"

#include <cstring>
#include <string>

HWND openLabelSheet(HWND owner) {
    // The title buffer holds 79 characters; a longer brand and code are cut, never mid-character.
    std::string full = std::string("Mardex - ") + currentLayout.brand.c_str() + ":" +
                       currentLayout.productCode.c_str();
    char title[80];
    std::memset(title, 0, sizeof title);
    copyText(title, sizeof title, full.c_str());
    RECT r;
    GetClientRect(GetDesktopWindow(), &r);
    int16_t w = to16(r.right - r.left), h = to16(r.bottom - r.top);
    HWND sheet = CreateWindow(
        LABEL_SHEET_CLASS, title, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, div16(w, 5), 40,
        mul16(div16(w, 5), 3), sub16(h, 40), owner, nullptr, appInstance, nullptr);
    ShowWindow(sheet, SW_SHOWNORMAL);
    UpdateWindow(sheet);
    return sheet;
}
