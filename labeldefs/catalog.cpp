// The built-in catalogue of common sheets: parsed once from the data compiled into the
// program, converted into the decimal-inch texts a label definition holds.
#include "labeldefs/catalog.h"

#include "labeldefs/catalog_internal.h"

#include "common/state.h"
#include "platform/labeltemplates.h"

#include <algorithm>
#include <map>
#include <set>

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

// The places of a figure in a field of five characters: ".1875", "2.625", "10.25".
int fieldPlaces(Length v) {
    Length whole = v / LENGTH_PER_INCH;
    int digits = whole >= 100 ? 3 : whole >= 10 ? 2 : whole >= 1 ? 1 : 0;
    return std::max(0, 4 - digits);
}

__int128 tenTo(int decimals) {
    __int128 p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

// A label size: rounded down, so that a sheet whose labels fill the paper still fits it.
std::string sizeText(Length v) {
    int decimals = fieldPlaces(v);
    long scaled = static_cast<long>(static_cast<__int128>(v) * tenTo(decimals) / LENGTH_PER_INCH);
    return inchText(scaled, decimals);
}

// A margin or gap: to the nearest.
std::string marginText(Length v) {
    int decimals = fieldPlaces(v);
    long scaled = static_cast<long>(
        (static_cast<__int128>(v) * tenTo(decimals) + LENGTH_PER_INCH / 2) / LENGTH_PER_INCH);
    std::string text = inchText(scaled, decimals);
    // Below an inch always two places at least (".50", not ".5"): the sheet picture reads the
    // first two digits after the point as hundredths.
    if (text[0] == '.' && text.size() == 2) text += '0';
    return text;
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

// A row gap, to the nearest: four places below one inch, three up to ten, two above (five
// characters at most; the row gap field reads the text as a decimal number, not as hundredths).
std::string rowGapText(double inches) {
    int decimals = inches < 1 ? 4 : inches < 10 ? 3 : 2;
    double unit = std::pow(10.0, decimals);
    return inchText(std::lround(inches * unit), decimals);
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> w;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > pos) w.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return w;
}

// The figures of a sheet in inches: width, height, top, left, column gap, row gap.
void setFigures(CatalogSheet& s, const Length in[6]) {
    s.exactWidth = in[0];
    s.exactHeight = in[1];
    s.exactTop = in[2];
    s.exactLeft = in[3];
    s.exactGap = in[4];
    s.exactRowGap = in[5];
    s.width = sizeText(in[0]);
    s.height = sizeText(in[1]);
    s.topMargin = marginText(in[2]);
    s.leftMargin = marginText(in[3]);
    s.columnGap = marginText(in[4]);
    s.rowGap = rowGapText(lengthToInches(in[5]));
}

// brand|product|aliases|description|paper|columns|rows|width|height|top|left|column gap|row
// gap|unit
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
    if (f.size() != 14) return false;
    Length unit;
    if (f[13] == "in")
        unit = LENGTH_PER_INCH;
    else if (f[13] == "mm")
        unit = LENGTH_PER_MM;
    else
        return false;
    // The figures exactly, and as numbers for the range checks below.
    Length size[6];
    double value[6];
    for (int k = 0; k < 6; ++k) {
        if (!parseDecimal(f[7 + k], value[k])) return false;
        size[k] = parseLength(f[7 + k].c_str(), unit);
    }
    char* end = nullptr;
    long cols = std::strtol(f[5].c_str(), &end, 10);
    if (*end || cols < 1 || cols > 150) return false;
    long rows = std::strtol(f[6].c_str(), &end, 10);
    if (*end || rows < 1 || rows > 150) return false;
    if (f[0].empty() || f[1].empty() || !paperSize(f[4], s.paperWidth, s.paperHeight)) return false;
    // Every figure lies on the paper, and a label is at least a hundredth of an inch: larger
    // figures would overflow the conversion to hundredths, smaller ones would read as 0.
    double in[6];
    for (int k = 0; k < 6; ++k)
        in[k] = unit == LENGTH_PER_INCH ? value[k] : value[k] / 25.4;
    if (in[0] < 0.01 || in[1] < 0.01 || in[0] > s.paperWidth || in[1] > s.paperHeight ||
        in[2] > s.paperHeight || in[3] > s.paperWidth || in[4] > s.paperWidth ||
        in[5] > s.paperHeight)
        return false;
    s.brand = f[0];
    s.productCode = f[1];
    s.aliases = words(f[2]);
    s.description = f[3];
    s.paper = f[4];
    s.columns = static_cast<int>(cols);
    s.rows = static_cast<int>(rows);
    setFigures(s, size);
    s.source = "built-in";
    return true;
}

