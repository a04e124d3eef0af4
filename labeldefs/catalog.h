// The catalogue of common label sheets built into the program (resources/sheets.txt): what
// the Label dialog's Special... list offers, and what --list-sheets and --sheet use.
#pragma once

#include "common/lengths.h"

#include <string>
#include <vector>

struct CatalogSheet {
    std::string brand;
    std::string productCode;
    // Other product codes sold with the same layout ("8160", or "BRAND:CODE" of another brand).
    std::vector<std::string> aliases;
    // In lists of every product: the code whose line this one repeats, or empty.
    std::string sameAs;
    std::string description;
    std::string paper; // "Letter", "A4", or a template's paper id
    int columns = 0;
    int rows = 0;
    // The texts the Label dialog's fields take, in decimal inches with as many places as a
    // field's five characters hold: sizes never larger than the label, margins and gap to the
    // nearest (".1875", ".5965").
    std::string width;
    std::string height;
    std::string topMargin;
    std::string leftMargin;
    std::string columnGap;
    // The gap between rows, to a ten-thousandth below one inch; "0" when rows touch.
    std::string rowGap;
    // Where the sheet comes from: "built-in", or the template file that describes it.
    std::string source;
    // The maker's figures, exactly (lengths of common/lengths.h).
    Length exactWidth = 0, exactHeight = 0, exactTop = 0, exactLeft = 0, exactGap = 0,
           exactRowGap = 0;
    // The paper in inches.
    double paperWidth = 0;
    double paperHeight = 0;
};

// Every sheet of the catalogue, in the order of the file.
const std::vector<CatalogSheet>& catalogSheets();
// What Special... and --list-sheets offer: every product code of the built-in catalogue, then
// those of the installed label template database that the catalogue does not have, one entry
// each (an alias repeats its sheet under its own code). Read once.
const std::vector<CatalogSheet>& offeredSheets();
// What reading the template database found: the template files read, the templates left out
// by kind, and one line per file or template skipped as unreadable.
struct TemplateDatabaseReport {
    int files = 0;
    int sheets = 0;      // database products offered
    int shadowed = 0;    // products the built-in catalogue has
    int otherShapes = 0; // round, elliptical, disc, continuous labels
    int severalLayouts = 0;
    int unresolved = 0; // aliases of a part that is not there or not offered
    std::vector<std::string> problems;
    std::vector<std::string> skippedFiles; // the problems that left out a whole file
};
const TemplateDatabaseReport& templateDatabaseReport();
// The database's sheets of a set of templates, with the report of what was left out; built-in
// sheets of the same brand and product win.
struct LabelTemplateSet;
std::vector<CatalogSheet> templateSheets(const LabelTemplateSet& set,
                                         const std::vector<CatalogSheet>& builtIn,
                                         TemplateDatabaseReport* report = nullptr);
// Parses catalogue text (the format of resources/sheets.txt); lines that do not parse are
// counted in rejected when it is given.
std::vector<CatalogSheet> parseCatalog(const char* text, int* rejected = nullptr);
// The sheet named by "PRODUCT", "BRAND PRODUCT" or "BRAND:PRODUCT" (any case, an alias as well
// as the main code), among the offered sheets, or null.
const CatalogSheet* findCatalogSheet(const char* name);
// What typing in the catalogue list keeps: true when every blank-separated word of filter
// matches the sheet, in any case. A number is the labels per sheet, a label size in inches or
// millimetres (also "63.5mm", "2.625in", "1x2.625"), or part of a product code (with or
// without the maker's letters before the digits); any other word is part of the brand, a
// product code, the description, the paper or the source.
bool catalogSheetMatches(const CatalogSheet& sheet, const char* filter);
// The line shown for a sheet in lists: "BRAND PRODUCT  description, paper".
std::string catalogSheetLine(const CatalogSheet& sheet);
// Makes a sheet the current layout for this run and lays out the cells; nothing is stored.
// False (and nothing changed) when the sheet has more labels than the cell table holds.
bool useCatalogSheet(const CatalogSheet& sheet);
