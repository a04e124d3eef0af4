// The printer calibration dialog, opened from the Preferences dialog's Calibrate... button.
#pragma once

#include "platform/platform.h"

BOOL CALIBRATEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog for the printer in use; 1 when a calibration was stored.
int openCalibrationDialog(HWND owner);
// A distance typed by the user: inches ("1.22", "1.22 in") or millimetres ("31 mm"); false
// when the text is no such distance.
bool parseMeasuredDistance(const char* text, double& inches);
