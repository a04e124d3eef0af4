// Prints from Mardex through the CUPS default queue and reads back the PDF that cups-pdf wrote:
// an abandoned job must leave nothing, a delivered one its texts at their places on the
// printable area. Run by run-cups-test.sh with the queue name and cups-pdf's output folder.
#include "platform/platform.h"
#include "platform/print.h"
#include "print/printer.h"
#include "common/state.h"
#include "support/pdfwords.h"
#include "support/profile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <cstring>

static int failed(const char* what) {
    std::printf("FAIL: %s\n", what);
    return 1;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return failed("usage: cups_print_check QUEUE OUTDIR");
    QString queue = argv[1], outDir = argv[2];
    ProfileFolder profile;
    if (!profile.fresh()) return failed("no profile folder");

    // No win.ini: the default printer is the CUPS default queue.
    char entry[64];
    GetProfileString("windows", "device", "", entry, sizeof entry);
    std::printf("default printer entry: %s\n", entry);
    if (QString(entry) != queue + ",CUPS,CUPS:") return failed("the default entry is not the CUPS queue");

    HDC dc = createPrinterDC();
    if (!dc) return failed("createPrinterDC gave no device context on the queue");
    int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    std::printf("printer %s on %s: %d dpi, printable %d x %d, offset %d, %d\n",
                printerNames.device.c_str(), printerNames.port.c_str(), dpi,
                GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), offX, offY);
    LOGFONT lf{};
    lf.lfHeight = -dpi / 6;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DOCINFO di{10, "PRNCDLG", nullptr};

    // A job abandoned half way reaches no queue.
    if (StartDoc(dc, &di) < 0) return failed("StartDoc of the abandoned job");
    StartPage(dc);
    TextOut(dc, 300, 300, "ABANDONED", -1);
    EndPage(dc);
    AbortDoc(dc);

    if (StartDoc(dc, &di) < 0) return failed("StartDoc");
    StartPage(dc);
    TextOut(dc, 300, 450, "MARDEXCUPS", -1);
    EndPage(dc);
    StartPage(dc);
    TextOut(dc, 600, 900, "PAGETWO", -1);
    EndPage(dc);
    if (EndDoc(dc) < 0) return failed("EndDoc: the job did not reach the queue");
    DeleteDC(dc);
    DeleteObject(font);

    // Wait for cups-pdf to write the file.
    QElapsedTimer t;
    t.start();
    QStringList pdfs;
    qint64 lastSize = -1;
    while (t.elapsed() < 90000) {
        pdfs = QDir(outDir).entryList({"*.pdf"}, QDir::Files);
        if (!pdfs.isEmpty()) {
            qint64 size = QFileInfo(QDir(outDir).filePath(pdfs[0])).size();
            if (size > 0 && size == lastSize) break;
            lastSize = size;
        }
        QThread::msleep(500);
    }
    if (pdfs.isEmpty()) return failed("cups-pdf wrote no PDF within 90 seconds");
    std::printf("cups-pdf wrote: %s\n", qPrintable(pdfs.join(", ")));
    if (pdfs.size() != 1) return failed("more than one PDF: the abandoned job was printed");
    QVector<PdfWord> words;
    QVector<PdfPage> pages;
    if (!readPdfWords(QDir(outDir).filePath(pdfs[0]), words, &pages)) return failed("pdftotext");
    std::printf("%d pages\n", static_cast<int>(pages.size()));
    for (const PdfWord& w : words) {
        std::printf("  page %d  x %.2f  y %.2f  (%d glyphs)\n", w.page, w.xMin, w.yMin, static_cast<int>(w.text.size()));
        if (w.text.contains("ABANDONED")) return failed("the abandoned job's text was printed");
    }
    if (pages.size() != 2) return failed("the PDF does not have two pages");
    // The filters re-encode the fonts, so the texts are found as ink: render each page and
    // compare the ink's left and top edges with where the texts were drawn.
    QString prefix = QDir(outDir).filePath("page");
    QProcess render;
    render.start("pdftoppm", {"-r", "150", "-png", QDir(outDir).filePath(pdfs[0]), prefix});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return failed("pdftoppm");
    struct Want {
        int x, y;
    } want[2] = {{300 + offX, 450 + offY}, {600 + offX, 900 + offY}};
    for (int page = 0; page < 2; ++page) {
        QImage img(QString("%1-%2.png").arg(prefix).arg(page + 1));
        if (img.isNull()) return failed("no rendered page");
        int left = img.width(), top = img.height();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                }
        double wantX = want[page].x * 150.0 / dpi, wantY = want[page].y * 150.0 / dpi;
        double ascent = tm.tmAscent * 150.0 / dpi;
        std::printf("page %d: ink from (%d, %d), text drawn at (%.1f, %.1f)\n", page + 1, left, top, wantX, wantY);
        if (std::abs(left - wantX) > 4) return failed("the text's left edge is not where it was drawn");
        if (top < wantY - 2 || top > wantY + ascent) return failed("the text's top is not where it was drawn");
    }
    std::printf("OK: the job went through CUPS and cups-pdf with its texts in place\n");
    return 0;
}
