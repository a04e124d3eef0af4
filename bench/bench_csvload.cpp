// Loads a generated CSV address list of 1,000,000 rows (a spreadsheet export: header row,
// quoted fields with commas and doubled quotes, CRLF) into the address selection window's list,
// as File, Open does, and reports the seconds and the peak memory; then the reading alone.
// Usage: bench_csvload [rows] [folder]
#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "bench/bench_support.h"
#include "addresses/addrsource.h"
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"
#include "shell/mainwnd.h"
#include "common/state.h"
#include "shell/session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using bench::firstNames;
using bench::peakKb;
using bench::streets;
using bench::towns;

qint64 writeCsv(const QString& path, long rows) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    std::string block = "\xEF\xBB\xBF"
                        "First Name,Last Name,Company,Street,City,State,ZIP,Country,Phone\r\n";
    char buf[512];
    for (long i = 0; i < rows; ++i) {
        unsigned r = static_cast<unsigned>(i * 2654435761u);
        // Every fourth row has a company with a comma and quotes in it.
        std::snprintf(buf, sizeof buf,
                      "%s,Person%07ld,%s,\"%u %s, Apt %u\",%s,ST,%05u,Country,+1 555 %04u\r\n",
                      firstNames[r % 16], i, r % 4 ? "" : "\"Smith, \"\"Jones\"\" & Co\"",
                      r % 997 + 1, streets[(r >> 4) % 6], (r >> 20) % 50, towns[(r >> 12) % 8],
                      (r >> 8) % 100000, r % 10000);
        block += buf;
        if (block.size() > (1 << 20)) {
            f.write(block.data(), static_cast<qint64>(block.size()));
            block.clear();
        }
    }
    f.write(block.data(), static_cast<qint64>(block.size()));
    return f.size();
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir tmp;
    QString dir = argc > 2 ? QString(argv[2]) : tmp.path();
    qputenv("MARDEX_PROFILE_DIR", dir.toUtf8());
    QString big = QDir(dir).filePath("million.csv");
    qint64 bytes = writeCsv(big, rows);
    std::printf("file: %ld rows, %.1f MB\n", rows, bytes / 1e6);

    installResources();
    loadStartupSettings();
    registerAddrSelectClass();
    bench::timeSelectionWindowLoad(big.toUtf8().constData());
    QElapsedTimer t;

    // The reading alone: the file into entries, nothing added to a list.
    t.restart();
    HFILE file = _lopen(big.toUtf8().constData(), OF_READ);
    long entries = 0;
    std::string notice;
    readAnyAddressEntries(
        file, addressFilePath.c_str(), [&entries](const std::string&) { ++entries; }, notice);
    _lclose(file);
    std::printf("reading alone: %.2f s, %ld entries\n", t.elapsed() / 1000.0, entries);
    return 0;
}
