// The label sheet window: lays out one cell window per label and, in Multiple mode, the row of
// Print/OK, Close and Fonts... buttons; disables the main window while it is open.
#include "sheet/sheet.h"

#include "print/printer.h"
#include "print/printjob.h"
#include "common/int16.h"
#include "common/state.h"

namespace {

// The buttons of the open sheet; none unless it was created in Multiple mode.
HWND sheetButtons[3];

HWND makeButton(HWND sheet, int id, const char* text, int x, const ScaledSheet& g) {
    return CreateWindow("button", text, WS_CHILD | WS_VISIBLE, x, g.buttonTop, g.buttonWidth,
                        g.buttonHeight, sheet, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                        appInstance, nullptr);
}

void createButtons(HWND sheet, const ScaledSheet& g) {
    int16_t s = to16(g.buttonSpacing), bw = to16(g.buttonWidth);
    sheetButtons[0] = makeButton(sheet, IDC_SHEET_PRINT, addressFileOpen ? "&OK" : "&Print", s, g);
    sheetButtons[1] = makeButton(sheet, IDC_SHEET_CLOSE, "&Close", add16(mul16(2, s), bw), g);
    sheetButtons[2] =
        makeButton(sheet, IDC_SHEET_FONTS, "&Fonts...", add16(mul16(2, bw), mul16(3, s)), g);
}

void createSheet(HWND sheet) {
    RECT r;
    GetClientRect(sheet, &r);
    // The picture is to scale (the sheet's own proportions), not the 8 x 11 grid of equal
    // rows, so that a label looks on screen as it does on paper.
    ScaledSheet g = computeScaledSheet(r.right - r.left, r.bottom - r.top);
    int16_t n = sheetCellsInUse();
    // A Single or Replicate sheet prints what one click gives: lines left from an earlier
    // sheet would only block its cells, so it starts empty. A Multiple sheet keeps them.
    if (multiLabelMode == 0 || replicateMode != 0)
        for (int k = 0; k < n; ++k) {
            releaseCellLines(cellTable[k]);
            cellTable[k].lineCount = 0;
        }
    for (int k = 0; k < n; ++k) {
        POINT p = scaledCellOrigin(g, k);
        HWND cell = CreateWindow(LABEL_WIN_CLASS, "", WS_CHILD | WS_VISIBLE, p.x, p.y, g.cellWidth,
                                 g.cellHeight, sheet, nullptr, appInstance, nullptr);
        cellTable[k].window = cell;
        // A cell that still holds lines (a sheet closed or a print cancelled before) shows
        // them, so that what the sheet shows is what Print prints.
        if (cell && cellTable[k].lineCount > 0) SetWindowWord(cell, CELL_MARK_WORD, 1);
        ShowWindow(cell, SW_SHOWNORMAL);
        UpdateWindow(cell);
    }
    for (HWND& b : sheetButtons)
        b = nullptr;
    if (multiLabelMode == 1 && replicateMode == 0) createButtons(sheet, g);

    if (multiLabelMode == 1 && replicateMode == 0) helpContext = IDM_QUICK_MULTIPLE;
    if (replicateMode != 0) helpContext = IDM_QUICK_REPLICATE;
    if (multiLabelMode == 0) helpContext = IDM_QUICK_SINGLE;
    EnableWindow(GetParent(sheet), FALSE);
    // The keyboard starts on the first label.
    lastFocusedCell = n > 0 ? cellTable[0].window : nullptr;
    if (lastFocusedCell) SetFocus(lastFocusedCell);
}

// The paper under the labels, white with a grey edge, so that margins read as on the sheet.
void paintPaper(HWND sheet) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(sheet, &ps);
    RECT r;
    GetClientRect(sheet, &r);
    RECT paper = scaledPaper(computeScaledSheet(r.right - r.left, r.bottom - r.top));
    HPEN edge = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ oldPen = edge ? SelectObject(dc, edge) : nullptr;
    Rectangle(dc, paper.left, paper.top, paper.right, paper.bottom);
    if (oldPen) SelectObject(dc, oldPen);
    if (edge) DeleteObject(edge);
    EndPaint(sheet, &ps);
}

// The sheet passes the focus on to the label that had it last.
void focusCell(HWND sheet) {
    HWND cell = lastFocusedCell;
    if (!cell || !IsWindow(cell) || GetParent(cell) != sheet)
        cell = sheetCellsInUse() > 0 ? cellTable[0].window : nullptr;
    if (cell && IsWindow(cell) && GetParent(cell) == sheet) SetFocus(cell);
}

void closeSheet(HWND sheet) {
    if (deferSheetClose(sheet)) return;
    int16_t n = sheetCellsInUse();
    for (int k = 0; k < n; ++k) {
        HWND cell = cellTable[k].window;
        if (cell && IsWindow(cell) && GetParent(cell) == sheet) SendMessage(cell, WM_CLOSE, 0, 0);
        if (cell && !IsWindow(cell)) cellTable[k].window = nullptr;
    }
    for (HWND& b : sheetButtons) {
        if (b && IsWindow(b)) SendMessage(b, WM_CLOSE, 0, 0);
        b = nullptr;
    }
    EnableWindow(GetParent(sheet), TRUE);
    DestroyWindow(sheet);
}

// The sheet is going away (by its close, or with the main window at exit): its cells and
// buttons no longer have windows.
void forgetSheetWindows(HWND sheet) {
    for (int k = 0; k < CELL_TABLE_SIZE; ++k) {
        HWND cell = cellTable[k].window;
        if (cell && (!IsWindow(cell) || GetParent(cell) == sheet)) cellTable[k].window = nullptr;
    }
    for (HWND& b : sheetButtons)
        if (b && (!IsWindow(b) || GetParent(b) == sheet)) b = nullptr;
}

void sheetCommand(HWND sheet, WPARAM id) {
    switch (id) {
    // The cells that hold lines are printed, whatever cell a Single sheet used before.
    // With nothing to print the sheet stays open (after the message), to be filled.
    case IDC_SHEET_PRINT:
        if (!labelsToPrint(sheet)) {
            printLabels(sheet);
            break;
        }
        printLabels(sheet);
        PostMessage(sheet, WM_CLOSE, 0, 0);
        break;
    case IDC_SHEET_CLOSE: PostMessage(sheet, WM_CLOSE, 0, 0); break;
    case IDC_SHEET_FONTS: chooseFonts(sheet); break;
    default: break;
    }
}

} // namespace

int16_t sheetCellsInUse() {
    int16_t n = currentLayout.cellCount;
    if (n < 0) return 0;
    return n > CELL_TABLE_SIZE ? static_cast<int16_t>(CELL_TABLE_SIZE) : n;
}

LRESULT SHEETPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: createSheet(window); return 0;
    case WM_PAINT: paintPaper(window); return 0;
    case WM_MOVE:
    case WM_SIZE: return 0;
    case WM_CLOSE: closeSheet(window); return 0;
    case WM_DESTROY: forgetSheetWindows(window); return 0;
    case WM_SETFOCUS: focusCell(window); return 0;
    case WM_COMMAND: sheetCommand(window, wParam); return 0;
    case WM_KEYDOWN:
        // Esc closes the sheet, as its Close button does.
        if (wParam == VK_ESCAPE) PostMessage(window, WM_CLOSE, 0, 0);
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
