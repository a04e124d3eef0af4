// The common sheets dialog: picking a built-in sheet fills the Label dialog's nine fields.
#pragma once

#include "platform/platform.h"

BOOL SHEETCATALOGMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog over the Label dialog labelDialog; 1 when a sheet was chosen and its figures
// now stand in the Label dialog's fields (Add then stores them as for typed values).
int chooseCatalogSheet(HWND labelDialog);
