// The label template reader on any file: it reads, skips or names the file, never crashes, and
// the sheets made of what it kept fit the cell table and have figures the Label dialog holds.
#include "fuzz_support.h"
#include "labeldefs/catalog.h"
#include "platform/labeltemplates.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzzWriteFile("templates.xml", data, size);
    LabelTemplateSet set;
    readLabelTemplateFile(path.c_str(), set);
    FUZZ_CHECK(set.files == 0 || set.files == 1);
    FUZZ_CHECK(set.files == 1 || set.templates.empty());
    for (const LabelTemplate& t : set.templates) {
        if (!t.equiv.empty()) continue;
        FUZZ_CHECK(std::isfinite(t.paperWidth) && t.paperWidth > 0);
        if (t.rectangle && t.layouts == 1)
            FUZZ_CHECK(t.nx >= 1 && t.ny >= 1 && std::isfinite(t.x0) && std::isfinite(t.dy));
    }
    static const std::vector<CatalogSheet> none;
    for (const CatalogSheet& s : templateSheets(set, none)) {
        FUZZ_CHECK(s.columns >= 1 && s.rows >= 1 && s.columns * s.rows <= 150);
        for (const std::string* f : {&s.width, &s.height, &s.topMargin, &s.columnGap, &s.rowGap})
            FUZZ_CHECK(!f->empty() && f->size() <= 5);
    }
    return 0;
}
