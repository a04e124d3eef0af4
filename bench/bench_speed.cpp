// The print job against its limit, side by side in one run: bench_limit (a bare PDF writer
// program drawing the same texts) and `mardex --print --jobs 1` on the same address files,
// in alternating pairs, at 10,000 and 100,000 labels; then the memory of a million labels on
// one core, and `--jobs N` (N: the cores) at 100,000 and a million labels, its words compared
// with the one-process job's.
// Usage: bench_speed [folder] [largest [million]]   (largest: 1000000 unless given; "million":
//        only the million labels)
#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using bench::firstNames;
using bench::streets;
using bench::towns;

// Records of five lines (or three), as bench_print and bench_addrload draw them.
void writeAddresses(const QString& path, long records, int lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    std::string block;
    char buf[256];
    for (long i = 0; i < records; ++i) {
        unsigned r = static_cast<unsigned>(i * 2654435761u);
        if (lines == 5)
            std::snprintf(buf, sizeof buf,
                          "%s Person%07ld\r\nAcme Widgets Dept %u\r\n%u %s\r\nSuite %u\r\n%05u "
                          "%s\r\n\r\n",
                          firstNames[r % 16], i, r % 50, r % 997 + 1, streets[(r >> 4) % 6],
                          r % 300, (r >> 8) % 100000, towns[(r >> 12) % 8]);
        else
            std::snprintf(buf, sizeof buf, "%s Person%07ld\r\n%u %s\r\n%05u %s %u\r\n\r\n",
                          firstNames[r % 16], i, r % 997 + 1, streets[(r >> 4) % 6],
                          (r >> 8) % 100000, towns[(r >> 12) % 8], (r >> 16) % 100);
        block += buf;
        if (block.size() > (1 << 20)) {
            f.write(block.data(), static_cast<qint64>(block.size()));
            block.clear();
        }
    }
    f.write(block.data(), static_cast<qint64>(block.size()));
}

struct Timed {
    double seconds = 0;
    long peakKb = 0;
    int status = -1;
};

// Runs argv to its end: the wall time and the largest resident memory of the process (or of
// any of its children: the workers of a shared job).
Timed run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = -1;
    Timed out;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return out;
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    out.seconds = t.elapsed() / 1000.0;
    out.peakKb = u.ru_maxrss;
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return out;
}

