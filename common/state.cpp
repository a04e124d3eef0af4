#include "common/state.h"

#include "labeldefs/labeldefs.h"
#include "common/int16.h"
#include "print/postal.h"
#include "print/printer.h"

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

namespace {

template <size_t N> void readText(FixedText<N>& into, const char* key, const char* def) {
    char buf[N];
    std::memset(buf, 0, N);
    GetPrivateProfileString(PROFILE_SECTION, key, def, buf, static_cast<int>(N), PROFILE_FILE);
    into.set(buf);
}

int16_t readInt(const char* key, int def) {
    return to16(static_cast<long>(GetPrivateProfileInt(PROFILE_SECTION, key, def, PROFILE_FILE)));
}

// True when the profile holds key (with any value, an empty one included).
bool profileHasKey(const char* key) {
    char buf[4];
    GetPrivateProfileString(PROFILE_SECTION, key, "\n", buf, sizeof buf, PROFILE_FILE);
    return std::strcmp(buf, "\n") != 0;
}

// The default layout's margins: those "Use as default" stored with it; a profile written before
// they were stored takes them from the first stored definition of the same sheet, or from the
// built-in sheet's own when it is that one.
void defaultMargins(LabelLayout& layout) {
    if (profileHasKey("InitTopMargin") || profileHasKey("InitLeftMargin") ||
        profileHasKey("InitColumnGap")) {
        readText(layout.topMargin, "InitTopMargin", "");
        readText(layout.leftMargin, "InitLeftMargin", "");
        readText(layout.columnGap, "InitColumnGap", "");
        return;
    }
    for (const LabelDefRecord& d : labelDefs) {
        if (d.brand.empty()) continue;
        if (std::strcmp(d.brand, layout.brand) == 0 &&
            std::strcmp(d.productCode, layout.productCode) == 0 &&
            textToInt16(d.columns) == layout.columns && textToInt16(d.rows) == layout.rows) {
            layout.topMargin = d.topMargin;
            layout.leftMargin = d.leftMargin;
            layout.columnGap = d.columnGap;
            layout.rowGap = d.rowGap;
            return;
        }
    }
    if (std::strcmp(layout.brand, "AVERY") == 0 && std::strcmp(layout.productCode, "5163") == 0 &&
        layout.columns == 2 && layout.rows == 5) {
        layout.topMargin = ".5";
        layout.leftMargin = ".16";
        layout.columnGap = ".19";
    }
}

} // namespace

bool layoutFitsCellTable(int rows, int columns) {
    if (rows < 0 || columns < 0) return false;
    return static_cast<long>(rows) * columns <= CELL_TABLE_SIZE;
}

bool setCellLine(LabelCell& cell, int j, const char* text) {
    if (j < 0 || j >= CELL_LINES) return false;
    size_t n = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return false;
    if (n) std::memcpy(copy, text, n);
    copy[n] = 0;
    std::free(cell.lineText[j]);
    cell.lineText[j] = copy;
    return true;
}

void releaseCellLines(LabelCell& cell) {
    for (char*& t : cell.lineText) {
        std::free(t);
        t = nullptr;
    }
}

void releaseAllCellLines() {
    for (LabelCell& c : cellTable)
        releaseCellLines(c);
}

int32_t readSerialStart(int32_t def) {
    char buf[32];
    GetPrivateProfileString(PROFILE_SECTION, "SerialNumberStart", "", buf, sizeof buf,
                            PROFILE_FILE);
    char* end = nullptr;
    long long v = std::strtoll(buf, &end, 10);
    if (end == buf) return def;
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

int16_t storedSerialStep() {
    char buf[32];
    GetPrivateProfileString(PROFILE_SECTION, "IncrementSerial", "", buf, sizeof buf, PROFILE_FILE);
    char* end = nullptr;
    long long v = std::strtoll(buf, &end, 10);
    if (end == buf || v == 0 || v < INT16_MIN || v > INT16_MAX) return 1;
    return static_cast<int16_t>(v);
}

void keepFirstCharacter(FixedText<5>& filler) {
    size_t n = firstCharacterLength(filler.text);
    std::memset(filler.text + n, 0, filler.capacity - n);
}

bool writeSerialStart(int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(value));
    return WritePrivateProfileString(PROFILE_SECTION, "SerialNumberStart", buf, PROFILE_FILE) != 0;
}

