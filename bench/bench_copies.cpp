// mardex --print of 100,000 labels with --copies 1 and --copies 2: the peak memory of each run
// (the copies are made one page at a time, so the second copy should cost no memory).
// Usage: bench_copies [MARDEX] (default: ./mardex beside the benchmark).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

namespace {

struct Run {
    // Stays -1 unless the child exits by itself, so a run ended by a signal never counts as
    // success.
    int status = -1;
    long peakKb = 0;
    double seconds = 0;
};

// Forks, turns the child into mardex and waits for it, so the time covers process start as well as
// printing.
Run runOnce(const std::string& mardex, const std::string& dir, const char* copies) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // Set after the fork, so the benchmark's own environment stays as it was.
        setenv("MARDEX_PROFILE_DIR", dir.c_str(), 1);
        setenv("HOME", dir.c_str(), 1);
        unsetenv("DISPLAY");
        std::string file = dir + "/labels.lbl", out = dir + "/out.pdf";
        execl(mardex.c_str(), mardex.c_str(), "--print", file.c_str(), "--output", out.c_str(),
              "--label-def", "0", "--copies", copies, static_cast<char*>(nullptr));
        // Reached only when execl fails; without it the child would return into main and carry on
        // as a second benchmark.
        _exit(127);
    }
    Run r;
    int status = 0;
    rusage use{};
    // wait4 gives the usage of this one child; RUSAGE_CHILDREN would keep the larger peak of both
    // runs.
    wait4(pid, &status, 0, &use);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKb = use.ru_maxrss;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    std::string mardex = argc > 1 ? argv[1] : "./mardex";
    char tmpl[] = "/tmp/mardex-bench-copies.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string dir = tmpl;
    FILE* ini = std::fopen((dir + "/Mardex.ini").c_str(), "w");
    std::fputs(
        "[Mardex]\nLabelDef0=BENCH,B30,3,10,1,2.625,0,.125,.5,.1875\nSaveSerialNumberValue=0\n",
        ini);
    std::fclose(ini);
    FILE* f = std::fopen((dir + "/labels.lbl").c_str(), "w");
    for (int i = 0; i < 100000; ++i)
        std::fprintf(f, "Person %d\r\n%d Long Street\r\nSome Town, ST %05d\r\n\r\n", i, i,
                     i % 100000);
    // Closing flushes the labels to disk before the first child opens them.
    std::fclose(f);
    Run one = runOnce(mardex, dir, "1");
    Run two = runOnce(mardex, dir, "2");
    // ru_maxrss is in kilobytes on Linux, and the division drops the remainder: 2047 KB prints as
    // 1 MB.
    std::printf("100,000 labels, --copies 1: exit %d, %.1f s, peak %ld MB\n", one.status,
                one.seconds, one.peakKb / 1024);
    std::printf("100,000 labels, --copies 2: exit %d, %.1f s, peak %ld MB\n", two.status,
                two.seconds, two.peakKb / 1024);
    std::error_code gone;
    // With an error_code a failed removal does not throw, so the result depends on the two runs
    // alone.
    std::filesystem::remove_all(dir, gone);
    return one.status == 0 && two.status == 0 ? 0 : 1;
}
