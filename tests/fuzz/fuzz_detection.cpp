// Telling an address file's kind and decoding its text, on any bytes: the first byte picks
// the file's name; a file that is read is whole UTF-8 after decoding, and the reader the
// kind picks, run on the real file, gives entries of text only.
#include "addresses/addrfile.h"
#include "addresses/addrsource.h"
#include "fuzz_support.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const names[] = {"a.lbl", "a.csv",   "a.vcf", "a.txt",
                                        "A.CSV", "a.vcard", "a.tsv", "noname"};
    const char* name = names[data[0] % 8];
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    AddressFileKind kind = addressFileKind(name, bytes.substr(0, 4096));
    FUZZ_CHECK(kind == ADDRESS_KIND_LINES || kind == ADDRESS_KIND_CSV ||
               kind == ADDRESS_KIND_VCARD);
    std::string text(bytes);
    TextDecoding d = decodeAddressText(text);
    if (d != TEXT_NOT_TEXT) FUZZ_CHECK(isValidUtf8(text));
    std::string path =
        fuzzWriteFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    HFILE file = _lopen(path.c_str(), OF_READ);
    FUZZ_CHECK(file != HFILE_ERROR);
    std::string notice;
    long entries = 0;
    AddressRead r = readAnyAddressEntries(
        file, path.c_str(),
        [&](const std::string& e) {
            ++entries;
            FUZZ_CHECK(!e.empty());
            FUZZ_CHECK(e.find('\0') == std::string::npos);
        },
        notice);
    _lclose(file);
    FUZZ_CHECK(r == ADDRESSES_READ || r == ADDRESSES_NOT_TEXT ||
               (r == ADDRESSES_REFUSED && entries == 0 && !notice.empty()));
    FUZZ_CHECK(entries <= static_cast<long>(size));
    return 0;
}
