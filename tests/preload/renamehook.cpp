// Preloaded into mardex by the tests of interrupted and concurrent writes, to make their timing
// exact: MARDEX_TEST_KILL_AT_RENAME=N kills the process (SIGKILL) right after its N-th file
// rename, and MARDEX_TEST_RENAME_DELAY_MS=M makes every rename take M milliseconds longer.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

namespace {

int renames = 0;

void afterRename() {
    ++renames;
    if (const char* delay = std::getenv("MARDEX_TEST_RENAME_DELAY_MS")) {
        long ms = std::atol(delay);
        struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&t, nullptr);
    }
    if (const char* at = std::getenv("MARDEX_TEST_KILL_AT_RENAME"))
        if (std::atoi(at) == renames) ::kill(::getpid(), SIGKILL);
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    int r = real(from, to);
    afterRename();
    return r;
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    int r = real(fromDir, from, toDir, to);
    afterRename();
    return r;
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    int r = real(fromDir, from, toDir, to, flags);
    afterRename();
    return r;
}
