// The CSV reader on any text: every entry is label lines joined by " ** " with no control
// byte, and the entries (or the refusal of a header) are the same whatever pieces the text
// comes in (the first byte picks the piece size), as a file read block by block gives them.
#include "addresses/addrsource.h"
#include "fuzz_support.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = 1 + data[0] % 17;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    decodeAddressText(text);
    std::vector<std::string> whole, pieces;
    SourceReport r = readCsvEntries(text, [&](const std::string& e) { whole.push_back(e); });
    FUZZ_CHECK(r.entries == static_cast<long>(whole.size()));
    for (const std::string& e : whole) {
        FUZZ_CHECK(!e.empty());
        for (char c : e)
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
    }
    auto reader = makeCsvReader([&](const std::string& e) { pieces.push_back(e); });
    // Only a refused header (a row of other columns) stops the reading.
    bool going = true;
    for (size_t at = 0; going && at < text.size(); at += piece)
        going = reader->feed(std::string_view(text).substr(at, piece));
    FUZZ_CHECK(going || !reader->report.refusedHeader.empty());
    if (going) reader->finish();
    FUZZ_CHECK(reader->report.refusedHeader == r.refusedHeader);
    FUZZ_CHECK(r.refusedHeader.empty() || whole.empty());
    FUZZ_CHECK(pieces == whole);
    FUZZ_CHECK(reader->report.skipped == r.skipped);
    return 0;
}
