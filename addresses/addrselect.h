// The address selection window: the records of the open address file in a list, and the
// buttons that print them, set the font, or close the file.
#pragma once

#include "platform/platform.h"
#include "resources/resource_ids.h"

#include <cstdint>

// The class ADDRSELECT_CLASS and the ids of its buttons and list are in resources/resource_ids.h.
#define ADDRSELECT_TITLE "Mardex File Active "

LRESULT ADDRSELECTWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates and shows the selection window for the file just chosen (File, Open), owned by owner,
// and makes it addressSelectWindow.
HWND openAddressSelectWindow(HWND owner);
// The selection window on the address file at path (given when the program starts with it), as
// File, Open makes it for a chosen file.
HWND openAddressFileWindow(HWND owner, const char* path);

// Shows the window's selection count again in its title, with the first free label of a partly
// used sheet when one is set (startLabelIndex).
void refreshSelectionTitle(HWND window);

// What the print buttons run with the window as owner: printLabels, unless the command line
// put in its own job (its printer and copies, no Print dialog).
typedef int16_t (*ADDRPRINTPROC)(HWND owner);
extern ADDRPRINTPROC addressPrintProc;
