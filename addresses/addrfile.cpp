// Reading an address file: a line is a run of bytes ended by a control byte, at most 99 bytes;
// a record is the run of lines up to two empty reads in a row; its list entry joins the lines
// with " ** ".
#include "addresses/addrfile.h"

#include "common/int16.h"
#include "common/safetext.h"
#include "common/state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Bytes 0x80 and up are text (UTF-8 names must survive); only bytes below 0x20 end a line.
bool isControlByte(unsigned char c) { return c < 0x20; }

} // namespace

int readTextLine(HFILE file, char* buffer, int size) {
    std::memset(buffer, 0, static_cast<size_t>(size) + 1);
    int n = 0, stored = 0;
    bool ended = false;
    while (n < size) {
        unsigned char c;
        if (_lread(file, &c, 1) != 1) {
            std::memset(buffer, 0, static_cast<size_t>(size) + 1);
            return 0;
        }
        ++n;
        if (isControlByte(c)) {
            ended = true;
            break;
        }
        buffer[stored++] = static_cast<char>(c);
    }
    // A line cut at its length limit never ends inside a character: the bytes of the cut
    // character go back to the file and start the next line.
    if (!ended) {
        int tail = stored - static_cast<int>(utf8CutLength(buffer, static_cast<size_t>(stored)));
        if (tail > 0 && tail < stored && _llseek(file, -tail, SEEK_FROM_CURRENT) >= 0) {
            stored -= tail;
            n -= tail;
            std::memset(buffer + stored, 0, static_cast<size_t>(tail));
        }
    }
    return buffer[0] == 0 ? 1 : n;
}

void readAddressEntries(HFILE file, const std::function<void(const std::string&)>& add) {
    LONG size = _llseek(file, 0, SEEK_FROM_END);
    _llseek(file, 0, SEEK_FROM_START);
    char line[LINE_BYTES + 1];
    // The lines of the record and the entry are reused from record to record, so a long file
    // costs no allocation per line.
    std::string recordLines[RECORD_LINES];
    int count = 0;
    std::string entry;
    auto emit = [&]() {
        if (count > 0 && !recordLines[0].empty()) {
            entry.assign(recordLines[0]);
            for (int j = 1; j < count; ++j) {
                entry += ENTRY_JOINER;
                entry += recordLines[j];
            }
            add(entry);
        }
        count = 0;
    };
    for (;;) {
        int previous = 2, r;
        for (;;) {
            r = readTextLine(file, line, LINE_BYTES);
            if (r <= 0) break;
            if (r == 1) {
                if (previous == 1) break;
                previous = 1;
                continue;
            }
            // A record longer than a cell holds goes on as an entry of its own, so no line
            // of the file is lost from the list.
            if (count == RECORD_LINES) emit();
            recordLines[count++].assign(line);
            previous = r;
        }
        emit();
        if (r <= 0 || _llseek(file, 0, SEEK_FROM_CURRENT) == size) break;
    }
}

std::vector<std::string> splitEntryLines(const char* entry) {
    std::vector<std::string> lines;
    size_t len = std::strlen(entry), start = 0, m = 0;
    while (m < len) {
        if (entry[m] == '*') {
            lines.emplace_back(entry + start, m - start);
            start = m + 3;
            m = start;
        } else {
            ++m;
        }
    }
    lines.emplace_back(start < len ? std::string(entry + start) : std::string());
    // A cell holds ten lines; further pieces (from asterisks inside lines) are not printed.
    if (lines.size() > CELL_LINES) lines.resize(CELL_LINES);
    return lines;
}

long addressesToPrint = 0;
void (*addressPageFilled)(long page, int filled) = nullptr;
long addressPagesFilled = 0;
int16_t startLabelIndex = 0;

int loadAddressFile(HWND list) {
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    HFILE file = _lopen(addressFilePath.c_str(), OF_READ);
    // A file that cannot be opened gives a failed first read: the list stays empty.
    if (file != HFILE_ERROR)
        readAddressEntries(file, [list](const std::string& entry) {
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        });
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    if (file != HFILE_ERROR) _lclose(file);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return 0;
}

namespace {

// Gives a cell its own copies of lines; on a shortage of memory the cell stays empty.
void giveCellLines(LabelCell& cell, const std::vector<std::string>& lines) {
    releaseCellLines(cell);
    cell.lineCount = 0;
    for (size_t j = 0; j < lines.size() && j < CELL_LINES; ++j)
        if (!setCellLine(cell, static_cast<int>(j), lines[j].c_str())) {
            releaseCellLines(cell);
            return;
        }
    cell.lineCount = static_cast<int16_t>(std::min<size_t>(lines.size(), CELL_LINES));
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
    for (int k = 0; k < cells; ++k) cellTable[k].lineCount = 0;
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
    for (; k < n && k < room; ++k) {
        LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(selected[k]), 0);
        // Entries are kept whole, so the buffer takes the entry's own length.
        std::string text(len > 0 ? static_cast<size_t>(len) + 1 : 1, '\0');
        bool read = len >= 0 && SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(selected[k]),
                                            reinterpret_cast<LPARAM>(text.data())) != LB_ERR;
        if (read) {
            SendMessage(list, LB_SETSEL, FALSE, static_cast<LPARAM>(selected[k]));
            // The window being printed from: with two selection windows open, the newest one
            // need not be it.
            showRemaining(selectionWindow, addressesToPrint);
            addressesSelected = sub16(addressesSelected, 1);
            --addressesToPrint;
        }
        std::vector<std::string> lines = splitEntryLines(text.c_str());
        giveCellLines(cellTable[first + k], lines);
        if (replicateMode) {
            for (int r = k + 1; r < cells; ++r) giveCellLines(cellTable[r], lines);
            break;
        }
    }
    int16_t result = replicateMode ? 1 : static_cast<int16_t>(std::min(n, room));
    if (n > 0 && !replicateMode) startLabelIndex = 0;
    if (n > 0) {
        ++addressPagesFilled;
        if (addressPageFilled) addressPageFilled(addressPagesFilled, result);
    }
    return result;
}
