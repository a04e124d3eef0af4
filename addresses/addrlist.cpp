// The address file's entries in the selection window's list, and the page fill that moves the
// selected ones into the cells.
#include "addresses/addrfile.h"

#include "addresses/addrsource.h"
#include "common/int16.h"
#include "common/state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int loadAddressFile(HWND list) {
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    HFILE file = _lopen(addressFilePath.c_str(), OF_READ);
    // A file that cannot be opened gives a failed first read: the list stays empty.
    // The kind of file (records of lines, CSV, vCard) picks the reader; each gives the same
    // list entries.
    std::string notice;
    AddressRead read = readAnyAddressEntries(
        file, addressFilePath.c_str(),
        [list](const std::string& entry) {
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        },
        notice);
    // A file that could not be read to its end shows none of it: a part of a list printed as
    // if it were the whole would lose the rest unseen.
    bool cut = read == ADDRESSES_FAILED && file != HFILE_ERROR;
    if (read == ADDRESSES_NOT_TEXT || read == ADDRESSES_REFUSED || cut)
        SendMessage(list, LB_RESETCONTENT, 0, 0);
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    if (file != HFILE_ERROR) _lclose(file);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (read == ADDRESSES_NOT_TEXT) {
        // A program or an image would make thousands of labels of garbage.
        std::string text = std::string(addressFilePath.c_str()) + " is not a text address file";
        MessageBox(mainWindow, text.c_str(), "ERROR", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    if (read == ADDRESSES_REFUSED) {
        MessageBox(mainWindow, notice.c_str(), "ERROR", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    if (cut) {
        // An interrupted read (the command line's Ctrl+C) is said by the one who interrupted.
        if (!notice.empty()) MessageBox(mainWindow, notice.c_str(), "ERROR", MB_OK | MB_ICONSTOP);
        return -1;
    }
    if (!notice.empty())
        MessageBox(GetParent(list), notice.c_str(), "Mardex", MB_OK | MB_ICONASTERISK);
    return 0;
}

namespace {

// Gives a cell its own copies of lines; on a shortage of memory the cell stays empty.
void giveCellLines(LabelCell& cell, const std::vector<std::string>& lines) {
    releaseCellLines(cell);
    cell.lineCount = 0;
    cell.linesLeftOut = 0;
    for (size_t j = 0; j < lines.size() && j < CELL_LINES; ++j)
        if (!setCellLine(cell, static_cast<int>(j), lines[j].c_str())) {
            releaseCellLines(cell);
            return;
        }
    cell.lineCount = static_cast<int16_t>(std::min<size_t>(lines.size(), CELL_LINES));
    // A cell holds ten lines; the print job counts the label whose further lines it leaves out.
    cell.linesLeftOut = static_cast<int16_t>(std::min<size_t>(lines.size() - cell.lineCount, 999));
}

void showRemaining(HWND window, long remaining) {
    char title[256];
    std::snprintf(title, sizeof title, "Mardex- %s:%s - Addresses selected = %ld",
                  currentLayout.brand.c_str(), currentLayout.productCode.c_str(), remaining);
    SetWindowText(window, title);
}

} // namespace

int16_t fillAddressPage(HWND selectionWindow) {
    int cells = std::clamp<int>(currentLayout.cellCount, 0, CELL_TABLE_SIZE);
    for (int k = 0; k < cells; ++k)
        cellTable[k].lineCount = cellTable[k].linesLeftOut = 0;
    // A partly used sheet: the first page starts at its first free label.
    int first = replicateMode || cells < 1 ? 0 : std::clamp<int>(startLabelIndex, 0, cells - 1);
    int room = cells - first;
    HWND list = GetDlgItem(selectionWindow, IDC_ADDRESS_LIST);
    int selected[CELL_TABLE_SIZE];
    LRESULT got = list ? SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(room),
                                     reinterpret_cast<LPARAM>(selected))
                       : 0;
    int n = got > 0 ? static_cast<int>(std::min<LRESULT>(got, room)) : 0;
    int k = 0;
    // The title shows the count before the page's last entry was taken; it is set once per
    // page, since a window manager redraws the title bar for every change.
    long shown = -1;
    for (; k < n && k < room; ++k) {
        LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected[k]), 0);
        // Entries are kept whole, so the buffer takes the entry's own length.
        std::string text(len > 0 ? static_cast<size_t>(len) + 1 : 1, '\0');
        bool read = len >= 0 && SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(selected[k]),
                                            reinterpret_cast<LPARAM>(text.data())) != LB_ERR;
        if (read) {
            SendMessage(list, LB_SETSEL, FALSE, static_cast<LPARAM>(selected[k]));
            shown = addressesToPrint;
            addressesSelected = sub16(addressesSelected, 1);
            --addressesToPrint;
        }
        std::vector<std::string> lines = splitEntryLines(text.c_str());
        giveCellLines(cellTable[first + k], lines);
        if (replicateMode) {
            for (int r = k + 1; r < cells; ++r)
                giveCellLines(cellTable[r], lines);
            break;
        }
    }
    // The window being printed from: with two selection windows open, the newest one need
    // not be it.
    if (shown >= 0) showRemaining(selectionWindow, shown);
    int16_t result = replicateMode ? 1 : static_cast<int16_t>(std::min(n, room));
    if (n > 0 && !replicateMode) startLabelIndex = 0;
    if (n > 0) {
        ++addressPagesFilled;
        if (addressPageFilled) addressPageFilled(addressPagesFilled, result);
    }
    return result;
}
