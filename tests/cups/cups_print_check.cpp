// Prints from Mardex through the CUPS default queue and reads back the PDF that cups-pdf wrote:
// an abandoned job must leave nothing, a delivered one its texts at their places on the
// printable area. Run by run-cups-test.sh with the queue name and cups-pdf's output folder.
#include "print/postal.h"
#include "support/barreader.h"
#include "platform/commdlg_print.h"
#include "platform/platform.h"
#include "platform/print.h"
#include "labeldefs/catalog.h"
#include "print/calibration.h"
#include "print/printer.h"
#include "print/printjob.h"
#include "resources/resources.h"
#include "common/state.h"
#include "support/pdfwords.h"
#include "support/profile.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTimer>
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

// Prints one page with a 10-point word at one inch across and one and a half inches down on the
// printer named by entry, and reads the word's box back from the PDF (waiting for cups-pdf when
// outDir is given). False when nothing comes back.
static bool printProbe(const char* driver, const char* device, const char* port,
                       const QString& pdfPath, const QString& outDir, PdfWord& word, PdfPage& page,
                       int& dpi, QString& file) {
    HDC dc = CreateDC(driver, device, port, nullptr);
    if (!dc) return false;
    dpi = GetDeviceCaps(dc, LOGPIXELSY);
    LOGFONT lf{};
    lf.lfHeight = -(10 * dpi / 72);
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    QByteArray out = pdfPath.toUtf8();
    DOCINFO di{10, "PROBE", outDir.isEmpty() ? out.constData() : nullptr};
    bool ok = StartDoc(dc, &di) > 0;
    StartPage(dc);
    TextOut(dc, dpi, dpi * 3 / 2, "MARDEXPROBE", -1);
    EndPage(dc);
    ok = ok && EndDoc(dc) > 0;
    DeleteDC(dc);
    DeleteObject(font);
    if (!ok) return false;
    file = pdfPath;
    if (!outDir.isEmpty()) {
        QElapsedTimer t;
        t.start();
        qint64 last = -1;
        while (t.elapsed() < 90000) {
            QStringList pdfs = QDir(outDir).entryList({"*PROBE*.pdf"}, QDir::Files);
            if (!pdfs.isEmpty()) {
                file = QDir(outDir).filePath(pdfs[0]);
                qint64 size = QFileInfo(file).size();
                if (size > 0 && size == last) break;
                last = size;
            }
            QThread::msleep(500);
        }
    }
    QVector<PdfWord> words;
    QVector<PdfPage> pages;
    if (!readPdfWords(file, words, &pages) || words.isEmpty() || pages.isEmpty()) return false;
    word = words[0];
    page = pages[0];
    std::printf("%s: %d dpi, page %.1f x %.1f pt, word at %.2f, %.2f to %.2f, %.2f\n", device, dpi,
                page.width, page.height, word.xMin, word.yMin, word.xMax, word.yMax);
    return true;
}

// The ink of a PDF's first page rendered at 300 dots per inch: its bounding box in pixels.
static bool inkBox(const QString& pdf, const QString& prefix, QRect& box) {
    QProcess render;
    render.start("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", "-gray", "-png", pdf, prefix});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return false;
    QStringList found =
        QFileInfo(prefix).dir().entryList({QFileInfo(prefix).fileName() + "*.png"}, QDir::Files);
    if (found.isEmpty()) return false;
    QImage img(QFileInfo(prefix).dir().filePath(found[0]));
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    box = QRect(QPoint(left, top), QPoint(right, bottom));
    return right >= 0;
}

