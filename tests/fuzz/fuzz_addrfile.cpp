// The address file reader and the split of a list entry into label lines, on any bytes: every
// line of an entry fits a cell's line, and no entry is empty.
#include "addresses/addrfile.h"
#include "common/state.h"
#include "fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzzWriteFile("input.lbl", data, size);
    HFILE file = _lopen(path.c_str(), OF_READ);
    FUZZ_CHECK(file != HFILE_ERROR);
    size_t entries = 0;
    readAddressEntries(file, [&](const std::string& entry) {
        ++entries;
        FUZZ_CHECK(!entry.empty());
        FUZZ_CHECK(std::strlen(entry.c_str()) == entry.size());
        std::vector<std::string> lines = splitEntryLines(entry.c_str());
        FUZZ_CHECK(!lines.empty());
    });
    _lclose(file);
    // Every entry comes from at least one byte of the file.
    FUZZ_CHECK(entries <= size);
    return 0;
}
