// Label definitions: ten comma-separated fields per profile value (an eleventh, the gap between
// rows, only where there is one), loaded into labelDefs,
// listed, written, marked deleted and applied to the current layout.
#include "labeldefs/labeldefs.h"

#include "common/int16.h"
#include "common/state.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::vector<LabelDefRecord> labelDefs;
int16_t labelDefCount = 0;
int16_t currentDefNumber = 0;
int16_t profileHasKeys = 0;
LabelDefRecord editedDef;

namespace {

// Values are read whole: a definition written with long brand and product code (up to about
// 141 characters) must come back as it was stored, so the buffer is larger than any of them.
constexpr int kValueBuffer = keys::labelDefPrefix.capacity;

std::string labelDefKey(int n) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", keys::labelDefPrefix.name, n);
    return key;
}

void splitValue(LabelDefRecord& slot, const char* value) {
    int p = splitField(slot.brand, value, 0, ',');
    p = splitField(slot.productCode, value, p + 1, ',');
    p = splitField(slot.columns, value, p + 1, ',');
    p = splitField(slot.rows, value, p + 1, ',');
    p = splitField(slot.height, value, p + 1, ',');
    p = splitField(slot.width, value, p + 1, ',');
    p = splitField(slot.spare, value, p + 1, ',');
    p = splitField(slot.columnGap, value, p + 1, ',');
    p = splitField(slot.topMargin, value, p + 1, ',');
    // A value of ten fields ends with the left margin; one of eleven carries the row gap after it.
    p = splitField(slot.leftMargin, value, p + 1, ',');
    splitField(slot.rowGap, value, p + 1, 0);
}

void writeKey(const char* key, const char* value) {
    WritePrivateProfileString(PROFILE_SECTION, key, value, PROFILE_FILE);
}

// The papers a sheet must fit one of, in inches.
struct Paper {
    const char* name;
    double width, height;
};
const Paper papers[] = {{"Legal", 8.5, 14}, {"A4", 210 / 25.4, 297 / 25.4}};

// Inches to two decimals, with a point whatever the locale, without trailing zeros.
std::string inchText(double inches) {
    long hundredths = static_cast<long>(inches * 100 + 0.5);
    std::string text = std::to_string(hundredths / 100);
    long rest = hundredths % 100;
    if (rest) {
        char frac[8];
        std::snprintf(frac, sizeof frac, ".%02ld", rest);
        text += frac;
        while (text.back() == '0')
            text.pop_back();
    }
    return text;
}

} // namespace

// The eight start-up keys of "Use as default", the three margin keys and the row gap, in their
// order, in one replacement of the profile (taken under the profile folder's lock), so that
// neither a run killed half-way nor two runs at once leave a start-up default mixed from two
// sheets. The margins go with the sheet: two stored definitions of one sheet may differ in them.
BOOL writeDefaultLayout() {
    char cols[16], rows[16], type[16];
    std::snprintf(cols, sizeof cols, "%d", currentLayout.columns);
    std::snprintf(rows, sizeof rows, "%d", currentLayout.rows);
    std::snprintf(type, sizeof type, "%d", currentLayout.labelType);
    // The row gap is "0" for rows that touch, so that a default without a gap replaces one with.
    const char* rowGap = isZeroRowGap(currentLayout.rowGap) ? "0" : currentLayout.rowGap.c_str();
    const LPCSTR names[] = {
        keys::initProductCode.name, keys::initBrand.name,     keys::initCols.name,
        keys::initRows.name,        keys::initType.name,      keys::requiredFieldsKey.name,
        keys::initWidth.name,       keys::initHeight.name,    keys::initTopMargin.name,
        keys::initLeftMargin.name,  keys::initColumnGap.name, keys::initRowGap.name};
    const LPCSTR values[] = {currentLayout.productCode,
                             currentLayout.brand,
                             cols,
                             rows,
                             type,
                             "nnnnnnnnnn;",
                             currentLayout.width,
                             currentLayout.height,
                             currentLayout.topMargin,
                             currentLayout.leftMargin,
                             currentLayout.columnGap,
                             rowGap};
    return WritePrivateProfileStrings(PROFILE_SECTION, names, values, 12, PROFILE_FILE);
}

