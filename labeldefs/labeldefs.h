// The store of label definitions kept in the profile as LabelDef0, LabelDef1, ...
#pragma once

#include "platform/platform.h"
#include "common/safetext.h"

#include <cstdint>
#include <string>
#include <vector>

struct LabelDefRecord {
    FixedText<50> productCode;
    FixedText<50> brand;
    FixedText<6> height;
    FixedText<6> width;
    FixedText<6> columnGap;
    FixedText<15> topMargin;
    FixedText<6> leftMargin;
    FixedText<5> rows;
    FixedText<10> columns;
    FixedText<5> spare;
    // The gap between rows: the eleventh field of a stored value, empty when it has ten.
    FixedText<6> rowGap;
    int16_t displayNumber = 0;
    int16_t defNumber = 0;
};

// The value of a deleted definition.
#define DELETED_LABEL_DEF "BLANK,BLANK,0,0,0,0,0,0,0,0"

extern std::vector<LabelDefRecord> labelDefs;
extern int16_t labelDefCount;
extern int16_t currentDefNumber;
extern int16_t profileHasKeys;
extern LabelDefRecord editedDef;

int loadLabelDefs();
int fillLabelDefList(HWND dialog, int listId);
BOOL writeLabelDef();
void deleteLabelDef();
int applyLabelDef(const char* line, int16_t useAsDefault);
// Stores currentLayout as the start-up default: the eight Init keys and its margins, in one
// replacement of the profile. FALSE when the profile could not be written.
BOOL writeDefaultLayout();
// A decimal-inch text as typed in the Label dialog ("2", ".5", "2.63"): digits with at most one
// point, no sign, no unit. False for any other text.
bool decimalInches(const char* text, double* inches);
// A count of labels: a whole decimal number of at least 1, digits only.
bool wholeCount(const char* text, long* count);
// Empty when a definition of good numbers can be printed: at most the cell table's labels,
// and its columns (with the gaps and the left margin) and rows (with the top margin) within
// Legal or A4 paper; otherwise the message that says why, with the sheet's size.
std::string sheetSizeProblem(const LabelDefRecord& def);
// Copies source from start up to delimiter (or its end) into dest of capacity cap; returns the
// position of the delimiter (or of the end) in source.
int splitField(char* dest, size_t cap, const char* source, int start, char delimiter);
template <size_t N>
int splitField(FixedText<N>& dest, const char* source, int start, char delimiter) {
    return splitField(dest.text, N, source, start, delimiter);
}
int16_t lineDisplayNumber(const char* line);
// True for a row gap text the dialog keeps: decimal digits with at most one point ("0", ".25").
bool isRowGapText(const char* text);
// True when a row gap text means no gap (empty, "0", ".00"): the value then has ten fields.
bool isZeroRowGap(const char* text);
// The list line of one definition.
std::string formatLabelDefLine(const LabelDefRecord& def);
// Frees the definitions at exit.
void freeLabelDefs();
// Gives defaultLayout its margins (the stored Init keys, else those of the first stored
// definition of the sheet, else the built-in sheet's) and currentLayout the same. Start-up
// calls it once the definitions are loaded.
void useDefaultMargins();

// The dialog procedure of LABEL_DEF.
BOOL LABELDEFMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