// The digits and what follows them, the maker's letters before them left out: "L7160" is
// "7160"; a code without digits is itself.
std::string withoutLetterPrefix(const std::string& code) {
    size_t k = 0;
    while (k < code.size() && std::isalpha(static_cast<unsigned char>(code[k])))
        ++k;
    return k < code.size() ? code.substr(k) : code;
}

bool isNumber(const std::string& w, double& v) {
    if (w.empty() || w.size() > 20) return false;
    for (char c : w)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    return parseDecimal(w, v);
}

bool sameSize(double inches, double value, const std::string& unit) {
    if (unit == "mm" || unit.empty())
        if (std::fabs(inches * 25.4 - value) <= 0.3) return true;
    if (unit == "in" || unit.empty())
        if (std::fabs(inches - value) <= 0.01) return true;
    return false;
}

// "63.5mm", "2.625in", "2.625\"", "1x2.625", "63.5x38.1mm": a size, or two, as on the box.
bool sizeWordMatches(const CatalogSheet& s, const std::string& w) {
    std::string unit, body = w;
    for (const char* u : {"mm", "in", "\""}) {
        size_t n = std::strlen(u);
        if (body.size() > n && body.compare(body.size() - n, n, u) == 0) {
            unit = std::string(u) == "\"" ? "in" : u;
            body.resize(body.size() - n);
            break;
        }
    }
    double w1 = std::atof(s.width.c_str()), h1 = std::atof(s.height.c_str());
    size_t x = body.find('x');
    double a = 0, b = 0;
    if (x == std::string::npos) {
        if (unit.empty() || !isNumber(body, a)) return false;
        return sameSize(w1, a, unit) || sameSize(h1, a, unit);
    }
    if (!isNumber(body.substr(0, x), a) || !isNumber(body.substr(x + 1), b)) return false;
    return (sameSize(w1, a, unit) && sameSize(h1, b, unit)) ||
           (sameSize(h1, a, unit) && sameSize(w1, b, unit));
}

bool codeMatches(const std::string& code, const std::string& w) {
    std::string c = lower(code);
    return c.find(w) != std::string::npos ||
           (withoutLetterPrefix(c) == withoutLetterPrefix(w) && !withoutLetterPrefix(w).empty());
}

bool wordMatches(const CatalogSheet& s, const std::string& w) {
    // Each alias has a line of its own, so a code finds the line of the code typed.
    if (codeMatches(s.productCode, w)) return true;
    double v;
    if (isNumber(w, v)) {
        if (w.find('.') == std::string::npos && v == s.rows * s.columns) return true;
        return sameSize(std::atof(s.width.c_str()), v, "") ||
               sameSize(std::atof(s.height.c_str()), v, "");
    }
    if (sizeWordMatches(s, w)) return true;
    std::string hay = lower(s.brand + " " + s.description + " " + s.paper + " " + s.source);
    return hay.find(w) != std::string::npos;
}

} // namespace

// Figures in inches as a template gives them (from points or millimetres), to the nearest length.
void setFigures(CatalogSheet& s, const double in[6]) {
    Length exact[6];
    for (int k = 0; k < 6; ++k)
        exact[k] = static_cast<Length>(std::llround(in[k] * static_cast<double>(LENGTH_PER_INCH)));
    setFigures(s, exact);
}