void loadSettings() {
    currentLayout = LabelLayout();
    defaultLayout = LabelLayout();

    readText(defaultLayout.productCode, "InitProductCode", "5163");
    readText(defaultLayout.brand, "InitBrand", "AVERY");
    // The built-in sheet is two columns of five 4 x 2 inch labels: three columns would run off
    // a Letter page.
    defaultLayout.columns = readInt("InitCols", 2);
    defaultLayout.rows = readInt("InitRows", 5);
    // A hand-edited layout larger than the cell table falls back to the built-in 2 x 5 sheet.
    if (!layoutFitsCellTable(defaultLayout.rows, defaultLayout.columns)) {
        defaultLayout.columns = 2;
        defaultLayout.rows = 5;
    }
    defaultLayout.labelType = readInt("InitType", 1);
    defaultLayout.cellCount = mul16(defaultLayout.rows, defaultLayout.columns);
    readText(defaultLayout.width, "InitWidth", "4");
    readText(defaultLayout.height, "InitHeight", "2");

    serialNumbering = readInt("SerialNumber", 1);
    serialNext = serialNextStored = readSerialStart(12);
    readText(serialPrefix, "SerialNumberPrefix", "QuillSW");
    readText(serialFillChar, "SerialNumberFillChar", "*");
    keepFirstCharacter(serialFillChar);
    saveSerial = readInt("SaveSerialNumberValue", 1);
    intelligentFonting = readInt("IntelligentFonting", 1);

    currentLayout.productCode = defaultLayout.productCode;
    currentLayout.brand = defaultLayout.brand;
    currentLayout.width = defaultLayout.width;
    currentLayout.height = defaultLayout.height;
    currentLayout.columns = defaultLayout.columns;
    currentLayout.rows = defaultLayout.rows;
    currentLayout.labelType = defaultLayout.labelType;
    currentLayout.cellCount = defaultLayout.cellCount;

    addressFileOpen = 0;

    FixedText<11> fe;
    readText(fe, "FE", "nnnnnnnnnn;");
    for (int k = 0; k < 10; ++k)
        requiredFields[k] = fe.text[k] == 'f' ? 1 : 0;

    loadChosenFont();
    loadBarCodeSettings();
    loadLabelDefs();
    defaultMargins(defaultLayout);
    currentLayout.topMargin = defaultLayout.topMargin;
    currentLayout.leftMargin = defaultLayout.leftMargin;
    currentLayout.columnGap = defaultLayout.columnGap;
    // "Use as default" stores the row gap with the sheet; a profile written before it has none
    // and keeps the row gap of the matching definition.
    char rowGap[16];
    GetPrivateProfileString(PROFILE_SECTION, "InitRowGap", "\x01", rowGap, sizeof rowGap,
                            PROFILE_FILE);
    if (std::strcmp(rowGap, "\x01") != 0 && isRowGapText(rowGap))
        defaultLayout.rowGap = isZeroRowGap(rowGap) ? "" : rowGap;
    currentLayout.rowGap = defaultLayout.rowGap;

    layOutCellTable();
    int laidOut = currentLayout.rows * currentLayout.columns;
    for (int k = 0; k < laidOut && k < CELL_TABLE_SIZE; ++k)
        releaseCellLines(cellTable[k]);

    fileOkMessage = RegisterWindowMessage("commdlg_FileNameOK");
    maxLineCount = 0;
}

void layOutCellTable() {
    int k = 0;
    for (int r = 0; r < currentLayout.rows; ++r)
        for (int c = 0; c < currentLayout.columns; ++c) {
            // Never past the table, whatever the layout says.
            if (k >= CELL_TABLE_SIZE) return;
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

void restoreLayout() {
    currentLayout.productCode = savedLayout.productCode;
    currentLayout.brand = savedLayout.brand;
    currentLayout.rows = savedLayout.rows;
    currentLayout.labelType = savedLayout.labelType;
    currentLayout.columns = savedLayout.columns;
    currentLayout.cellCount = mul16(currentLayout.rows, currentLayout.columns);
}
