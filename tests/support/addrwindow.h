// Helpers for tests of the address selection window: a fresh profile with a 2 x 5 sheet of
// 4 x 1 inch labels applied, a stand-in main window, and selection windows on address files.
#pragma once

#include "platform/platform.h"
#include "support/profile.h"

#include <QString>

#include <string>
#include <vector>

// A new profile folder holding definition lines (the 2 x 5 sheet when empty) and win.ini
// naming printer; starts a new run, loads the settings, applies definition 0, makes a
// stand-in main window, and switches serial numbers on with the usual defaults.
void prepareAddrTest(ProfileFolder& p, const char* printer = kRecordingPrinter,
                     const char* definitions = nullptr);
// A selection window on the file at path (addressFilePath and addressFileOpen set first),
// created with a client area of width x height.
HWND openSelectionOn(const QString& path, int width = 500, int height = 300);
HWND selectionList(HWND window);
std::vector<std::string> listEntries(HWND window);
std::string windowText(HWND window);
