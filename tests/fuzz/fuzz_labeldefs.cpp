// The label definition store on any profile values: each input line becomes LabelDef<n>; the
// definitions are loaded, listed and applied, and the current layout never has more labels
// than the cell table holds.
#include "fuzz_support.h"
#include "labeldefs/labeldefs.h"
#include "common/state.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string ini = "[Mardex]\n";
    std::string in(reinterpret_cast<const char*>(data), size);
    int n = 0;
    for (size_t start = 0; start <= in.size() && n < 20; ++n) {
        size_t nl = in.find('\n', start);
        if (nl == std::string::npos) nl = in.size();
        ini += "LabelDef" + std::to_string(n) + "=" + in.substr(start, nl - start) + "\n";
        start = nl + 1;
    }
    fuzzWriteFile("Mardex.ini", reinterpret_cast<const uint8_t*>(ini.data()), ini.size());

    currentLayout = LabelLayout();
    currentLayout.rows = 5;
    currentLayout.columns = 3;
    currentLayout.cellCount = 15;
    loadLabelDefs();
    FUZZ_CHECK(labelDefCount >= 0 && labelDefCount <= n);
    for (const LabelDefRecord& d : labelDefs) {
        if (d.brand.empty()) break;
        std::string line = formatLabelDefLine(d);
        FUZZ_CHECK(lineDisplayNumber(line.c_str()) == d.displayNumber);
        applyLabelDef(line.c_str(), 0);
        FUZZ_CHECK(currentLayout.cellCount >= 0 && currentLayout.cellCount <= CELL_TABLE_SIZE);
        FUZZ_CHECK(layoutFitsCellTable(currentLayout.rows, currentLayout.columns));
    }
    return 0;
}
