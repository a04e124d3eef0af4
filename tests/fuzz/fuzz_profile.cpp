// The profile parser and writer on any file: reads stay within their buffers and end with a
// zero, a key written reads back as written, and the write keeps every other line of the file.
#include "fuzz_support.h"
#include "platform/profile.h"

#include <cstring>
#include <vector>

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        bool ended = nl != std::string::npos;
        if (!ended) nl = text.size();
        std::string l = text.substr(start, nl - start);
        // A CR belongs to the line end only before a LF.
        if (ended && !l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
        start = nl + 1;
    }
    return out;
}

std::string slurp(const std::string& path) {
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzWriteFile("Mardex.ini", data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);

    // The key list, then every key of it read into a small and a large buffer.
    std::vector<char> list(4096);
    int n = GetPrivateProfileString("Mardex", nullptr, "", list.data(),
                                    static_cast<int>(list.size()), "Mardex.ini");
    FUZZ_CHECK(n >= 0 && n < static_cast<int>(list.size()));
    std::string key = "FuzzKey";
    for (const char* k = list.data(); *k && k < list.data() + n; k += std::strlen(k) + 1) {
        char small[8], large[512];
        // The first listed key that a C string can name (a key holding a zero byte cannot).
        char probe[4];
        GetPrivateProfileString("Mardex", k, "\x01\x02", probe, sizeof probe, "Mardex.ini");
        if (key == "FuzzKey" && std::strcmp(probe, "\x01\x02") != 0) key = k;
        int s = GetPrivateProfileString("Mardex", k, "", small, sizeof small, "Mardex.ini");
        FUZZ_CHECK(s >= 0 && s < static_cast<int>(sizeof small) && small[s] == 0);
        int l = GetPrivateProfileString("Mardex", k, "", large, sizeof large, "Mardex.ini");
        FUZZ_CHECK(l >= s && l < static_cast<int>(sizeof large) && large[l] == 0);
        GetPrivateProfileInt("Mardex", k, 7, "Mardex.ini");
    }
    // A key list cut to a tiny buffer still ends with two zeros.
    char tiny[5] = {1, 1, 1, 1, 1};
    int t = GetPrivateProfileString(nullptr, nullptr, "", tiny, sizeof tiny, "Mardex.ini");
    FUZZ_CHECK(t >= 0 && t < 5 && tiny[t] == 0);

    // Writing a key (one the file has, or a new one) keeps every other line in order.
    FUZZ_CHECK(WritePrivateProfileString("Mardex", key.c_str(), "fz", "Mardex.ini"));
    char back[16];
    GetPrivateProfileString("Mardex", key.c_str(), "", back, sizeof back, "Mardex.ini");
    FUZZ_CHECK(std::strcmp(back, "fz") == 0);
    // The new file is the old one with the key's line replaced in place, or with the key (and
    // its section) added in one place; every other line stands as it stood.
    std::vector<std::string> old = lines(before), now = lines(slurp(path));
    FUZZ_CHECK(now.size() >= old.size() && now.size() <= old.size() + 2);
    size_t i = 0;
    while (i < old.size() && old[i] == now[i])
        ++i;
    if (now.size() == old.size()) {
        // The key's line changed, unless it held the value already.
        for (size_t k = i + 1; k < old.size(); ++k)
            FUZZ_CHECK(old[k] == now[k]);
    } else {
        size_t added = now.size() - old.size();
        for (size_t k = i; k < old.size(); ++k)
            FUZZ_CHECK(old[k] == now[k + added]);
    }
    return 0;
}
