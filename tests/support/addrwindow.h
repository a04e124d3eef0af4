// Helpers for tests of the address selection window: a fresh profile with a 2 x 5 sheet of
// 4 x 1 inch labels applied, a stand-in main window, and selection windows on address files.
#pragma once

#include "platform/platform.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QTemporaryDir;

struct AddrTestProfile {
    std::unique_ptr<QTemporaryDir> dir;
    QString path(const char* name) const;
};

// A new profile folder (MARDEX_PROFILE_DIR) holding definition lines (the 2 x 5 sheet when
// empty) and win.ini naming printer; loads the settings, applies definition 0, makes a
// stand-in main window, and switches serial numbers on with the usual defaults.
void prepareAddrTest(AddrTestProfile& p, const char* printer = "Recorder,MARDEXREC,REC:",
                     const char* definitions = nullptr);
// A selection window on the file at path (addressFilePath and addressFileOpen set first),
// created with a client area of width x height.
HWND openSelectionOn(const QString& path, int width = 500, int height = 300);
HWND selectionList(HWND window);
std::vector<std::string> listEntries(HWND window);
std::string windowText(HWND window);
