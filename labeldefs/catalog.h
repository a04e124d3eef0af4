// The catalogue of common label sheets built into the program (resources/sheets.txt): what
// the Label dialog's Special... list offers, and what --list-sheets and --sheet use.
#pragma once

#include "common/lengths.h"

#include <string>
#include <vector>

struct CatalogSheet {
    std::string brand;
    std::string productCode;
    std::string description;
    std::string paper; // "Letter" or "A4"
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
    // The maker's figures, exactly (lengths of common/lengths.h).
    Length exactWidth = 0, exactHeight = 0, exactTop = 0, exactLeft = 0, exactGap = 0;
    // The paper in inches.
    double paperWidth = 0;
    double paperHeight = 0;
};

// Every sheet of the catalogue, in the order of the file.
const std::vector<CatalogSheet>& catalogSheets();
// Parses catalogue text (the format of resources/sheets.txt); lines that do not parse are
// counted in rejected when it is given.
std::vector<CatalogSheet> parseCatalog(const char* text, int* rejected = nullptr);
// The sheet named by "PRODUCT", "BRAND PRODUCT" or "BRAND:PRODUCT" (any case), or null.
const CatalogSheet* findCatalogSheet(const char* name);
// True when every blank-separated word of filter appears (any case) in the sheet's brand,
// product code, description or paper: what typing in the catalogue list keeps.
bool catalogSheetMatches(const CatalogSheet& sheet, const char* filter);
// The line shown for a sheet in lists: "BRAND PRODUCT  description, paper".
std::string catalogSheetLine(const CatalogSheet& sheet);
// Makes a sheet the current layout for this run and lays out the cells; nothing is stored.
// False (and nothing changed) when the sheet has more labels than the cell table holds.
bool useCatalogSheet(const CatalogSheet& sheet);
