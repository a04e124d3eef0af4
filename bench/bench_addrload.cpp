// Loads a generated address file of 1,000,000 records (about 60 MB) into the address selection
// window's list, as File, Open does, and reports the seconds and the peak memory; then prints
// 10,000 addresses of five lines each to PDF with `mardex --print` and reports labels per second.
// Usage: bench_addrload [records] [printed] [folder]
#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "bench/bench_support.h"
#include "platform/platform.h"
#include "shell/mainwnd.h"
#include "common/state.h"
#include "shell/session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

// Records of three lines (about 60 bytes with their line ends), one blank line between them;
// records of more lines add "Line n of address i" lines.
qint64 writeAddresses(const QString& path, long records, int lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return -1;
    std::string block;
    char buf[256];
    for (long i = 0; i < records; ++i) {
        unsigned r = static_cast<unsigned>(i * 2654435761u);
        std::snprintf(buf, sizeof buf, "%s Person%07ld\r\n%u %s\r\n%05u %s %u\r\n",
                      firstNames[r % 16], i, r % 997 + 1, streets[(r >> 4) % 6], (r >> 8) % 100000,
                      towns[(r >> 12) % 8], (r >> 16) % 100);
        block += buf;
        for (int j = 3; j < lines; ++j) {
            std::snprintf(buf, sizeof buf, "Line %d of address %ld\r\n", j + 1, i);
            block += buf;
        }
        block += "\r\n";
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
    long records = argc > 1 ? std::atol(argv[1]) : 1000000;
    long printed = argc > 2 ? std::atol(argv[2]) : 10000;
    QTemporaryDir tmp;
    QString dir = argc > 3 ? QString(argv[3]) : tmp.path();
    qputenv("MARDEX_PROFILE_DIR", dir.toUtf8());
    // A 2 x 5 sheet of 4 x 2 inch labels, as the print benchmark uses.
    QFile ini(QDir(dir).filePath("Mardex.ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[Mardex]\nLabelDef0=BENCH,B10,2,5,2,4,0,.2,.5,.15\nSaveSerialNumberValue=0\n");
    ini.close();

    QString big = QDir(dir).filePath("million.lbl");
    qint64 bytes = writeAddresses(big, records, 3);
    std::printf("file: %ld records, %.1f MB\n", records, bytes / 1e6);

    loadStartupSettings();
    registerAddrSelectClass();

    // Printing first, while this process is small (a child starts as a copy of it): mardex
    // --print on 10,000 addresses of five lines into a PDF.
    QString small = QDir(dir).filePath("printed.lbl");
    writeAddresses(small, printed, 5);
    QString binary = QDir(QCoreApplication::applicationDirPath()).filePath("mardex");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer pt;
    pt.start();
    p.start(binary,
            {"--print", small, "--output", QDir(dir).filePath("printed.pdf"), "--label-def", "0"});
    p.waitForFinished(-1);
    double printSec = pt.elapsed() / 1000.0;
    std::printf("mardex --print: status %d, %ld labels in %.2f s, %.0f labels/s, PDF %.1f MB, peak "
                "memory %.1f MB\n",
                p.exitCode(), printed, printSec, printed / printSec,
                QFile(QDir(dir).filePath("printed.pdf")).size() / 1e6,
                peakKb(RUSAGE_CHILDREN) / 1024.0);

    bench::timeSelectionWindowLoad(big.toUtf8().constData());
    QElapsedTimer t;

    // Where the time goes: the records read into a bare sorted list with redraw off, then the
    // one sort when redraw comes back on.
    HWND host = CreateWindow(ADDRSELECT_CLASS, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             appInstance, nullptr);
    HWND bare = CreateWindow("LISTBOX", "", WS_CHILD | LBS_SORT | LBS_MULTIPLESEL, 0, 0, 10, 10,
                             host, reinterpret_cast<HMENU>(1), appInstance, nullptr);
    SendMessage(bare, WM_SETREDRAW, FALSE, 0);
    t.restart();
    HFILE file = _lopen(big.toUtf8().constData(), OF_READ);
    readAddressEntries(file, [](const std::string&) {});
    _lclose(file);
    double readSec = t.elapsed() / 1000.0;
    t.restart();
    file = _lopen(big.toUtf8().constData(), OF_READ);
    readAddressEntries(file, [bare](const std::string& e) {
        SendMessage(bare, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
    });
    _lclose(file);
    double addSec = t.elapsed() / 1000.0;
    t.restart();
    SendMessage(bare, WM_SETREDRAW, TRUE, 0);
    double sortSec = t.elapsed() / 1000.0;
    std::printf("breakdown: reading %.2f s, reading and adding %.2f s, the sort %.2f s\n", readSec,
                addSec, sortSec);
    DestroyWindow(host);
    return 0;
}
