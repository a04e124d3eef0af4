// Opening the address selection window for the file just chosen: a pop-up on the desktop,
// owned by the main window, that becomes addressSelectWindow.
#include "addresses/addrselect.h"

#include "common/int16.h"
#include "common/state.h"

namespace {
// How far each further selection window stands from the last one, so that none covers the
// one before it exactly.
const int CASCADE_STEP = 24;
} // namespace

HWND openAddressSelectWindow(HWND owner) {
    RECT rc;
    GetClientRect(GetDesktopWindow(), &rc);
    int16_t W = to16(rc.right - rc.left), H = to16(rc.bottom - rc.top);
    int16_t width = mul16(div16(W, 10), 9), height = sub16(H, div16(H, 10));
    int x = 10, y = 40;
    if (addressSelectWindow && IsWindow(addressSelectWindow)) {
        RECT last;
        GetWindowRect(addressSelectWindow, &last);
        x = last.left + CASCADE_STEP;
        y = last.top + CASCADE_STEP;
        // Off the desktop: back to the first place, which the last window no longer holds.
        if (x + width > W || y + height > H) {
            x = 10;
            y = 40;
        }
    }
    HWND window = CreateWindow(ADDRSELECT_CLASS, ADDRSELECT_TITLE,
                               WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, x, y, width, height,
                               owner, nullptr, appInstance, nullptr);
    addressSelectWindow = window;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}

HWND openAddressFileWindow(HWND owner, const char* path) {
    addressFilePath = path;
    addressFileOpen = 1;
    return openAddressSelectWindow(owner);
}
