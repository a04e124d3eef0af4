// Big address files through `mardex --print`: the peak memory of the whole program on 1 GB of
// CSV (one address row in a hundred; the others hold only a long note no label shows) and on
// a CSV with one field of 500 MB, and the time from SIGINT to the program's exit at points of
// the 1 GB load. Then a dense 1 GB CSV (every row an address) loaded into the selection window
// in this process, as --print does before it prints, with its peak memory against the bytes of
// the entries kept.
// Usage: bench_bigload [folder] [megabytes]     (the files are written there and removed)
#include "bench/bench_support.h"
#include "resources/resources.h"
#include "shell/mainwnd.h"
#include "shell/session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

#ifndef MARDEX_BINARY
#define MARDEX_BINARY "mardex"
#endif

bool writeSparse(const std::string& path, long long bytes, long& addresses) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string note(1000, 'n');
    std::fputs("Name,Street,City,State,ZIP,Notes\n", f);
    long long written = 0;
    addresses = 0;
    for (long k = 0; written < bytes; ++k) {
        int n;
        if (k % 100 == 0) {
            n = std::fprintf(f, "%s %ld,%ld %s,%s,ST,%05ld,\n", bench::firstNames[k % 16], k,
                             k % 9999, bench::streets[k % 6], bench::towns[k % 8], k % 99999);
            ++addresses;
        } else {
            n = std::fprintf(f, ",,,,,\"%s %ld\"\n", note.c_str(), k);
        }
        written += n;
    }
    return std::fclose(f) == 0;
}

bool writeDense(const std::string& path, long long bytes, long& rows, long long& entryBytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputs("Name,Street,City,State,ZIP\n", f);
    long long written = 0;
    rows = 0;
    entryBytes = 0;
    char name[64], street[64], town[64];
    for (long k = 0; written < bytes; ++k, ++rows) {
        std::snprintf(name, sizeof name, "%s %ld", bench::firstNames[k % 16], k);
        std::snprintf(street, sizeof street, "%ld %s", k % 9999, bench::streets[k % 6]);
        std::snprintf(town, sizeof town, "%s", bench::towns[k % 8]);
        written += std::fprintf(f, "%s,%s,%s,ST,%05ld\n", name, street, town, k % 99999);
        // "NAME ** STREET ** TOWN, ST 01234"
        entryBytes += static_cast<long long>(std::strlen(name) + 4 + std::strlen(street) + 4 +
                                             std::strlen(town) + 10);
    }
    return std::fclose(f) == 0;
}

bool writeBigField(const std::string& path, long long fieldBytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputs("Name,City,Notes\nAnn Lee,Rome,\"", f);
    std::string block(1 << 20, 'x');
    for (long long w = 0; w < fieldBytes; w += static_cast<long long>(block.size()))
        std::fwrite(block.data(), 1, block.size(), f);
    std::fputs("\"\nBo Ek,Graz,\n", f);
    return std::fclose(f) == 0;
}

struct ChildRun {
    int status = -1;
    double seconds = 0;
    double sinceSignal = -1;
    long peakKb = 0;
};

// Runs mardex with args; with signalAfter >= 0 sends SIGINT that many seconds after the start
// and measures the time from the signal to the exit.
ChildRun runMardex(const std::vector<std::string>& args, double signalAfter = -1) {
    std::vector<char*> argv;
    std::string program = MARDEX_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun r;
    QElapsedTimer t;
    t.start();
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return r;
    int status = 0;
    rusage u{};
    qint64 signalled = -1;
    for (;;) {
        pid_t w = wait4(pid, &status, signalled < 0 && signalAfter >= 0 ? WNOHANG : 0, &u);
        if (w == pid) break;
        if (signalAfter >= 0 && signalled < 0 && t.elapsed() >= signalAfter * 1000) {
            ::kill(pid, SIGINT);
            signalled = t.nsecsElapsed();
        } else {
            usleep(1000);
        }
    }
    qint64 end = t.nsecsElapsed();
    r.seconds = end / 1e9;
    if (signalled >= 0) r.sinceSignal = (end - signalled) / 1e9;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peakKb = u.ru_maxrss;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : QDir::tempPath().toStdString();
    long long mb = argc > 2 ? std::atoll(argv[2]) : 1024;
    const long long bytes = mb << 20;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string profile = folder + "/bench-bigload-profile";
    QDir().mkpath(QString::fromStdString(profile));
    setenv("MARDEX_PROFILE_DIR", profile.c_str(), 1);
    const std::string sparse = folder + "/bench-sparse.csv", field = folder + "/bench-field.csv",
                      dense = folder + "/bench-dense.csv", pdf = folder + "/bench-bigload.pdf";

    long addresses = 0;
    if (!writeSparse(sparse, bytes, addresses)) return 1;
    ChildRun r = runMardex({"--print", sparse, "--output", pdf});
    std::printf("--print on %lld MB of CSV (%ld addresses): exit %d, %.2f s, peak memory %.1f MB\n",
                mb, addresses, r.status, r.seconds, r.peakKb / 1024.0);
    for (double at : {0.5, 2.0, 5.0}) {
        r = runMardex({"--print", sparse, "--output", pdf}, at);
        std::printf("SIGINT %.1f s into that run: exit %d, %.3f s from the signal to the exit\n",
                    at, r.status, r.sinceSignal);
    }
    std::remove(sparse.c_str());

    if (!writeBigField(field, 500ll << 20)) return 1;
    r = runMardex({"--print", field, "--output", pdf});
    std::printf("--print on a CSV with one field of 500 MB: exit %d, %.2f s, peak memory %.1f MB\n",
                r.status, r.seconds, r.peakKb / 1024.0);
    std::remove(field.c_str());

    long rows = 0;
    long long entryBytes = 0;
    if (!writeDense(dense, bytes, rows, entryBytes)) return 1;
    for (double at : {2.0, 8.0}) {
        r = runMardex({"--print", dense, "--output", pdf}, at);
        std::printf("SIGINT %.1f s into --print of %lld MB of dense CSV: exit %d, %.3f s from the "
                    "signal to the exit, peak memory %.1f MB\n",
                    at, mb, r.status, r.sinceSignal, r.peakKb / 1024.0);
    }
    std::remove(pdf.c_str());
    QApplication app(argc, argv);
    installResources();
    loadStartupSettings();
    registerAddrSelectClass();
    std::printf("dense CSV: %ld rows, %.1f MB of entries\n", rows, entryBytes / 1048576.0);
    bench::timeSelectionWindowLoad(dense.c_str());
    std::remove(dense.c_str());
    QDir(QString::fromStdString(profile)).removeRecursively();
    return 0;
}