// The same word on the PDF printer and on both queues, everything scaled to 300 dots per inch
// (the PDF printer's device units): on the queue without hardware margins within one unit of
// the PDF printer's place, on the other shifted by exactly its margins (a quarter inch across,
// half an inch down), each on its queue's default paper, at 10 points on all three. The ink of
// the rendered pages gives the places against the PDF printer (the queues' filters re-encode the
// fonts, and pdftotext boxes such a font differently); pdftotext -bbox gives the shift between
// the two queues, whose PDFs come out of the same filters.
static int compareQueues(const QString& plain, const QString& plainOut, const QString& margins,
                         const QString& marginsOut, const QString& tmp) {
    PdfWord ref, a, b;
    PdfPage refPage, pa, pb;
    int refDpi = 0, dpiA = 0, dpiB = 0;
    QString fileRef, fileA, fileB;
    if (!printProbe(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, tmp + "/probe.pdf",
                    QString(), ref, refPage, refDpi, fileRef))
        return failed("the PDF printer's probe");
    QByteArray qa = plain.toUtf8(), qb = margins.toUtf8();
    if (!printProbe(CUPS_PRINTER_DRIVER, qa.constData(), CUPS_PRINTER_PORT, QString(), plainOut, a,
                    pa, dpiA, fileA))
        return failed("the probe on the queue without margins");
    if (!printProbe(CUPS_PRINTER_DRIVER, qb.constData(), CUPS_PRINTER_PORT, QString(), marginsOut,
                    b, pb, dpiB, fileB))
        return failed("the probe on the queue with margins");
    QRect inkRef, inkA, inkB;
    if (!inkBox(fileRef, tmp + "/ref", inkRef) || !inkBox(fileA, tmp + "/plain", inkA) ||
        !inkBox(fileB, tmp + "/margins", inkB))
        return failed("pdftoppm");
    std::printf("ink at 300 dpi: PDF printer (%d, %d) %d x %d, no margins (%d, %d) %d x %d, "
                "margins (%d, %d) %d x %d\n",
                inkRef.left(), inkRef.top(), inkRef.width(), inkRef.height(), inkA.left(),
                inkA.top(), inkA.width(), inkA.height(), inkB.left(), inkB.top(), inkB.width(),
                inkB.height());
    auto near = [](double got, double want, double tol) { return std::abs(got - want) <= tol; };
    if (!near(inkA.left(), inkRef.left(), 1) || !near(inkA.top(), inkRef.top(), 1))
        return failed("the queue without margins does not print where the PDF printer does");
    if (!near(inkB.left(), inkRef.left() + 75, 1) || !near(inkB.top(), inkRef.top() + 150, 1))
        return failed("the queue with margins is not shifted by its margins");
    double unit = 72.0 / 300;
    std::printf("pdftotext: the margins queue's word is %.2f pt right of and %.2f pt below the "
                "other queue's\n",
                b.xMin - a.xMin, b.yMin - a.yMin);
    if (!near(b.xMin - a.xMin, 18, unit) || !near(b.yMin - a.yMin, 36, unit))
        return failed("the two queues' words are not exactly the margins apart");
    if (!near(pa.width, 595.3, 1) || !near(pa.height, 841.9, 1))
        return failed("the cups-pdf queue's page is not its A4");
    if (!near(pb.width, 612, 1) || !near(pb.height, 792, 1))
        return failed("the margins queue's page is not its Letter");
    // The height of the capitals shows the size; the width may differ by the rounding of each
    // letter's advance to the device's units (eleven letters at 300 and at 1200 dpi).
    double widthTol = inkRef.width() * 0.03;
    if (!near(inkA.height(), inkRef.height(), 1) || !near(inkB.height(), inkRef.height(), 1) ||
        !near(inkA.width(), inkRef.width(), widthTol) ||
        !near(inkB.width(), inkRef.width(), widthTol))
        return failed("the 10-point word does not print at 10 points on both queues");
    std::printf(
        "OK: both queues print where the PDF printer does, the second shifted by its margins\n");
    return 0;
}

// The Print dialog on screen with the PDF printer in use (win.ini names it) and CUPS queues to
// choose from: it starts on the PDF printer, offers no page range, and its picture is kept.
static int dialogStartsOnThePrinterInUse(const QString& profileDir, const QString& shot) {
    QFile ini(profileDir + "/win.ini");
    if (!ini.open(QIODevice::WriteOnly)) return failed("win.ini");
    ini.write("[windows]\ndevice=PDF,MARDEXPDF,FILE:\n");
    ini.close();
    QString current;
    bool rangeOffered = true, found = false;
    QTimer::singleShot(500, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QPrintDialog*>(w);
            if (!dlg || !dlg->isVisible()) continue;
            found = true;
            for (QComboBox* box : dlg->findChildren<QComboBox*>("printers"))
                current = box->currentText();
            rangeOffered = false;
            for (QRadioButton* r : dlg->findChildren<QRadioButton*>())
                if (r->objectName() == "printRange" || r->objectName() == "pagesRadioButton")
                    rangeOffered |= r->isVisibleTo(dlg) && r->isEnabled();
            dlg->grab().save(shot);
            dlg->reject();
        }
    });
    PRINTDLG pd{};
    pd.lStructSize = 52;
    pd.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_COLLATE | PD_HIDEPRINTTOFILE;
    pd.nCopies = 1;
    PrintDlg(&pd);
    QFile::remove(profileDir + "/win.ini");
    std::printf("Print dialog: starts on \"%s\", page range offered: %d (picture %s)\n",
                qPrintable(current), rangeOffered, qPrintable(shot));
    if (!found) return failed("no Print dialog was shown");
    if (!current.contains("PDF"))
        return failed("the Print dialog does not start on the PDF printer in use");
    if (rangeOffered) return failed("the Print dialog offers a page range");
    return 0;
}

