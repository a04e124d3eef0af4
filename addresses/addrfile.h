// The address file in the program: choosing it, loading its entries into the selection
// window's list, and moving the selected entries into the cells of one page.
#pragma once

#include "addresses/addrreader.h"
#include "print/printjob.h"
#include "platform/platform.h"
#include "resources/resource_ids.h"

#include <cstdint>

// The File Open dialog; sets addressFileOpen and addressFilePath. Non-zero when a file was chosen.
int chooseAddressFile(HWND owner);
UINT FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Fills list (the selection window's list) with one entry per record of addressFilePath: 0, or
// -1 when the file is not a text file (reported to the user, nothing loaded).
int loadAddressFile(HWND list);
// Moves the next selected entries of the selection window's list into cells 0, 1, ... (the
// first page from startLabelIndex on); returns the number of cells filled, 1 in Replicate mode.
int16_t fillAddressPage(HWND selectionWindow);