bool decimalInches(const char* text, double* inches) {
    double whole = 0, scale = 1;
    int digits = 0;
    bool point = false;
    const char* p = text;
    for (; *p; ++p) {
        if (*p == '.' && !point) {
            point = true;
        } else if (*p >= '0' && *p <= '9') {
            ++digits;
            if (point) {
                scale /= 10;
                whole += (*p - '0') * scale;
            } else {
                whole = whole * 10 + (*p - '0');
            }
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    if (inches) *inches = whole;
    return true;
}

bool wholeCount(const char* text, long* count) {
    long n = 0;
    if (!*text) return false;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || n > 100000) return false;
        n = n * 10 + (*p - '0');
    }
    if (n < 1) return false;
    if (count) *count = n;
    return true;
}

// An empty text when the fields' sheet can be printed: at most the cell table's labels, and
// its columns (with the gaps and the left margin) and rows (with the top margin) within Legal
// or A4 paper. Otherwise the message that says why.
std::string sheetSizeProblem(const LabelDefRecord& d) {
    long columns = 0, rows = 0;
    double height = 0, width = 0, gap = 0, top = 0, left = 0;
    wholeCount(d.columns, &columns);
    wholeCount(d.rows, &rows);
    decimalInches(d.height, &height);
    decimalInches(d.width, &width);
    decimalInches(d.columnGap, &gap);
    decimalInches(d.topMargin, &top);
    decimalInches(d.leftMargin, &left);
    double rowGap = 0;
    decimalInches(d.rowGap, &rowGap);
    if (!layoutFitsCellTable(static_cast<int>(rows), static_cast<int>(columns)))
        return "The sheet has " + std::to_string(columns * rows) + " labels (" +
               std::to_string(columns) + " columns of " + std::to_string(rows) +
               "); a sheet holds at most " + std::to_string(CELL_TABLE_SIZE) +
               ".\n\nNothing was stored.";
    double across =
        static_cast<double>(columns) * width + static_cast<double>(columns - 1) * gap + left;
    double down = static_cast<double>(rows) * height +
                  static_cast<double>(std::max(rows - 1, 0L)) * rowGap + top;
    const double slack = 1e-9;
    for (const Paper& p : papers)
        if (across <= p.width + slack && down <= p.height + slack) return std::string();
    std::string text = "The sheet is " + inchText(across) + " x " + inchText(down) +
                       " inches (columns with their gaps and the left margin, rows with the top "
                       "margin): it fits neither ";
    text += std::string(papers[0].name) + " (" + inchText(papers[0].width) + " x " +
            inchText(papers[0].height) + " inches) nor " + papers[1].name + " (" +
            inchText(papers[1].width) + " x " + inchText(papers[1].height) +
            " inches) paper.\n\nNothing was stored.";
    return text;
}

int splitField(char* dest, size_t cap, const char* source, int start, char delimiter) {
    int len = static_cast<int>(std::strlen(source));
    // A field that would start past the end of the text is empty (fewer fields than ten).
    if (start > len) {
        if (cap) dest[0] = 0;
        return len;
    }
    int end = start;
    while (source[end] && source[end] != delimiter)
        ++end;
    std::string field(source + start, static_cast<size_t>(end - start));
    copyText(dest, cap, field.c_str());
    return end;
}

int loadLabelDefs() {
    int n = 0;
    profileHasKeys = 0;
    char keys[100];
    std::memset(keys, 0, sizeof keys);
    profileHasKeys = to16(
        GetPrivateProfileString(PROFILE_SECTION, nullptr, "", keys, sizeof keys, PROFILE_FILE));
    if (profileHasKeys == 0) {
        labelDefCount = 0;
        return 1;
    }
    std::vector<char> value(kValueBuffer);
    for (;; ++n) {
        // Numbers are 16-bit; no profile holds this many definitions.
        if (n >= INT16_MAX - 1) break;
        std::fill(value.begin(), value.end(), 0);
        GetPrivateProfileString(PROFILE_SECTION, labelDefKey(n).c_str(), "", value.data(),
                                kValueBuffer, PROFILE_FILE);
        size_t len = std::strlen(value.data());
        if (len == 0) break;
        if (len > 18) {
            labelDefs.resize(static_cast<size_t>(n) + 1);
            LabelDefRecord& slot = labelDefs[static_cast<size_t>(n)];
            slot = LabelDefRecord();
            splitValue(slot, value.data());
            slot.displayNumber = to16(n + 1);
            slot.defNumber = to16(n);
        }
    }
    labelDefCount = to16(n);
    return 1;
}

std::string formatLabelDefLine(const LabelDefRecord& d) {
    char number[16];
    std::snprintf(number, sizeof number, "%5d", d.displayNumber);
    std::string line;
    line += d.brand.c_str();
    line += ':';
    line += d.productCode.c_str();
    line += "\t-\t";
    line += d.columns.c_str();
    line += '\t';
    line += d.rows.c_str();
    line += "           \t\t\t\t\t-";
    line += number;
    line += ':';
    return line;
}

