// The postal bar code dialog, Settings, Bar Code...
#pragma once

#include "platform/platform.h"

BOOL BARCODEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog; 1 when OK stored a choice, 0 when Cancel kept the one there was.
int openBarCodeDialog(HWND owner);
