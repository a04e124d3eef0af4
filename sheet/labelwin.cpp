// The label cell window: draws the label's outline and, when marked, its lines and a red
// cross; a click fills or empties it, and in Single and Replicate mode prints and closes the
// sheet.
#include "sheet/sheet.h"

#include "addresses/addredit.h"
#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "print/printjob.h"
#include "common/int16.h"
#include "common/dialogs.h"
#include "common/state.h"

#include <cstring>
#include <map>

int16_t lastLineCount = 0;

namespace {

// A click is being handled: its editor or print is open. The dialogs do not block the rest of
// the sheet, so further clicks wait for it, and a close of the sheet comes after it.
bool clickRunning = false;
HWND closeAfterClick = nullptr;

// The two red pens of each cell window: 4 pixels wide for sheets of up to 3 columns, 1 pixel
// for wider ones.
struct CellPens {
    HPEN thick = nullptr;
    HPEN thin = nullptr;
};
std::map<HWND, CellPens> cellPens;

void createPens(HWND cell) {
    CellPens& p = cellPens[cell];
    p.thick = CreatePen(PS_SOLID, 4, RGB(255, 0, 0));
    p.thin = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
}

void deletePens(HWND cell) {
    auto it = cellPens.find(cell);
    if (it == cellPens.end()) return;
    if (it->second.thick) DeleteObject(it->second.thick);
    if (it->second.thin) DeleteObject(it->second.thin);
    cellPens.erase(it);
}

// This window's entry among the cells in use, or null.
LabelCell* entryOf(HWND cell) {
    int16_t n = sheetCellsInUse();
    for (int k = 0; k < n; ++k)
        if (cellTable[k].window == cell) return &cellTable[k];
    return nullptr;
}

void paintCell(HWND cell) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(cell, &ps);
    RECT r;
    GetClientRect(cell, &r);
    int16_t w = to16(r.right), h = to16(r.bottom);
    Rectangle(dc, 1, 1, sub16(w, 1), sub16(h, 1));
    if (GetWindowWord(cell, CELL_MARK_WORD) != 0) {
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        const CellPens& pens = cellPens[cell];
        HPEN pen = currentLayout.columns <= 3 ? pens.thick : pens.thin;
        HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
        if (const LabelCell* e = entryOf(cell)) {
            int16_t x = mul16(2, tm.tmAveCharWidth);
            int16_t pitch = add16(tm.tmHeight, tm.tmExternalLeading);
            for (int j = 0; j < e->lineCount && j < CELL_LINES; ++j) {
                const char* t = e->lineText[j];
                if (!t) continue;
                TextOut(dc, x, add16(tm.tmHeight, mul16(j, pitch)), t,
                        static_cast<int>(std::strlen(t)));
            }
        }
        MoveTo(dc, 4, 4);
        LineTo(dc, sub16(w, 4), sub16(h, 4));
        MoveTo(dc, sub16(w, 4), 4);
        LineTo(dc, 4, sub16(h, 4));
        if (oldPen) SelectObject(dc, oldPen);
    }
    EndPaint(cell, &ps);
}

// The entry takes copies of the address line buffers, up to the first empty one.
void fillEntry(LabelCell& e) {
    releaseCellLines(e);
    for (int j = 0; j < 6 && addressLines[j][0]; ++j)
        setCellLine(e, j, addressLines[j]);
    e.lineCount = lastLineCount;
}

void emptyCell(HWND cell) {
    SetWindowWord(cell, CELL_MARK_WORD, 0);
    int16_t n = sheetCellsInUse();
    for (int k = 0; k < n; ++k)
        if (cellTable[k].window == cell) {
            cellTable[k].lineCount = 0;
            releaseCellLines(cellTable[k]);
        }
}

// Marks the cell and gives it (in Replicate mode every cell) the address typed. A click that
// brought no address leaves the clicked entry with nothing to print and the others as they are.
void fillCells(HWND cell, int result) {
    SetWindowWord(cell, CELL_MARK_WORD, 1);
    int16_t n = sheetCellsInUse();
    for (int k = 0; k < n; ++k) {
        LabelCell& e = cellTable[k];
        if (e.window == cell) {
            if (multiLabelMode == 0) singleCellIndex = static_cast<int16_t>(k);
            if (result > 0)
                fillEntry(e);
            else
                e.lineCount = 0;
            if (replicateMode == 0) break;
        } else if (replicateMode != 0 && result > 0) {
            fillEntry(e);
        }
    }
}

void clickCell(HWND cell) {
    HWND sheet = GetParent(cell);
    int result = 0;
    if (GetWindowWord(cell, CELL_MARK_WORD) != 0) {
        emptyCell(cell);
    } else {
        if (addressFileOpen == 0) {
            result = runDialog(cell, DLG_ADDR_DE, ADDRENTERMSGPROC);
            if (result > 0) {
                lastLineCount = static_cast<int16_t>(formatAddressLines());
                if (lastLineCount > maxLineCount) maxLineCount = lastLineCount;
            }
        }
        if (!IsWindow(cell)) return;
        fillCells(cell, result);
        // A Single click while an address file is open chooses the first free label of a
        // partly used sheet: the next print from the file starts there.
        if (addressFileOpen != 0 && multiLabelMode == 0 && replicateMode == 0) {
            startLabelIndex = singleCellIndex;
            refreshSelectionTitle(addressSelectWindow);
        }
    }
    InvalidateRect(cell, nullptr, FALSE);
    bool closes = multiLabelMode == 0 || replicateMode != 0;
    if (result > 0 && closes) printLabels(cell);
    if (closes && IsWindow(sheet)) PostMessage(sheet, WM_CLOSE, 0, 0);
    if (replicateMode != 0) replicateMode = 0;
}

void handleClick(HWND cell) {
    if (clickRunning) {
        MessageBeep(0);
        return;
    }
    clickRunning = true;
    clickCell(cell);
    clickRunning = false;
    HWND sheet = closeAfterClick;
    closeAfterClick = nullptr;
    if (sheet && IsWindow(sheet)) PostMessage(sheet, WM_CLOSE, 0, 0);
}

} // namespace

bool deferSheetClose(HWND sheet) {
    if (!clickRunning) return false;
    closeAfterClick = sheet;
    return true;
}

LRESULT LABELWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        createPens(window);
        SetWindowWord(window, CELL_MARK_WORD, 0);
        return 0;
    case WM_PAINT: paintCell(window); return 0;
    case WM_LBUTTONDOWN: handleClick(window); return 0;
    case WM_CLOSE:
        deletePens(window);
        DestroyWindow(window);
        return 0;
    case WM_DESTROY: deletePens(window); return 0;
    case WM_KEYDOWN:
        // Esc on a cell is the sheet's: it closes the sheet.
        if (wParam == VK_ESCAPE) PostMessage(GetParent(window), WM_KEYDOWN, wParam, lParam);
        return 0;
    case WM_SIZE:
    case WM_MOVE:
    case WM_COMMAND: return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
