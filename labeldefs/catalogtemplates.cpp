// The sheets of the label template database: one per rectangular template of one layout that
// the Label dialog can hold, its aliases followed, none in place of a built-in sheet.
#include "labeldefs/catalog_internal.h"

#include "common/state.h"
#include "platform/labeltemplates.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

std::string pointsText(double points, const std::string& unit) {
    double v = unit == "in"   ? points / 72
               : unit == "mm" ? points * 25.4 / 72
               : unit == "cm" ? points * 2.54 / 72
               : unit == "pc" ? points / 12
                              : points;
    char t[32];
    std::snprintf(t, sizeof t, "%.4g", v);
    return t;
}

std::string paperName(const std::string& id) {
    if (id == "US-Letter") return "Letter";
    if (id == "US-Legal") return "Legal";
    return id;
}

// The keys of the built-in sheets and their aliases: a template of the same name is left out.
std::set<std::string> builtInKeys(const std::vector<CatalogSheet>& builtIn) {
    std::set<std::string> taken;
    for (const CatalogSheet& s : builtIn) {
        taken.insert(catalogKey(s.brand, s.productCode));
        for (const std::string& alias : s.aliases) {
            std::string brand, code;
            aliasName(s, alias, brand, code);
            taken.insert(catalogKey(brand, code));
        }
    }
    return taken;
}

// The sheet of a template, or false (counted in r) for one the Label dialog cannot hold.
bool sheetOfTemplate(const LabelTemplate& t, CatalogSheet& s, TemplateDatabaseReport& r) {
    if (!t.rectangle) {
        ++r.otherShapes;
        return false;
    }
    if (t.layouts != 1 || t.nx < 1 || t.ny < 1) {
        ++r.severalLayouts;
        return false;
    }
    // Sizes that the Label dialog cannot hold (nothing above 99 in, no more labels than the
    // cell table) are left out like another shape.
    if (t.nx * t.ny > CELL_TABLE_SIZE || t.width / 72 >= 100 || t.height / 72 >= 100 ||
        t.x0 / 72 >= 100 || t.y0 / 72 >= 100) {
        ++r.otherShapes;
        return false;
    }
    s.brand = t.brand;
    s.productCode = t.part;
    s.paper = paperName(t.paper == "Other" ? pointsText(t.paperWidth, "mm") + " x " +
                                                 pointsText(t.paperHeight, "mm") + " mm"
                                           : t.paper);
    s.paperWidth = t.paperWidth / 72;
    s.paperHeight = t.paperHeight / 72;
    s.columns = t.nx;
    s.rows = t.ny;
    // The gaps are what the pitch leaves beside the label; a pitch smaller than the label
    // (overlapping labels) has none.
    double in[6] = {t.width / 72,
                    t.height / 72,
                    t.y0 / 72,
                    t.x0 / 72,
                    t.nx > 1 ? std::max(0.0, (t.dx - t.width) / 72) : 0,
                    t.ny > 1 ? std::max(0.0, (t.dy - t.height) / 72) : 0};
    setFigures(s, in);
    std::string unit = t.unit.empty() ? "pt" : t.unit;
    s.description = std::to_string(t.nx * t.ny) + " per sheet, " + pointsText(t.width, unit) +
                    " x " + pointsText(t.height, unit) + " " + unit +
                    (t.description.empty() ? "" : ", " + t.description);
    size_t slash = t.file.rfind('/');
    s.source = slash == std::string::npos ? t.file : t.file.substr(slash + 1);
    return true;
}

// Aliases: the part they are sold as, followed through a chain of at most a few.
void addAliases(const LabelTemplateSet& set, const std::map<std::string, size_t>& byPart,
                std::vector<CatalogSheet>& sheets, TemplateDatabaseReport& r) {
    for (const LabelTemplate& t : set.templates) {
        if (t.equiv.empty()) continue;
        std::string target = t.equiv;
        auto it = byPart.find(catalogKey(t.brand, target));
        for (int hop = 0; it == byPart.end() && hop < 8; ++hop) {
            const LabelTemplate* next = nullptr;
            for (const LabelTemplate& u : set.templates)
                if (!u.equiv.empty() && catalogKey(u.brand, u.part) == catalogKey(t.brand, target))
                    next = &u;
            if (!next) break;
            target = next->equiv;
            it = byPart.find(catalogKey(t.brand, target));
        }
        if (it == byPart.end()) {
            ++r.unresolved;
            continue;
        }
        sheets[it->second].aliases.push_back(
            t.brand == sheets[it->second].brand ? t.part : t.brand + ":" + t.part);
    }
}

} // namespace

std::vector<CatalogSheet> templateSheets(const LabelTemplateSet& set,
                                         const std::vector<CatalogSheet>& builtIn,
                                         TemplateDatabaseReport* report) {
    TemplateDatabaseReport r;
    r.files = set.files;
    r.problems = set.problems;
    r.skippedFiles = set.skippedFiles;
    std::set<std::string> taken = builtInKeys(builtIn);
    // The offered layouts by brand and part, so that aliases find theirs.
    std::map<std::string, size_t> byPart;
    std::vector<CatalogSheet> sheets;
    for (const LabelTemplate& t : set.templates) {
        CatalogSheet s;
        if (!t.equiv.empty() || !sheetOfTemplate(t, s, r)) continue;
        byPart[catalogKey(t.brand, t.part)] = sheets.size();
        sheets.push_back(s);
    }
    addAliases(set, byPart, sheets, r);
    std::vector<CatalogSheet> out;
    for (const CatalogSheet& s : sheets) {
        std::vector<CatalogSheet> products;
        addProducts(s, products);
        for (CatalogSheet& p : products) {
            std::string k = catalogKey(p.brand, p.productCode);
            if (taken.count(k)) {
                ++r.shadowed;
                continue;
            }
            taken.insert(k);
            out.push_back(p);
        }
    }
    r.sheets = static_cast<int>(out.size());
    if (report) *report = r;
    return out;
}