// A digest of pdftotext -bbox of a document without its creation date, for comparing two
// documents, read as it comes: this process stays small, since the memory it holds when it
// starts a program counts as that program's (the kernel keeps a process's peak across exec).
QByteArray words(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray pending;
    auto take = [&](bool all) {
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty());) {
            QByteArray line = nl >= 0 ? pending.left(nl + 1) : pending;
            pending.remove(0, line.size());
            if (!line.contains("CreationDate")) hash.addData(line);
        }
    };
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning &&
            p.bytesAvailable() == 0)
            break;
        pending += p.readAllStandardOutput();
        take(false);
    }
    p.waitForFinished(-1);
    pending += p.readAllStandardOutput();
    take(true);
    return hash.result();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    QString dir = argc > 1 ? QString(argv[1]) : tmp.path();
    long largest = argc > 2 ? std::atol(argv[2]) : 1000000;
    // "million": the million labels alone.
    bool millionOnly = argc > 3 && std::string(argv[3]) == "million";
    QDir().mkpath(dir);
    std::string binDir = QCoreApplication::applicationDirPath().toStdString();
    std::string mardex = binDir + "/mardex", limit = binDir + "/bench_limit";
    setenv("MARDEX_PROFILE_DIR", dir.toUtf8().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    {
        QFile ini(QDir(dir).filePath("Mardex.ini"));
        ini.open(QIODevice::WriteOnly);
        // A 2 x 5 sheet of 4 x 2 inch labels (top .5, left .2, .15 between the columns).
        ini.write("[Mardex]\nLabelDef0=BENCH,B10,2,5,2,4,0,.15,.5,.2\nSaveSerialNumberValue=0\n");
    }
    const std::vector<std::string> sheet = {"2", "5", "2", "4", ".5", ".2", ".15", "0"};
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    std::printf("machine: %ld cores\n", cores);
    auto file = [&](long n, int lines) {
        QString path = QDir(dir).filePath(QString("a%1x%2.lbl").arg(n).arg(lines));
        if (!QFile::exists(path)) writeAddresses(path, n, lines);
        return path.toStdString();
    };
    auto mardexRun = [&](const std::string& in, const std::string& out, long jobs) {
        return run({mardex, "--print", in, "--output", out, "--label-def", "0", "--jobs",
                    std::to_string(jobs)});
    };
    for (long n : {10000L, 100000L}) {
        if (n > largest || millionOnly) break;
        std::string in = file(n, 5);
        std::string lpdf = (QDir(dir).filePath("limit.pdf")).toStdString();
        std::string mpdf = (QDir(dir).filePath("mardex.pdf")).toStdString();
        std::vector<double> ratios;
        std::printf("%ld labels (five lines, serial numbers with their filler):\n", n);
        for (int pair = 0; pair < 3; ++pair) {
            std::vector<std::string> la{limit, in, lpdf};
            la.insert(la.end(), sheet.begin(), sheet.end());
            Timed l = run(la);
            Timed m = mardexRun(in, mpdf, 1);
            ratios.push_back(m.seconds / l.seconds);
            std::printf("  pair %d: limit %.2f s, mardex --jobs 1 %.2f s (%.1f MB), ratio %.2f\n",
                        pair + 1, l.seconds, m.seconds, m.peakKb / 1024.0, ratios.back());
        }
        std::sort(ratios.begin(), ratios.end());
        std::printf("  median ratio mardex / limit: %.2f\n", ratios[1]);
        QByteArray a = words(QString::fromStdString(lpdf)), b = words(QString::fromStdString(mpdf));
        std::printf("  words of the two documents: %s\n",
                    a == b ? "equal" : "differ (places and texts compared in bench/README.md)");
        std::string jpdf = (QDir(dir).filePath("jobs.pdf")).toStdString();
        Timed j = mardexRun(in, jpdf, cores);
        std::printf(
            "  mardex --jobs %ld: %.2f s, largest process %.1f MB; words %s the one-process "
            "job's\n",
            cores, j.seconds, j.peakKb / 1024.0,
            words(QString::fromStdString(jpdf)) == b ? "equal" : "DIFFER FROM");
    }
    // A machine of two cores, as taskset gives one: the job's default (as many workers as the
    // processors it may use) against one process, from a job just big enough to be shared.
    if (!millionOnly && QFile::exists("/usr/bin/taskset") && cores >= 2) {
        std::printf("two cores (taskset -c 0,1), the default against --jobs 1:\n");
        for (long n : {450L, 10000L, 100000L}) {
            if (n > largest) break;
            std::string in = file(n, 5);
            std::string one = QDir(dir).filePath("two-1.pdf").toStdString();
            std::string two = QDir(dir).filePath("two-d.pdf").toStdString();
            double best1 = 1e9, bestD = 1e9;
            for (int pair = 0; pair < 3; ++pair) {
                Timed a = run({"/usr/bin/taskset", "-c", "0,1", mardex, "--print", in, "--output",
                               one, "--label-def", "0", "--jobs", "1"});
                Timed b = run({"/usr/bin/taskset", "-c", "0,1", mardex, "--print", in, "--output",
                               two, "--label-def", "0"});
                best1 = std::min(best1, a.seconds);
                bestD = std::min(bestD, b.seconds);
            }
            bool same = words(QString::fromStdString(one)) == words(QString::fromStdString(two));
            std::printf(
                "  %ld labels: --jobs 1 %.2f s, default %.2f s (best of 3 each); words %s\n", n,
                best1, bestD, same ? "equal" : "DIFFER");
        }
    }
    if (largest >= 1000000) {
        std::string in = file(1000000, 3);
        std::string out = (QDir(dir).filePath("million.pdf")).toStdString();
        std::printf("1,000,000 labels (three lines):\n");
        Timed one = mardexRun(in, out, 1);
        std::printf("  mardex --jobs 1: %.1f s, peak memory %.1f MB\n", one.seconds,
                    one.peakKb / 1024.0);
        Timed all = mardexRun(in, out, cores);
        std::printf("  mardex --jobs %ld: %.1f s, largest process %.1f MB\n", cores, all.seconds,
                    all.peakKb / 1024.0);
    }
    return 0;
}
