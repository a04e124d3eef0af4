// The catalogue parser on any text: every sheet it takes has labels that exist and figures
// that lie on its paper, written as the Label dialog's fields hold them (plain decimals, no
// sign, no exponent).
#include "fuzz_support.h"
#include "labeldefs/catalog.h"

#include <cstdlib>
#include <string>

namespace {

bool plainDecimal(const std::string& t) {
    if (t.empty() || t.size() > 8) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int rejected = 0;
    std::vector<CatalogSheet> sheets = parseCatalog(text.c_str(), &rejected);
    FUZZ_CHECK(rejected >= 0);
    for (const CatalogSheet& s : sheets) {
        FUZZ_CHECK(s.columns >= 1 && s.rows >= 1);
        FUZZ_CHECK(!s.brand.empty() && !s.productCode.empty());
        for (const std::string* t :
             {&s.width, &s.height, &s.topMargin, &s.leftMargin, &s.columnGap, &s.rowGap})
            FUZZ_CHECK(plainDecimal(*t));
        FUZZ_CHECK(std::atof(s.width.c_str()) > 0 && std::atof(s.height.c_str()) > 0);
        FUZZ_CHECK(std::atof(s.width.c_str()) <= s.paperWidth);
        FUZZ_CHECK(std::atof(s.height.c_str()) <= s.paperHeight);
        FUZZ_CHECK(std::atof(s.topMargin.c_str()) <= s.paperHeight + 0.005);
    }
    return 0;
}
