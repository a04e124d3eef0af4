// The address file in the program: choosing it, loading its entries into the selection
// window's list, and moving the selected entries into the cells of one page.
#pragma once

#include "addresses/addrreader.h"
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

// The first free label of a partly used sheet: the cell (from 0, row by row) that the next
// page filled from an address file starts at; cells before it stay empty. Back to 0 once a
// page has used it. Replicate ignores it and leaves it for the next print.
extern int16_t startLabelIndex;

// The addresses still to print, counted past 16 bits for the titles of long files; set with
// addressesSelected when a print starts, lowered with it by the page fill.
extern long addressesToPrint;
// Called after every page fill with the page's number (from 1) and the cells filled, while a
// print runs; the command line shows its progress line from it. Null: nothing is called.
extern void (*addressPageFilled)(long page, int filled);
extern long addressPagesFilled;
