// Shared by the fuzz targets: a private folder on a memory filesystem where one is (the
// profile writes sync to disk, which would make a run on a real disk slow), and the input
// written to a file there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

inline const std::string& fuzzFolder() {
    static std::string dir = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string t = base + "/mardex-fuzz.XXXXXX";
        if (!mkdtemp(t.data())) std::abort();
        setenv("MARDEX_PROFILE_DIR", t.c_str(), 1);
        return t;
    }();
    return dir;
}

inline std::string fuzzWriteFile(const char* name, const uint8_t* data, size_t size) {
    std::string path = fuzzFolder() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// Stops the run with a message: libFuzzer keeps the input that did it.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
