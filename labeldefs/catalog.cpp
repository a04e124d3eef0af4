// The built-in catalogue of common sheets: parsed once from the data compiled into the
// program, converted into the decimal-inch texts a label definition holds.
#include "labeldefs/catalog.h"

#include "common/state.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern const char* const catalogSheetsText; // resources/sheets.txt, compiled in

namespace {

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool parseDecimal(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == 0 && value >= 0 && std::isfinite(value);
}

// ".5", "2.625", "0": no leading zero, no trailing zeros, at most `decimals` places.
std::string inchText(long scaled, int decimals) {
    long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    long whole = scaled / unit, frac = scaled % unit;
    std::string text = whole ? std::to_string(whole) : std::string();
    if (frac) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%0*ld", decimals, frac);
        std::string d = digits;
        while (!d.empty() && d.back() == '0')
            d.pop_back();
        text += "." + d;
    }
    return text.empty() ? "0" : text;
}

// A label size: rounded down, so that a sheet whose labels fill the paper still fits it; four
// places below one inch, three up to ten, two above (five characters at most).
std::string sizeText(double inches) {
    int decimals = inches < 1 ? 4 : inches < 10 ? 3 : 2;
    double unit = std::pow(10.0, decimals);
    return inchText(static_cast<long>(std::floor(inches * unit + 1e-9)), decimals);
}

// A margin or gap: to the nearest hundredth, always two places after the point below one
// inch (".50", not ".5"), because the sheet picture reads the digits after the point as
// hundredths.
std::string marginText(double inches) {
    long hundredths = std::lround(inches * 100);
    if (hundredths == 0) return "0";
    if (hundredths < 100) {
        char t[32];
        std::snprintf(t, sizeof t, ".%02ld", hundredths);
        return t;
    }
    return inchText(hundredths, 2);
}

bool paperSize(const std::string& paper, double& w, double& h) {
    if (lower(paper) == "letter")
        w = 8.5, h = 11;
    else if (lower(paper) == "a4")
        w = 210 / 25.4, h = 297 / 25.4;
    else if (lower(paper) == "legal")
        w = 8.5, h = 14;
    else if (lower(paper) == "a5")
        w = 148 / 25.4, h = 210 / 25.4;
    else
        return false;
    return true;
}

bool parseLine(const std::string& line, CatalogSheet& s) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        size_t bar = line.find('|', start);
        f.push_back(trimmed(
            line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (f.size() != 12) return false;
    double size[5];
    for (int k = 0; k < 5; ++k)
        if (!parseDecimal(f[6 + k], size[k])) return false;
    double perInch;
    if (f[11] == "in")
        perInch = 1;
    else if (f[11] == "mm")
        perInch = 25.4;
    else
        return false;
    char* end = nullptr;
    long cols = std::strtol(f[4].c_str(), &end, 10);
    if (*end || cols < 1 || cols > 150) return false;
    long rows = std::strtol(f[5].c_str(), &end, 10);
    if (*end || rows < 1 || rows > 150) return false;
    if (f[0].empty() || f[1].empty() || !paperSize(f[3], s.paperWidth, s.paperHeight)) return false;
    // Every figure lies on the paper, and a label is at least a hundredth of an inch: larger
    // figures would overflow the conversion to hundredths, smaller ones would read as 0.
    double in[5];
    for (int k = 0; k < 5; ++k)
        in[k] = size[k] / perInch;
    if (in[0] < 0.01 || in[1] < 0.01 || in[0] > s.paperWidth || in[1] > s.paperHeight ||
        in[2] > s.paperHeight || in[3] > s.paperWidth || in[4] > s.paperWidth)
        return false;
    s.brand = f[0];
    s.productCode = f[1];
    s.description = f[2];
    s.paper = f[3];
    s.columns = static_cast<int>(cols);
    s.rows = static_cast<int>(rows);
    s.width = sizeText(in[0]);
    s.height = sizeText(in[1]);
    s.topMargin = marginText(in[2]);
    s.leftMargin = marginText(in[3]);
    s.columnGap = marginText(in[4]);
    return true;
}

} // namespace

std::vector<CatalogSheet> parseCatalog(const char* text, int* rejected) {
    std::vector<CatalogSheet> sheets;
    int bad = 0;
    const char* p = text ? text : "";
    while (*p) {
        const char* e = std::strchr(p, '\n');
        std::string line = trimmed(std::string(p, e ? static_cast<size_t>(e - p) : std::strlen(p)));
        p = e ? e + 1 : p + std::strlen(p);
        if (line.empty() || line[0] == '#') continue;
        CatalogSheet s;
        if (parseLine(line, s))
            sheets.push_back(s);
        else
            ++bad;
    }
    if (rejected) *rejected = bad;
    return sheets;
}

const std::vector<CatalogSheet>& catalogSheets() {
    static const std::vector<CatalogSheet> sheets = parseCatalog(catalogSheetsText);
    return sheets;
}

const CatalogSheet* findCatalogSheet(const char* name) {
    std::string n = lower(trimmed(name ? name : ""));
    for (const CatalogSheet& s : catalogSheets()) {
        std::string product = lower(s.productCode), brand = lower(s.brand);
        if (n == product || n == brand + " " + product || n == brand + ":" + product) return &s;
    }
    return nullptr;
}

bool catalogSheetMatches(const CatalogSheet& sheet, const char* filter) {
    std::string hay =
        lower(sheet.brand + " " + sheet.productCode + " " + sheet.description + " " + sheet.paper);
    std::string f = lower(filter ? filter : "");
    size_t pos = 0;
    while (pos < f.size()) {
        while (pos < f.size() && std::isspace(static_cast<unsigned char>(f[pos])))
            ++pos;
        size_t end = pos;
        while (end < f.size() && !std::isspace(static_cast<unsigned char>(f[end])))
            ++end;
        if (end > pos && hay.find(f.substr(pos, end - pos)) == std::string::npos) return false;
        pos = end;
    }
    return true;
}

std::string catalogSheetLine(const CatalogSheet& sheet) {
    return sheet.brand + " " + sheet.productCode + "  " + sheet.description + ", " + sheet.paper;
}

bool useCatalogSheet(const CatalogSheet& sheet) {
    if (!layoutFitsCellTable(sheet.rows, sheet.columns)) return false;
    currentLayout = LabelLayout();
    currentLayout.brand = sheet.brand.c_str();
    currentLayout.productCode = sheet.productCode.c_str();
    currentLayout.rows = static_cast<int16_t>(sheet.rows);
    currentLayout.columns = static_cast<int16_t>(sheet.columns);
    currentLayout.cellCount = static_cast<int16_t>(sheet.rows * sheet.columns);
    currentLayout.width = sheet.width.c_str();
    currentLayout.height = sheet.height.c_str();
    currentLayout.topMargin = sheet.topMargin.c_str();
    currentLayout.leftMargin = sheet.leftMargin.c_str();
    currentLayout.columnGap = sheet.columnGap.c_str();
    layOutCellTable();
    return true;
}