// The ink of one region of a rendered page (300 pixels per inch): its bounding box.
static QRect inkIn(const QImage& img, const QRect& region) {
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    QRect r = region.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right >= 0 ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

// Prints two labels of a 2 x 5 sheet of 4 x 2 inch labels (cells 0 and 3) through the print
// job on queue and renders the page cups-pdf wrote at 300 pixels per inch.
static bool printLabelsOnQueue(const QString& queue, const QString& outDir, QImage& page) {
    for (const QString& f : QDir(outDir).entryList({"*"}, QDir::Files))
        QFile::remove(QDir(outDir).filePath(f));
    QByteArray q = queue.toUtf8();
    if (printerSetup.hDevNames) GlobalFree(printerSetup.hDevNames);
    printerSetup.hDevNames =
        PrintMakeDevNames(CUPS_PRINTER_DRIVER, q.constData(), CUPS_PRINTER_PORT, FALSE);
    multiLabelMode = 1;
    addressFileOpen = 0;
    serialNumbering = 0;
    intelligentFonting = 0;
    setCellLine(cellTable[0], 0, "FIRSTLABEL");
    cellTable[0].lineCount = 1;
    setCellLine(cellTable[3], 0, "FOURTHLABEL");
    cellTable[3].lineCount = 1;
    if (!runPrintJob(nullptr, 1)) return false;
    QElapsedTimer t;
    t.start();
    QStringList pdfs;
    qint64 last = -1;
    while (t.elapsed() < 90000) {
        pdfs = QDir(outDir).entryList({"*.pdf"}, QDir::Files);
        if (!pdfs.isEmpty()) {
            qint64 size = QFileInfo(QDir(outDir).filePath(pdfs[0])).size();
            if (size > 0 && size == last) break;
            last = size;
        }
        QThread::msleep(500);
    }
    if (pdfs.isEmpty()) return false;
    QString prefix = QDir(outDir).filePath("cal");
    QProcess render;
    render.start("pdftoppm", {"-r", "300", "-singlefile", "-gray", "-png",
                              QDir(outDir).filePath(pdfs[0]), prefix});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return false;
    page = QImage(prefix + ".png");
    return !page.isNull();
}

// A calibration of the queue moves every label by exactly its offset and scale: the same two
// labels printed without and with ".1,.2,1.01,1" (a tenth of an inch right, a fifth down, one
// percent wider across), each label's ink moved by dx + (sx - 1) x its place, within a pixel.
static int calibrationOnTheQueue(const QString& queue, const QString& outDir) {
    QImage plain, moved;
    if (!printLabelsOnQueue(queue, outDir, plain))
        return failed("the labels without a calibration");
    QByteArray q = queue.toUtf8();
    if (!writeCalibration(q.constData(), Calibration{.1, .2, 1.01, 1}))
        return failed("writeCalibration");
    if (!printLabelsOnQueue(queue, outDir, moved)) return failed("the labels with the calibration");
    writeCalibration(q.constData(), Calibration{});
    // Cell 0 at (0, 0), cell 3 at row 1, column 1: (4 in, 2 in); each looked for in its own label.
    const QRect cells[2] = {QRect(0, 0, 1200, 600), QRect(1200, 600, 1200, 600)};
    for (int k = 0; k < 2; ++k) {
        QRect a = inkIn(plain, cells[k]), b = inkIn(moved, cells[k].adjusted(0, 0, 120, 120));
        if (a.isNull() || b.isNull()) return failed("a label's text is missing");
        double wantX = 0.1 * 300 + 0.01 * a.left(), wantY = 0.2 * 300;
        std::printf(
            "calibrated label %d: ink (%d, %d) -> (%d, %d), moved by (%d, %d), want (%.1f, %.1f)\n",
            k, a.left(), a.top(), b.left(), b.top(), b.left() - a.left(), b.top() - a.top(), wantX,
            wantY);
        if (std::abs(b.left() - a.left() - wantX) > 1.5 ||
            std::abs(b.top() - a.top() - wantY) > 1.5)
            return failed("the calibration did not move the label by its offset and scale");
        if (std::abs(b.height() - a.height()) > 1)
            return failed("the calibration changed the text's size");
    }
    std::printf("OK: the calibrated queue moves every label by its offset and scale\n");
    return 0;
}

// The Intelligent Mail barcodes of two labels printed on queue, read back from the page
// cups-pdf wrote (rendered at 600 dpi): the bars as the encoder gives them, pitch, bar width
// and heights within the USPS ranges.
static int barCodesOnTheQueue(const QString& queue, const QString& outDir) {
    barCodeSettings = BarCodeSettings();
    barCodeSettings.kind = BARCODE_KIND_IMB;
    barCodeSettings.serviceType = "040";
    barCodeSettings.mailerId = "123456";
    barCodeSettings.serial = "42";
    for (const QString& f : QDir(outDir).entryList({"*"}, QDir::Files))
        QFile::remove(QDir(outDir).filePath(f));
    QByteArray q = queue.toUtf8();
    if (printerSetup.hDevNames) GlobalFree(printerSetup.hDevNames);
    printerSetup.hDevNames =
        PrintMakeDevNames(CUPS_PRINTER_DRIVER, q.constData(), CUPS_PRINTER_PORT, FALSE);
    multiLabelMode = 1;
    addressFileOpen = 0;
    intelligentFonting = 1;
    const char* first[] = {"Ann Smith", "1 Main St", "Springfield, IL 62701-1234-01"};
    const char* second[] = {"Bob Jones", "Boston MA 02110"};
    for (int j = 0; j < 3; ++j)
        setCellLine(cellTable[0], j, first[j]);
    cellTable[0].lineCount = 3;
    for (int j = 0; j < 2; ++j)
        setCellLine(cellTable[3], j, second[j]);
    cellTable[3].lineCount = 2;
    if (!runPrintJob(nullptr, 1)) return failed("the bar code job on the queue");
    barCodeSettings = BarCodeSettings();
    QElapsedTimer t;
    t.start();
    QStringList pdfs;
    qint64 last = -1;
    while (t.elapsed() < 90000) {
        pdfs = QDir(outDir).entryList({"*.pdf"}, QDir::Files);
        if (!pdfs.isEmpty()) {
            qint64 size = QFileInfo(QDir(outDir).filePath(pdfs[0])).size();
            if (size > 0 && size == last) break;
            last = size;
        }
        QThread::msleep(500);
    }
    if (pdfs.isEmpty()) return failed("cups-pdf wrote no PDF of the bar codes");
    QImage page = renderPdfPage(QDir(outDir).filePath(pdfs[0]), 1, 600, 0, 0, 8.5, 5);
    if (page.isNull()) return failed("pdftoppm of the bar code page");
    std::vector<ReadSymbol> read = readBarCodes(page, 600, 65);
    BarCodeSettings s;
    s.serviceType = "040";
    s.mailerId = "123456";
    const std::string want[2] = {
        barCodeBars(BARCODE_KIND_IMB, imbTrackingCode(s, 42) + "-62701123401"),
        barCodeBars(BARCODE_KIND_IMB, imbTrackingCode(s, 42) + "-02110")};
    if (read.size() != 2) return failed("the two bar codes were not read back from the queue");
    for (int k = 0; k < 2; ++k) {
        const ReadSymbol& r = read[k];
        std::printf("%s bar code %d: %s\n  pitch %.4f in, bar %.4f in, full %.4f in, tracker "
                    "%.4f in\n",
                    q.constData(), k, r.bars.c_str(), r.pitch, r.barWidth, r.fullHeight,
                    r.trackerHeight);
        if (r.bars != want[k]) return failed("a bar code read back is not the encoder's");
        if (r.pitch < 1.0 / 24 || r.pitch > 1.0 / 20 || r.barWidth < 0.015 || r.barWidth > 0.025 ||
            r.fullHeight < 0.125 || r.fullHeight > 0.165 || r.trackerHeight < 0.039 ||
            r.trackerHeight > 0.057)
            return failed("a bar code read back is outside the USPS figures");
    }
    std::printf("OK: the bar codes on %s read back as encoded, within the USPS figures\n",
                q.constData());
    return 0;
}

// A sheet with a gap between its rows (the catalogue's name badges, 2 x 4 labels of
// 3 3/8 x 2 1/3 in, 1/6 in between the rows): every label filled, and every inked pixel of the
// page cups-pdf wrote inside its true label (from the paper's corner), a pixel of slack.
static int rowGapOnTheQueue(const QString& queue, const QString& outDir) {
    for (const QString& f : QDir(outDir).entryList({"*"}, QDir::Files))
        QFile::remove(QDir(outDir).filePath(f));
    QByteArray q = queue.toUtf8();
    if (printerSetup.hDevNames) GlobalFree(printerSetup.hDevNames);
    printerSetup.hDevNames =
        PrintMakeDevNames(CUPS_PRINTER_DRIVER, q.constData(), CUPS_PRINTER_PORT, FALSE);
    barCodeSettings = BarCodeSettings();
    multiLabelMode = 1;
    addressFileOpen = 0;
    const CatalogSheet* sheet = findCatalogSheet("5395");
    if (!sheet || !useCatalogSheet(*sheet)) return failed("the catalogue's 5395");
    for (int k = 0; k < 8; ++k) {
        setCellLine(cellTable[k], 0, "BADGE");
        setCellLine(cellTable[k], 1, "Row gap");
        cellTable[k].lineCount = 2;
    }
    if (!runPrintJob(nullptr, 1)) return failed("the row gap job");
    QElapsedTimer t;
    t.start();
    QStringList pdfs;
    qint64 last = -1;
    while (t.elapsed() < 90000) {
        pdfs = QDir(outDir).entryList({"*.pdf"}, QDir::Files);
        if (!pdfs.isEmpty()) {
            qint64 size = QFileInfo(QDir(outDir).filePath(pdfs[0])).size();
            if (size > 0 && size == last) break;
            last = size;
        }
        QThread::msleep(500);
    }
    if (pdfs.isEmpty()) return failed("cups-pdf wrote no PDF of the row gap job");
    QString prefix = QDir(outDir).filePath("rowgap");
    QProcess render;
    render.start("pdftoppm", {"-r", "300", "-singlefile", "-gray", "-png",
                              QDir(outDir).filePath(pdfs[0]), prefix});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return failed("pdftoppm");
    QImage page(prefix + ".png");
    if (page.isNull()) return failed("no rendered page");
    int inLabel[8] = {};
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) >= 128) continue;
            int holder = -1;
            for (int k = 0; k < 8 && holder < 0; ++k) {
                double left = (0.6875 + (k % 2) * 3.75) * 300, top = (0.5833 + (k / 2) * 2.5) * 300;
                if (x + 1 >= left && x <= left + 3.375 * 300 && y + 1 >= top &&
                    y <= top + 2.3333 * 300)
                    holder = k;
            }
            if (holder < 0) {
                std::printf("ink at pixel %d, %d is in no label\n", x, y);
                return failed("a text of the row gap sheet is outside its label");
            }
            ++inLabel[holder];
        }
    for (int k = 0; k < 8; ++k)
        if (inLabel[k] == 0) return failed("a label of the row gap sheet is empty");
    std::printf("OK: every text of the row gap sheet is inside its label on the queue\n");
    return 0;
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
    if (QString(entry) != queue + ",CUPS,CUPS:")
        return failed("the default entry is not the CUPS queue");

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
        std::printf("  page %d  x %.2f  y %.2f  (%d glyphs)\n", w.page, w.xMin, w.yMin,
                    static_cast<int>(w.text.size()));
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
        std::printf("page %d: ink from (%d, %d), text drawn at (%.1f, %.1f)\n", page + 1, left, top,
                    wantX, wantY);
        if (std::abs(left - wantX) > 4)
            return failed("the text's left edge is not where it was drawn");
        if (top < wantY - 2 || top > wantY + ascent)
            return failed("the text's top is not where it was drawn");
    }
    std::printf("OK: the job went through CUPS and cups-pdf with its texts in place\n");
    if (int rc = dialogStartsOnThePrinterInUse(profile.dir(),
                                               QDir::temp().filePath("mardex-print-dialog.png")))
        return rc;
    if (argc >= 5) {
        for (const QString& f : QDir(outDir).entryList({"*"}, QDir::Files))
            QFile::remove(QDir(outDir).filePath(f));
        if (int rc = compareQueues(queue, outDir, argv[3], argv[4], profile.dir())) return rc;
    }
    if (!profile.putMardex("InitCols=2\nInitRows=5\nInitWidth=4\nInitHeight=2\nSerialNumber=0\n"))
        return failed("no profile");
    installResources();
    loadSettings();
    if (int rc = calibrationOnTheQueue(queue, outDir)) return rc;
    if (int rc = rowGapOnTheQueue(queue, outDir)) return rc;
    if (int rc = barCodesOnTheQueue(queue, outDir)) return rc;
    return argc >= 5 ? barCodesOnTheQueue(argv[3], argv[4]) : 0;
}
