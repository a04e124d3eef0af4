// What every window of the program opens the same way: modal dialogs of its own templates and
// message boxes whose text stands in the string table.
#pragma once

#include "platform/platform.h"

// Runs the dialog template through a procedure instance of proc, handing param to its
// WM_INITDIALOG; returns what the dialog ended with.
int runDialog(HWND owner, LPCSTR templateName, DLGPROC_T proc, LPARAM param = 0);
// Shows string id in a message box captioned "ERROR"; 1 when the string exists, else 0.
int showErrorString(UINT id);
// Shows string id in a message box of caption and style; returns the button pressed.
int showMessage(HWND owner, UINT id, LPCSTR caption, UINT style);
