// The address file: choosing it, reading its records into list entries, and moving the
// selected entries into the cells of one page.
#pragma once

#include "platform/platform.h"
#include "resources/resource_ids.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The joiner between the lines of a record in its list entry.
#define ENTRY_JOINER " ** "
// Bytes of one line of the file, and lines of one record.
#define LINE_BYTES 99
#define RECORD_LINES 10

// The File Open dialog; sets addressFileOpen and addressFilePath. Non-zero when a file was chosen.
int chooseAddressFile(HWND owner);
UINT FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// One line of the file into buffer (size + 1 bytes): 0 at the end of the file or on a failed
// read, 1 for an empty read, otherwise the bytes consumed with the control byte.
int readTextLine(HFILE file, char* buffer, int size);
// Reads every record of an open file and hands each non-empty list entry to add, in file order.
void readAddressEntries(HFILE file, const std::function<void(const std::string&)>& add);
// The lines of a list entry, as the page fill gives them to a cell (at most CELL_LINES).
std::vector<std::string> splitEntryLines(const char* entry);

// Fills list (the selection window's list) with one entry per record of addressFilePath.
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
