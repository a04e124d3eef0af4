// Reads and writes a generated profile of about 100 MB (label definitions and settings, as a
// profile grown over years or pasted together holds them) and reports the seconds and the
// memory each step takes above what the process held before.
// Usage: bench_profile [megabytes] [folder]
#include "platform/platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long peakMb() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 100;
    QTemporaryDir tmp;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    qputenv("MARDEX_PROFILE_DIR", dir.toLocal8Bit());
    const std::string path = (dir + "/Mardex.ini").toStdString();

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 1;
    std::fputs("[Mardex]\nInitBrand=AVERY\n", f);
    long n = 0;
    for (long bytes = 0; bytes < megabytes * 1024 * 1024; ++n)
        bytes +=
            std::fprintf(f, "LabelDef%ld=BRAND%ld,CODE%ld,2,5,1,4,1,.2,.5,.15\n", n, n % 977, n);
    std::fputs("SerialNumberStart=12\n", f);
    std::fclose(f);
    std::printf("profile: %ld definitions, %ld MB\n", n, megabytes);

    const long base = peakMb();
    QElapsedTimer t;
    t.start();
    char buf[256];
    GetPrivateProfileString("Mardex", "SerialNumberStart", "", buf, sizeof buf, "Mardex.ini");
    const std::string last = "LabelDef" + std::to_string(n - 1);
    GetPrivateProfileString("Mardex", last.c_str(), "", buf, sizeof buf, "Mardex.ini");
    std::printf("first read:  %.2f s, peak %ld MB above the start (%s=%s)\n", t.elapsed() / 1000.0,
                peakMb() - base, last.c_str(), buf);
    t.restart();
    for (long i = 0; i < 100000; ++i) {
        std::string key = "LabelDef" + std::to_string((i * 7919) % n);
        GetPrivateProfileString("Mardex", key.c_str(), "", buf, sizeof buf, "Mardex.ini");
    }
    std::printf("100,000 further reads: %.2f s\n", t.elapsed() / 1000.0);
    t.restart();
    BOOL ok = WritePrivateProfileString("Mardex", "SerialNumberStart", "13", "Mardex.ini");
    std::printf("one write:   %.2f s, %s, peak %ld MB above the start\n", t.elapsed() / 1000.0,
                ok ? "written" : "FAILED", peakMb() - base);
    return ok ? 0 : 1;
}
