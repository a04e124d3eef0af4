// What the built-in catalogue and the sheets of the template database share inside labeldefs/.
#pragma once

#include "labeldefs/catalog.h"

#include <string>
#include <vector>

// The brand and code of a sheet as one key, without regard to case.
std::string catalogKey(const std::string& brand, const std::string& code);
// "BRAND:CODE" of an alias, or the sheet's own brand and the alias.
void aliasName(const CatalogSheet& s, const std::string& alias, std::string& brand,
               std::string& code);
// One entry per product code: the sheet itself, then each alias under its own code.
void addProducts(const CatalogSheet& s, std::vector<CatalogSheet>& out);
// Figures in inches as a template gives them (width, height, top, left, column gap, row gap),
// to the nearest length, with their texts.
void setFigures(CatalogSheet& s, const double in[6]);
