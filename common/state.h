// The application state shared by every window and dialog: the layout in three copies, the
// cell table, and the flags and values of the run. Plain global data for the whole run.
#pragma once

#include "platform/platform.h"
#include "common/lengths.h"
#include "common/profilekeys.h"
#include "common/safetext.h"
#include "common/serialstore.h"

#include <cstdint>

struct LabelLayout {
    FixedText<50> productCode;
    FixedText<50> brand;
    FixedText<6> height;
    FixedText<6> width;
    int16_t rows = 0;
    int16_t columns = 0;
    int16_t labelType = 0;
    int16_t cellCount = 0;
    FixedText<6> topMargin;
    FixedText<15> leftMargin;
    FixedText<6> columnGap;
    FixedText<26> rowGap;
    int16_t chosenDefNumber = 0;
    // The paper the sheet is made for ("A4", "Letter"); empty: the printer's paper.
    FixedText<16> paper;
    // A catalogue sheet's figures at the maker's precision; a text that still reads as its
    // figure prints from the figure (layoutFigure).
    bool haveExact = false;
    Length exactHeight = 0, exactWidth = 0, exactTop = 0, exactLeft = 0, exactGap = 0,
           exactRowGap = 0;
};

extern LabelLayout currentLayout;
extern LabelLayout defaultLayout;
extern LabelLayout savedLayout;

#define CELL_TABLE_SIZE 150
#define CELL_LINES 10

struct LabelCell {
    HWND window = nullptr;
    int16_t row = 0;
    int16_t column = 0;
    char* lineText[CELL_LINES] = {};
    int16_t lineCount = 0;
    // Lines of its entry past the ten a cell holds, left out (the print job says so).
    int16_t linesLeftOut = 0;
};

extern LabelCell cellTable[CELL_TABLE_SIZE];

// True when a layout of rows x columns labels fits the cell table. Larger layouts are refused
// wherever they would become current.
bool layoutFitsCellTable(int rows, int columns);

// Gives line j of a cell a copy of text of its own (freeing the old one); false when no memory.
bool setCellLine(LabelCell& cell, int j, const char* text);
// Frees the line texts of one cell / of every cell of the table.
void releaseCellLines(LabelCell& cell);
void releaseAllCellLines();

struct PrinterSetup {
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
};

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern int16_t addressFileOpen;
// Room for any path the system can open: a longer path cut short would name another file.
extern FixedText<4096> addressFilePath;
extern HWND addressSelectWindow;
extern int16_t addressesSelected;
extern int16_t multiLabelMode;
extern int16_t replicateMode;
extern int16_t singleCellIndex;
extern int16_t maxLineCount;
extern int16_t requiredFields[10];
extern int16_t serialNumbering;
// 32 bits: a long job must not wrap into negative numbers (a stored 16-bit value reads the same).
extern int32_t serialNext;
// The value of SerialNumberStart that serialNext was last read from or stored as. While the two
// agree, nobody set a number of their own, and a job continues from the stored value, which
// another Mardex may have moved on since.
extern int32_t serialNextStored;
extern int16_t serialIncrement;
extern FixedText<50> serialPrefix;
// One character of any kind: up to four bytes of UTF-8.
extern FixedText<5> serialFillChar;
extern int16_t saveSerial;
extern int16_t intelligentFonting;
extern LOGFONT chosenFont;
extern HFONT printerFont;
extern PrinterSetup printerSetup;
extern DWORD helpContext;
extern UINT fileOkMessage;

// Keeps the first character of a filler text (a whole UTF-8 sequence), drops the rest.
void keepFirstCharacter(FixedText<5>& filler);
// Reads the profile's settings into the state and lays out the cells for the default sheet.
void loadSettings();
// A sheet's figures as its sources hold them (the profile's default, a stored definition, a
// sheet of the catalogue), for setCurrentLayout.
struct SheetFigures {
    const char* brand;
    const char* productCode;
    int rows;
    int columns;
    const char* height;
    const char* width;
    const char* topMargin;
    const char* leftMargin;
    const char* columnGap;
    int labelType = 0;
};
// currentLayout becomes the sheet: its figures and its count of labels, nothing else kept.
void setCurrentLayout(const SheetFigures& sheet);
// Lays out entries 0 .. rows x columns - 1 of the cell table for currentLayout, row by row.
void layOutCellTable();
// Keeps product code, brand, rows, columns and label type of currentLayout in savedLayout.
void snapshotLayout();
// Brings those fields back into currentLayout.
void restoreLayout();
