/*
 * Defines the storage behind the shared run state and the routines that fill it. loadSettings
 * reads the profile into defaultLayout, passes those figures through setCurrentLayout into
 * currentLayout, and then layOutCellTable numbers the cells from currentLayout. A layout must
 * therefore be current before the table is laid out. snapshotLayout and restoreLayout carry a few
 * fields through savedLayout and back. Line texts are heap copies owned by their cells:
 * setCellLine replaces them and releaseCellLines frees them.
 */
#include "common/state.h"

#include "common/int16.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

LabelLayout currentLayout;
LabelLayout defaultLayout;
LabelLayout savedLayout;
LabelCell cellTable[CELL_TABLE_SIZE];

HINSTANCE appInstance = nullptr;
HWND mainWindow = nullptr;
int16_t addressFileOpen = 0;
FixedText<4096> addressFilePath;
HWND addressSelectWindow = nullptr;
int16_t addressesSelected = 0;
int16_t multiLabelMode = 0;
int16_t replicateMode = 0;
int16_t singleCellIndex = 0;
int16_t maxLineCount = 0;
int16_t requiredFields[10] = {};
int16_t serialNumbering = 0;
int32_t serialNext = 0;
int32_t serialNextStored = 0;
int16_t serialIncrement = 0;
FixedText<50> serialPrefix;
FixedText<5> serialFillChar;
int16_t saveSerial = 0;
int16_t intelligentFonting = 0;
LOGFONT chosenFont = {};
HFONT printerFont = nullptr;
PrinterSetup printerSetup;
DWORD helpContext = 0;
UINT fileOkMessage = 0;

bool layoutFitsCellTable(int rows, int columns) {
    if (rows < 0 || columns < 0) return false;
    // A product of exactly 150 still fits, so 15 x 10 passes and 151 x 1 does not; zero rows or
    // columns pass too.
    return static_cast<long>(rows) * columns <= CELL_TABLE_SIZE;
}

bool setCellLine(LabelCell& cell, int j, const char* text) {
    if (j < 0 || j >= CELL_LINES) return false;
    // A null text is stored as an empty string, so after success the line pointer is never null.
    size_t n = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return false;
    if (n) std::memcpy(copy, text, n);
    copy[n] = 0;
    // The old text goes only after the copy is complete, so a failed allocation leaves the line
    // unchanged and text may point into the line being replaced.
    std::free(cell.lineText[j]);
    cell.lineText[j] = copy;
    return true;
}

void releaseCellLines(LabelCell& cell) {
    for (char*& t : cell.lineText) {
        std::free(t);
        // Clearing the pointer lets a later release or setCellLine call free it again without
        // harm.
        t = nullptr;
    }
}

void releaseAllCellLines() {
    for (LabelCell& c : cellTable)
        releaseCellLines(c);
}

void keepFirstCharacter(FixedText<5>& filler) {
    size_t n = firstCharacterLength(filler.text);
    // Zeroing the whole tail, not just one byte, leaves nothing of the dropped characters in the
    // buffer.
    std::memset(filler.text + n, 0, filler.capacity - n);
}