// "BRAND:CODE" of an alias, or the sheet's own brand and the alias.
void aliasName(const CatalogSheet& s, const std::string& alias, std::string& brand,
               std::string& code) {
    size_t colon = alias.find(':');
    brand = colon == std::string::npos ? s.brand : alias.substr(0, colon);
    code = colon == std::string::npos ? alias : alias.substr(colon + 1);
}

// The brand and code of a sheet as one key, without regard to case.
std::string catalogKey(const std::string& brand, const std::string& code) {
    return lower(brand) + "\n" + lower(code);
}

// One entry per product code: the sheet itself, then each alias under its own code.
void addProducts(const CatalogSheet& s, std::vector<CatalogSheet>& out) {
    out.push_back(s);
    for (const std::string& alias : s.aliases) {
        CatalogSheet a = s;
        aliasName(s, alias, a.brand, a.productCode);
        a.aliases.clear();
        a.sameAs = s.productCode;
        out.push_back(a);
    }
}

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

namespace {

TemplateDatabaseReport databaseReport;

} // namespace

const std::vector<CatalogSheet>& offeredSheets() {
    static const std::vector<CatalogSheet> sheets = [] {
        std::vector<CatalogSheet> all;
        for (const CatalogSheet& s : catalogSheets())
            addProducts(s, all);
        std::vector<CatalogSheet> database =
            templateSheets(readInstalledLabelTemplates(), catalogSheets(), &databaseReport);
        all.insert(all.end(), database.begin(), database.end());
        return all;
    }();
    return sheets;
}

const TemplateDatabaseReport& templateDatabaseReport() {
    offeredSheets();
    return databaseReport;
}

namespace {

const CatalogSheet* findIn(const std::vector<CatalogSheet>& sheets, const std::string& n) {
    for (const CatalogSheet& s : sheets) {
        std::string product = lower(s.productCode), brand = lower(s.brand);
        if (n == product || n == brand + " " + product || n == brand + ":" + product) return &s;
    }
    return nullptr;
}

} // namespace

const CatalogSheet* findCatalogSheet(const char* name) {
    std::string n = lower(trimmed(name ? name : ""));
    // A main code of the built-in catalogue needs no template database read.
    const CatalogSheet* s = findIn(catalogSheets(), n);
    return s ? s : findIn(offeredSheets(), n);
}

bool catalogSheetMatches(const CatalogSheet& sheet, const char* filter) {
    for (const std::string& w : words(lower(filter ? filter : "")))
        if (w != "x" && !wordMatches(sheet, w)) return false;
    return true;
}

std::string catalogSheetLine(const CatalogSheet& sheet) {
    std::string line =
        sheet.brand + " " + sheet.productCode + "  " + sheet.description + ", " + sheet.paper;
    if (!sheet.sameAs.empty()) line += " (as " + sheet.sameAs + ")";
    if (sheet.source != "built-in" && !sheet.source.empty()) line += " [" + sheet.source + "]";
    return line;
}

bool useCatalogSheet(const CatalogSheet& sheet) {
    if (!layoutFitsCellTable(sheet.rows, sheet.columns)) return false;
    setCurrentLayout({sheet.brand.c_str(), sheet.productCode.c_str(), sheet.rows, sheet.columns,
                      sheet.height.c_str(), sheet.width.c_str(), sheet.topMargin.c_str(),
                      sheet.leftMargin.c_str(), sheet.columnGap.c_str()});
    if (sheet.rowGap != "0") currentLayout.rowGap = sheet.rowGap.c_str();
    // The sheet prints from the maker's figures and on its own paper.
    currentLayout.paper = sheet.paper.c_str();
    currentLayout.haveExact = true;
    currentLayout.exactWidth = sheet.exactWidth;
    currentLayout.exactHeight = sheet.exactHeight;
    currentLayout.exactTop = sheet.exactTop;
    currentLayout.exactLeft = sheet.exactLeft;
    currentLayout.exactGap = sheet.exactGap;
    currentLayout.exactRowGap = sheet.exactRowGap;
    layOutCellTable();
    return true;
}
