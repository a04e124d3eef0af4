// Opening the address selection window for the file just chosen: a pop-up on the desktop,
// owned by the main window, that becomes addressSelectWindow.
#include "addresses/addrselect.h"

#include "common/int16.h"
#include "common/state.h"

HWND openAddressSelectWindow(HWND owner) {
    RECT rc;
    GetClientRect(GetDesktopWindow(), &rc);
    int16_t W = to16(rc.right - rc.left), H = to16(rc.bottom - rc.top);
    HWND window = CreateWindow(ADDRSELECT_CLASS, ADDRSELECT_TITLE, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                               10, 40, mul16(div16(W, 10), 9), sub16(H, div16(H, 10)), owner, nullptr, appInstance,
                               nullptr);
    addressSelectWindow = window;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return window;
}