void loadSettings() {
    currentLayout = LabelLayout();
    defaultLayout = LabelLayout();

    readKey(defaultLayout.productCode, keys::initProductCode);
    readKey(defaultLayout.brand, keys::initBrand);
    // The built-in sheet is two columns of five 4 x 2 inch labels: three columns would run off
    // a Letter page.
    defaultLayout.columns = readKeyInt16(keys::initCols);
    defaultLayout.rows = readKeyInt16(keys::initRows);
    // A hand-edited layout larger than the cell table falls back to the built-in 2 x 5 sheet.
    if (!layoutFitsCellTable(defaultLayout.rows, defaultLayout.columns)) {
        // Negative counts land here as well, since layoutFitsCellTable refuses them.
        defaultLayout.columns = 2;
        defaultLayout.rows = 5;
    }
    defaultLayout.labelType = readKeyInt16(keys::initType);
    // Computed after the fallback so that it agrees with the final figures, 5 x 2 = 10 for the
    // built-in sheet.
    defaultLayout.cellCount = mul16(defaultLayout.rows, defaultLayout.columns);
    readKey(defaultLayout.width, keys::initWidth);
    readKey(defaultLayout.height, keys::initHeight);

    serialNumbering = readKeyInt16(keys::serialNumber);
    // Both start equal, which marks the number as not set by the user; 12 applies when the profile
    // holds none.
    serialNext = serialNextStored = readSerialStart(12);
    readKey(serialPrefix, keys::serialPrefix);
    readKey(serialFillChar, keys::serialFillChar);
    keepFirstCharacter(serialFillChar);
    saveSerial = readKeyInt16(keys::saveSerialValue);
    intelligentFonting = readKeyInt16(keys::intelligentFonting);

    // The margins come with the stored definitions, at start-up (useDefaultMargins).
    const LabelLayout& d = defaultLayout;
    setCurrentLayout(
        {d.brand, d.productCode, d.rows, d.columns, d.height, d.width, "", "", "", d.labelType});
    addressFileOpen = 0;

    FixedText<11> fe;
    readKey(fe, keys::requiredFieldsKey);
    // Each position stands for one field: a text of "xfx" sets requiredFields[1] and leaves 0 and
    // 2 clear.
    for (int k = 0; k < 10; ++k)
        requiredFields[k] = fe.text[k] == 'f' ? 1 : 0;

    layOutCellTable();
    int laidOut = currentLayout.rows * currentLayout.columns;
    // layOutCellTable leaves line texts alone, so they are freed separately here.
    for (int k = 0; k < laidOut && k < CELL_TABLE_SIZE; ++k)
        releaseCellLines(cellTable[k]);

    // The common file dialogs send this registered message to their owner or hook when the user
    // confirms a file name.
    fileOkMessage = RegisterWindowMessage("commdlg_FileNameOK");
    maxLineCount = 0;
}

void setCurrentLayout(const SheetFigures& sheet) {
    // The reset comes first, so the texts in sheet must not point into currentLayout. Row gap,
    // paper and exact figures return to their defaults; a caller that needs them sets them
    // afterwards, as useCatalogSheet does.
    currentLayout = LabelLayout();
    currentLayout.brand = sheet.brand;
    currentLayout.productCode = sheet.productCode;
    currentLayout.rows = to16(sheet.rows);
    currentLayout.columns = to16(sheet.columns);
    currentLayout.cellCount = mul16(sheet.rows, sheet.columns);
    currentLayout.height = sheet.height;
    currentLayout.width = sheet.width;
    currentLayout.topMargin = sheet.topMargin;
    currentLayout.leftMargin = sheet.leftMargin;
    currentLayout.columnGap = sheet.columnGap;
    currentLayout.labelType = to16(sheet.labelType);
}

void layOutCellTable() {
    int k = 0;
    for (int r = 0; r < currentLayout.rows; ++r)
        for (int c = 0; c < currentLayout.columns; ++c) {
            // Never past the table, whatever the layout says.
            if (k >= CELL_TABLE_SIZE) return;
            // Entry k is row x columns + column: with two columns, row 3, column 1 is entry 7.
            cellTable[k].window = nullptr;
            cellTable[k].row = static_cast<int16_t>(r);
            cellTable[k].column = static_cast<int16_t>(c);
            ++k;
        }
}

void snapshotLayout() {
    savedLayout = LabelLayout();
    savedLayout.productCode = currentLayout.productCode;
    savedLayout.brand = currentLayout.brand;
    savedLayout.rows = currentLayout.rows;
    savedLayout.labelType = currentLayout.labelType;
    savedLayout.columns = currentLayout.columns;
    savedLayout.cellCount = mul16(savedLayout.rows, savedLayout.columns);
}

// Sizes, margins and paper stay as currentLayout has them, and the cell table keeps its old rows
// and columns until layOutCellTable runs again.
void restoreLayout() {
    currentLayout.productCode = savedLayout.productCode;
    currentLayout.brand = savedLayout.brand;
    currentLayout.rows = savedLayout.rows;
    currentLayout.labelType = savedLayout.labelType;
    currentLayout.columns = savedLayout.columns;
    currentLayout.cellCount = mul16(currentLayout.rows, currentLayout.columns);
}
