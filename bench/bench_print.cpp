// Prints 10,000 labels (1,000 pages of a 2 x 5 sheet, five lines and a serial number with its
// filler each, every text clipped to its label as the print job clips it) to the PDF printer
// through Mardex's device context, each address line checked once against its label as the
// print job does to fit it, and the same texts straight onto QPdfWriter; reports labels per
// second, peak memory and the ratio of the two times.
// Usage: bench_print [pages] [output folder]
#include "bench/bench_support.h"
#include "platform/platform.h"
#include "platform/print.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::peakKb;

struct Item {
    int x, y;
    std::string text;
    int cell;
};

// The label a cell's texts are clipped to, as the print job clips them.
RECT cellRect(int cell) {
    int x = (cell % 2) * (1200 + 60) + 44, y = (cell / 2) * 600 + 150;
    return {x, y, x + 1200, y + 600};
}

// The texts of one page as the print job places them: 2 columns x 5 rows of 4 x 2 inch labels.
std::vector<Item> pageItems(int page, int lineH, int aveW, int serialWidth) {
    std::vector<Item> items;
    for (int cell = 0; cell < 10; ++cell) {
        int x = (cell % 2) * (1200 + 60) + 44, y = (cell / 2) * 600 + 150;
        int xs = x + 1200 - serialWidth - aveW;
        items.push_back({xs, y, "QuillSW" + std::to_string(10000 + page * 10 + cell), cell});
        for (int fx = xs - aveW;; fx -= aveW) {
            items.push_back({fx, y, "*", cell});
            if (fx <= x + aveW) break;
        }
        for (int j = 0; j < 5; ++j)
            items.push_back(
                {x + aveW, y + (j + 1) * lineH,
                 "Line " + std::to_string(j) + " of label " + std::to_string(page * 10 + cell),
                 cell});
    }
    return items;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int pages = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir tmp;
    QString dir = argc > 2 ? QString(argv[2]) : tmp.path();
    // "mardex" or "direct" runs that pass alone (for instruction counts under callgrind).
    std::string only = argc > 3 ? argv[3] : "";

    // Mardex: the PDF printer behind CreateDC, the printer font, TextOut per text.
    DEVMODE dm{};
    dm.dmPaperSize = DMPAPER_LETTER;
    dm.dmPrintQuality = dm.dmYResolution = 300;
    std::snprintf(dm.dmOutputFile, sizeof dm.dmOutputFile, "%s",
                  QDir(dir).filePath("mardex.pdf").toUtf8().constData());
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    // As the print job makes the chosen font: 10 points in tenths (41.67 units at 300 dpi).
    LOGFONT lf{};
    lf.lfHeight = -42;
    lf.lfPointTenths = 100;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int lineH = tm.tmHeight + tm.tmExternalLeading, aveW = tm.tmAveCharWidth;
    QElapsedTimer t;
    t.start();
    DOCINFO di{10, "PRNCDLG", nullptr};
    StartDoc(dc, &di);
    long memAt100 = 0;
    long widthSum = 0; // keeps the measurements from being optimised away
    for (int p = 0; p < pages && only != "direct"; ++p) {
        StartPage(dc);
        for (int cell = 0; cell < 10; ++cell) {
            // The serial number is measured per label, as the job does.
            std::string s = "QuillSW" + std::to_string(10000 + p * 10 + cell);
            int w = LOWORD(GetTextExtent(dc, s.c_str(), static_cast<int>(s.size())));
            (void)w;
        }
        std::vector<Item> items = pageItems(p, lineH, aveW, 9 * aveW);
        // Every address line is checked once against its label, as the job does to fit the
        // widest line to the label and to keep a line inside it: measured only when the cheap
        // bound of its width does not settle it.
        for (const Item& it : items)
            if (it.text.compare(0, 5, "Line ") == 0) {
                int n = static_cast<int>(it.text.size());
                int bound = TextWidthBound(dc, it.text.c_str(), n);
                widthSum += bound >= 0 && bound <= 1200 - 2 * aveW
                                ? bound
                                : LOWORD(GetTextExtent(dc, it.text.c_str(), n));
            }
        int clipped = -1, fillerCell = -1;
        for (const Item& it : items) {
            // Every text of a label is clipped to its label, as the print job does.
            if (it.cell != clipped) {
                SelectClipRgn(dc, nullptr);
                RECT r = cellRect(it.cell);
                IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
                clipped = it.cell;
            }
            // The filler as the print job draws it: one text with the place of each character.
            if (it.text == "*" && it.cell == fillerCell) continue;
            if (it.text == "*") {
                fillerCell = it.cell;
                std::vector<int> dx;
                int leftmost = it.x;
                for (const Item& f : items)
                    if (f.cell == it.cell && f.text == "*") leftmost = std::min(leftmost, f.x);
                for (const Item& f : items)
                    if (f.cell == it.cell && f.text == "*") dx.push_back(aveW);
                std::string run(dx.size(), '*');
                ExtTextOut(dc, leftmost, it.y, 0, nullptr, run.c_str(),
                           static_cast<UINT>(run.size()), dx.data());
                continue;
            }
            TextOut(dc, it.x, it.y, it.text.c_str(), static_cast<int>(it.text.size()));
        }
        SelectClipRgn(dc, nullptr);
        EndPage(dc);
        if (p == 99) memAt100 = peakKb();
    }
    EndDoc(dc);
    DeleteDC(dc);
    DeleteObject(font);
    double mardexSec = t.elapsed() / 1000.0;
    long mardexPeak = peakKb();

    // The same texts straight onto Qt's PDF writer.
    t.restart();
    QPdfWriter writer(QDir(dir).filePath("direct.pdf"));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont qf("DejaVu Sans");
    qf.setPixelSize(42);
    qf.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(qf);
    QFontMetrics fm(qf);
    for (int p = 0; p < pages && only != "mardex"; ++p) {
        if (p) writer.newPage();
        for (int cell = 0; cell < 10; ++cell)
            (void)fm.horizontalAdvance(
                QString::fromStdString("QuillSW" + std::to_string(10000 + p * 10 + cell)));
        std::vector<Item> items = pageItems(p, lineH, aveW, 9 * aveW);
        for (const Item& it : items)
            if (it.text.compare(0, 5, "Line ") == 0)
                widthSum += fm.horizontalAdvance(QString::fromUtf8(it.text.c_str()));
        for (const Item& it : items)
            painter.drawText(it.x, it.y + fm.ascent(), QString::fromUtf8(it.text.c_str()));
    }
    painter.end();
    double directSec = t.elapsed() / 1000.0;

    int labels = pages * 10;
    std::printf("labels: %d on %d pages\n", labels, pages);
    std::printf("mardex: %.2f s, %.0f labels/s, PDF %lld bytes\n", mardexSec, labels / mardexSec,
                static_cast<long long>(QFile(QDir(dir).filePath("mardex.pdf")).size()));
    std::printf("direct QPdfWriter: %.2f s, %.0f labels/s\n", directSec, labels / directSec);
    std::printf("ratio mardex / direct: %.2f\n", mardexSec / directSec);
    std::printf("address lines measured: %d (width sum %ld)\n", pages * 50, widthSum);
    std::printf("peak memory: %ld KB after 100 pages, %ld KB after %d pages\n", memAt100,
                mardexPeak, pages);
    return 0;
}
