// The address selection window: the records of the open address file in a list, and the
// buttons that print them, set the font, or close the file.
#pragma once

#include "platform/platform.h"

#include <cstdint>

#define ADDRSELECT_CLASS "AddrSelectWin"
#define ADDRSELECT_TITLE "Mardex File Active "

// Buttons of the window (the list is ADDRESS_LIST_ID, addresses/addrfile.h).
#define IDC_ADDR_PRINT 120
#define IDC_ADDR_FONTS 123
#define IDC_ADDR_PRINTALL 503
#define IDC_ADDR_CLOSE 504
#define IDC_ADDR_SERIAL 507
#define IDC_ADDR_REPLICATE 509

LRESULT ADDRSELECTWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates and shows the selection window for the file just chosen (File, Open), owned by owner,
// and makes it addressSelectWindow.
HWND openAddressSelectWindow(HWND owner);

// Shows the window's selection count again in its title, with the first free label of a partly
// used sheet when one is set (startLabelIndex).
void refreshSelectionTitle(HWND window);

// What the print buttons run with the window as owner: printLabels, unless the command line
// put in its own job (its printer and copies, no Print dialog).
typedef int16_t (*ADDRPRINTPROC)(HWND owner);
extern ADDRPRINTPROC addressPrintProc;

// Registers the class "AddrSelectWin" for runs without the main window (the command line,
// tests); the windowed start-up registers it with the other classes. True when it exists.
BOOL registerAddrSelectClass();