BOOL writeLabelDef() {
    const LabelDefRecord& d = editedDef;
    std::string value = std::string(d.brand) + "," + d.productCode.c_str() + "," +
                        d.columns.c_str() + "," + d.rows.c_str() + "," + d.height.c_str() + "," +
                        d.width.c_str() + ",1," + d.columnGap.c_str() + "," + d.topMargin.c_str() +
                        "," + d.leftMargin.c_str();
    // Ten fields as before for rows that touch, so older programs and files read it unchanged.
    if (!isZeroRowGap(d.rowGap)) value += std::string(",") + d.rowGap.c_str();
    return WritePrivateProfileString(PROFILE_SECTION, labelDefKey(currentDefNumber).c_str(),
                                     value.c_str(), PROFILE_FILE);
}

void deleteLabelDef() { writeKey(labelDefKey(currentDefNumber).c_str(), DELETED_LABEL_DEF); }

int16_t lineDisplayNumber(const char* line) {
    const char* dash = std::strrchr(line, '-');
    if (!dash) return 0;
    char number[30];
    splitField(number, sizeof number, line, static_cast<int>(dash - line) + 1, ':');
    return textToInt16(number);
}

bool isRowGapText(const char* text) {
    int digits = 0, points = 0;
    for (const char* c = text; *c; ++c) {
        if (*c >= '0' && *c <= '9')
            ++digits;
        else if (*c == '.' && ++points == 1)
            continue;
        else
            return false;
    }
    return digits > 0;
}

bool isZeroRowGap(const char* text) {
    for (const char* c = text; *c; ++c)
        if (*c != '0' && *c != '.') return false;
    return true;
}

int applyLabelDef(const char* line, int16_t useAsDefault) {
    int invalid = 0;
    snapshotLayout();
    int16_t k = lineDisplayNumber(line);

    static const LabelDefRecord none;
    const LabelDefRecord* slot = &none;
    for (const LabelDefRecord& d : labelDefs) {
        if (d.brand.empty()) break;
        if (d.displayNumber == k) {
            slot = &d;
            break;
        }
    }

    setCurrentLayout({slot->brand, slot->productCode, textToInt16(slot->rows),
                      textToInt16(slot->columns), slot->height, slot->width, slot->topMargin,
                      slot->leftMargin, slot->columnGap});
    if (currentLayout.columns == 0 || currentLayout.rows == 0) invalid = 1;
    // The cell table holds 150 labels: a larger (or negative) sheet is refused like an empty one.
    if (!layoutFitsCellTable(currentLayout.rows, currentLayout.columns)) invalid = 1;

    currentLayout.rowGap = slot->rowGap;

    currentDefNumber = slot->defNumber;
    currentLayout.chosenDefNumber = slot->defNumber;

    if (useAsDefault != 0 && invalid == 0) writeDefaultLayout();
    if (invalid == 1) restoreLayout();
    layOutCellTable();
    return 1;
}

void freeLabelDefs() {
    labelDefs.clear();
    labelDefs.shrink_to_fit();
}

// The default layout's margins: those "Use as default" stored with it; a profile written before
// they were stored takes them from the first stored definition of the same sheet, or from the
// built-in sheet's own when it is that one.
void loadDefaultMargins(LabelLayout& layout) {
    if (profileHasKey(keys::initTopMargin) || profileHasKey(keys::initLeftMargin) ||
        profileHasKey(keys::initColumnGap)) {
        readKey(layout.topMargin, keys::initTopMargin);
        readKey(layout.leftMargin, keys::initLeftMargin);
        readKey(layout.columnGap, keys::initColumnGap);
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

void useDefaultMargins() {
    loadDefaultMargins(defaultLayout);
    currentLayout.topMargin = defaultLayout.topMargin;
    currentLayout.leftMargin = defaultLayout.leftMargin;
    currentLayout.columnGap = defaultLayout.columnGap;
    // "Use as default" stores the row gap with the sheet; a profile written before it has none
    // and keeps the row gap of the matching definition.
    char rowGap[16];
    readKeyText(rowGap, sizeof rowGap, keys::initRowGap, "\x01");
    if (std::strcmp(rowGap, "\x01") != 0 && isRowGapText(rowGap))
        defaultLayout.rowGap = isZeroRowGap(rowGap) ? "" : rowGap;
    currentLayout.rowGap = defaultLayout.rowGap;
}
