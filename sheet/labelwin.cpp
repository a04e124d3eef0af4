// The label cell window: draws the label's outline and, when marked, its lines and a red
// cross; a click (or Enter or Space on the cell with the focus) fills or empties it, and in
// Single and Replicate mode prints and closes the sheet. Tab and the arrows move the focus.
#include "sheet/sheet.h"

#include "addresses/addredit.h"
#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "print/printjob.h"
#include "common/int16.h"
#include "common/dialogs.h"
#include "common/state.h"

#include <algorithm>
#include <cstring>
#include <map>

int16_t lastLineCount = 0;
HWND lastFocusedCell = nullptr;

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

// Whether the entry's lines, drawn with the metrics tm, stay inside a cell of w x h: the first
// line one character height down and two average widths in, one width free at the right.
bool linesFit(HDC dc, const LabelCell& e, int w, int h, const TEXTMETRIC& tm) {
    int lines = std::min<int>(e.lineCount, CELL_LINES);
    int pitch = tm.tmHeight + tm.tmExternalLeading;
    if (tm.tmHeight + lines * pitch > h - 2) return false;
    for (int j = 0; j < lines; ++j)
        if (const char* t = e.lineText[j]) {
            int width = LOWORD(GetTextExtent(dc, t, static_cast<int>(std::strlen(t))));
            if (3 * tm.tmAveCharWidth + width > w - 2) return false;
        }
    return true;
}

// The picture is to scale, so a small label cannot hold the screen font: where the lines do
// not fit, a smaller font that makes them fit is selected (and returned, to be deleted), and
// tm holds its metrics. Measured on the window's own device, so that what fits at one desktop
// scale fits at another.
HFONT fitCellFont(HDC dc, const LabelCell& e, int w, int h, TEXTMETRIC& tm, HGDIOBJ& oldFont) {
    if (linesFit(dc, e, w, h, tm)) return nullptr;
    HFONT font = nullptr;
    for (int em = tm.tmHeight - tm.tmInternalLeading - 1; em >= 5; --em) {
        LOGFONT lf{};
        lf.lfHeight = -em;
        HFONT next = CreateFontIndirect(&lf);
        if (!next) break;
        HGDIOBJ was = SelectObject(dc, next);
        if (!font) oldFont = was;
        if (font) DeleteObject(font);
        font = next;
        GetTextMetrics(dc, &tm);
        if (linesFit(dc, e, w, h, tm)) break;
    }
    return font;
}

// The label with the keyboard focus: a dotted frame just inside its outline.
void drawFocus(HDC dc, int16_t w, int16_t h) {
    HPEN dots = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = dots ? SelectObject(dc, dots) : nullptr;
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 3, 3, sub16(w, 3), sub16(h, 3));
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (dots) DeleteObject(dots);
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
            HGDIOBJ oldFont = nullptr;
            HFONT fitted = fitCellFont(dc, *e, w, h, tm, oldFont);
            int16_t x = mul16(2, tm.tmAveCharWidth);
            int16_t pitch = add16(tm.tmHeight, tm.tmExternalLeading);
            for (int j = 0; j < e->lineCount && j < CELL_LINES; ++j) {
                const char* t = e->lineText[j];
                if (!t) continue;
                TextOut(dc, x, add16(tm.tmHeight, mul16(j, pitch)), t,
                        static_cast<int>(std::strlen(t)));
            }
            if (fitted) {
                if (oldFont) SelectObject(dc, oldFont);
                DeleteObject(fitted);
            }
        }
        MoveTo(dc, 4, 4);
        LineTo(dc, sub16(w, 4), sub16(h, 4));
        MoveTo(dc, sub16(w, 4), 4);
        LineTo(dc, 4, sub16(h, 4));
        if (oldPen) SelectObject(dc, oldPen);
    }
    if (GetFocus() == cell) drawFocus(dc, w, h);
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
        // An address typed on the label is not thrown away by a stray click.
        const LabelCell* e = entryOf(cell);
        if (e && e->lineCount > 0 &&
            showMessage(cell, IDS_REMOVE_ADDRESS, "Mardex", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (!IsWindow(cell)) return;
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
    // The keys go on from the label the editor or question was opened on.
    if (IsWindow(cell) && IsWindow(GetParent(cell))) SetFocus(cell);
    HWND sheet = closeAfterClick;
    closeAfterClick = nullptr;
    if (sheet && IsWindow(sheet)) PostMessage(sheet, WM_CLOSE, 0, 0);
}

// The cell window that the key moves the focus to from the cell of entry k, or null. Tab goes
// on in row order (Shift+Tab back) and wraps around the sheet; the arrows go to the neighbour
// in that direction and stop at the sheet's edge; Home and End go to the first and last label.
HWND cellAfterKey(int k, WPARAM key) {
    int n = sheetCellsInUse();
    int columns = currentLayout.columns > 0 ? currentLayout.columns : 1;
    int to = -1;
    switch (key) {
    case VK_TAB: to = GetKeyState(VK_SHIFT) < 0 ? (k + n - 1) % n : (k + 1) % n; break;
    case VK_RIGHT: to = k + 1 < n && (k + 1) % columns != 0 ? k + 1 : -1; break;
    case VK_LEFT: to = k % columns != 0 ? k - 1 : -1; break;
    case VK_DOWN: to = k + columns < n ? k + columns : -1; break;
    case VK_UP: to = k - columns >= 0 ? k - columns : -1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: break;
    }
    return to >= 0 && to < n ? cellTable[to].window : nullptr;
}

void cellKey(HWND cell, WPARAM key, LPARAM lParam) {
    switch (key) {
    // Esc on a cell is the sheet's: it closes the sheet.
    case VK_ESCAPE: PostMessage(GetParent(cell), WM_KEYDOWN, key, lParam); return;
    // Enter and Space act on the label as a click does.
    case VK_RETURN:
    case VK_SPACE: handleClick(cell); return;
    default: break;
    }
    int16_t n = sheetCellsInUse();
    for (int k = 0; k < n; ++k)
        if (cellTable[k].window == cell) {
            HWND to = cellAfterKey(k, key);
            if (to && IsWindow(to)) SetFocus(to);
            return;
        }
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
    case WM_LBUTTONDOWN:
        SetFocus(window);
        handleClick(window);
        return 0;
    case WM_CLOSE:
        deletePens(window);
        DestroyWindow(window);
        return 0;
    case WM_DESTROY: deletePens(window); return 0;
    case WM_KEYDOWN: cellKey(window, wParam, lParam); return 0;
    case WM_SETFOCUS:
        lastFocusedCell = window;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_SIZE:
    case WM_MOVE:
    case WM_COMMAND: return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
