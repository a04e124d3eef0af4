// Serial numbering and preferences: the dialogs ON_SERIAL, SERIALNUMSET and SETTINGS.
#pragma once

#include "platform/platform.h"

// Runs ON_SERIAL modally, owned by owner (the main window, the address selection window or the
// preferences dialog); its result is not used.
void runSerialDialog(HWND owner);
// Stores the serial settings as the defaults of later runs (five keys; never the next number).
int writeSerialDefaults();

BOOL ONSERIALMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SERIALNUMSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SETTINGSMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
