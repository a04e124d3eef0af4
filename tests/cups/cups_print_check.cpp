// Prints from Mardex through the CUPS default queue and reads back the PDF that cups-pdf wrote:
// an abandoned job must leave nothing, a delivered one its texts at their places on the
// paper, from its corner. Run by run-cups-test.sh with the queue names and cups-pdf's output
// folders.
#include "print/postal.h"
#include "support/barreader.h"
#include "platform/commdlg_print.h"
#include "platform/platform.h"
#include "platform/print.h"
#include "labeldefs/catalog.h"
#include "platform/testseam.h"
#include "print/calibration.h"
#include "print/printer.h"
#include "print/printjob.h"
#include "resources/resources.h"
#include "common/state.h"
#include "shell/session.h"
#include "support/pdfwords.h"
#include "support/profile.h"
#include "support/runmardex.h"

#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QThread>
#include <QFontMetricsF>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/Buffer.hh>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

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
// (the PDF printer's device units): on both queues within one unit of the PDF printer's place,
// the queue with hardware margins too (positions are from the paper's corner), each on its
// queue's default paper, at 10 points on all three. The ink of the rendered pages gives the
// places against the PDF printer (the queues' filters re-encode the fonts, and pdftotext boxes
// such a font differently); pdftotext -bbox compares the two queues, whose PDFs come out of the
// same filters.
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
    if (!near(inkB.left(), inkRef.left(), 1) || !near(inkB.top(), inkRef.top(), 1))
        return failed("the queue with margins moves the word by its margins");
    double unit = 72.0 / 300;
    std::printf("pdftotext: the margins queue's word is %.2f pt right of and %.2f pt below the "
                "other queue's\n",
                b.xMin - a.xMin, b.yMin - a.yMin);
    if (!near(b.xMin - a.xMin, 0, unit) || !near(b.yMin - a.yMin, 0, unit))
        return failed("the two queues' words are not at the same place");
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
    std::printf("OK: both queues print where the PDF printer does, margins or none\n");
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

// A calibration of the queue moves every label by exactly its offset and scale about the
// paper's corner: the same two labels printed without and with it, each label's ink moved by
// dx + (sx - 1) x its place across and dy + (sy - 1) x its place down, within a pixel.
static int calibrationOnTheQueue(const QString& queue, const QString& outDir,
                                 const Calibration& cal) {
    QImage plain, moved;
    if (!printLabelsOnQueue(queue, outDir, plain))
        return failed("the labels without a calibration");
    QByteArray q = queue.toUtf8();
    if (!writeCalibration(q.constData(), cal)) return failed("writeCalibration");
    if (!printLabelsOnQueue(queue, outDir, moved)) return failed("the labels with the calibration");
    writeCalibration(q.constData(), Calibration{});
    // Cell 0 at (0, 0), cell 3 at row 1, column 1: (4 in, 2 in); each looked for in its own label.
    const QRect cells[2] = {QRect(0, 0, 1200, 600), QRect(1200, 600, 1200, 600)};
    for (int k = 0; k < 2; ++k) {
        QRect a = inkIn(plain, cells[k]), b = inkIn(moved, cells[k].adjusted(0, 0, 120, 120));
        if (a.isNull() || b.isNull()) return failed("a label's text is missing");
        double wantX = cal.dx * 300 + (cal.sx - 1) * a.left(),
               wantY = cal.dy * 300 + (cal.sy - 1) * a.top();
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

// ---- Every label of the catalogue's sheets, on every printer ----

// A printer of the checks: the PDF printer (queue empty) or a CUPS queue with cups-pdf's folder.
struct Printer {
    QString queue, outDir;
    QString name() const { return queue.isEmpty() ? QString("PDF printer") : queue; }
};

// The queue's default resolution as its PPD in the test server's folder says
// ("*DefaultResolution: 300dpi"), or 0.
static int queueDefaultResolution(const QString& queue) {
    QFile ppd(QFileInfo(qEnvironmentVariable("CUPS_SERVER")).path() + "/etc/ppd/" + queue + ".ppd");
    if (!ppd.open(QIODevice::ReadOnly)) return 0;
    for (const QString& line : QString::fromLatin1(ppd.readAll()).split('\n'))
        if (line.startsWith("*DefaultResolution:"))
            return line.section(':', 1).trimmed().section("dpi", 0, 0).toInt();
    return 0;
}

// Waits for cups-pdf's one PDF in dir and moves it to target; false when none comes.
static bool collectPdf(const QString& dir, const QString& target) {
    QElapsedTimer t;
    t.start();
    qint64 last = -1;
    while (t.elapsed() < 90000) {
        QStringList pdfs = QDir(dir).entryList({"*.pdf"}, QDir::Files);
        if (!pdfs.isEmpty()) {
            QString file = QDir(dir).filePath(pdfs[0]);
            qint64 size = QFileInfo(file).size();
            if (size > 0 && size == last) {
                QFile::remove(target);
                return QFile::rename(file, target);
            }
            last = size;
        }
        QThread::msleep(300);
    }
    return false;
}

// A PDF's first page rendered in grey at dpi.
static QImage renderGrey(const QString& pdf, int dpi) {
    QString prefix = pdf + QString("-r%1").arg(dpi);
    QProcess render;
    render.start("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile",
                              "-gray", "-png", pdf, prefix});
    if (!render.waitForFinished(120000) || render.exitCode() != 0) return QImage();
    return QImage(prefix + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// The ink in one region of a grey page.
static QRect inkOf(const QImage& img, const QRect& region) {
    QRect r = region.intersected(img.rect());
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x)
            if (line[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    return right >= 0 ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

// What a text in DejaVu Sans at tenths of a point looks like, in inches, independent of any
// printer: the average width and line pitch the print job places lines by, and the ink of "H"
// from the text's top left corner.
struct TextShape {
    double ave = 0, pitch = 0, inkLeft = 0, inkTop = 0, inkBottom = 0;
};
static TextShape shapeOf(int tenths) {
    // On a device fine enough that the glyph's box is its outline's (a box is kept in whole
    // device pixels).
    const double dpi = 72000;
    static QImage device(1, 1, QImage::Format_Mono);
    device.setDotsPerMeterX(std::lround(dpi / 0.0254));
    device.setDotsPerMeterY(std::lround(dpi / 0.0254));
    QFont f("DejaVu Sans");
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setPointSizeF(tenths / 10.0);
    QFontMetricsF fm(f, &device);
    QRectF h = fm.boundingRect(QChar('H'));
    TextShape s;
    s.ave = fm.averageCharWidth() / dpi;
    s.pitch = (fm.ascent() + fm.descent() + std::max<qreal>(0, fm.leading())) / dpi;
    s.inkLeft = h.left() / dpi;
    s.inkTop = (fm.ascent() + h.top()) / dpi;
    s.inkBottom = (fm.ascent() + h.bottom()) / dpi;
    std::printf("DejaVu Sans %.1f pt: average width %.4f in, pitch %.4f in, H's ink from %.4f "
                "across, %.4f to %.4f down\n",
                tenths / 10.0, s.ave, s.pitch, s.inkLeft, s.inkTop, s.inkBottom);
    return s;
}

// Prints the current layout's cells (two lines "H" each) on printer into pdf; the texts of the
// message boxes the job showed go to said.
static bool printSheetOn(const Printer& p, const QString& pdf, QStringList& said) {
    int cells = currentLayout.cellCount;
    for (int k = 0; k < cells; ++k) {
        setCellLine(cellTable[k], 0, "H");
        setCellLine(cellTable[k], 1, "H");
        cellTable[k].lineCount = 2;
    }
    if (printerSetup.hDevNames) GlobalFree(printerSetup.hDevNames);
    QByteArray q = p.queue.toUtf8(), out = pdf.toUtf8();
    printerSetup.hDevNames =
        p.queue.isEmpty()
            ? PrintMakeDevNames(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, FALSE)
            : PrintMakeDevNames(CUPS_PRINTER_DRIVER, q.constData(), CUPS_PRINTER_PORT, FALSE);
    PrintSetDefaultOutput(out.constData());
    SeamReset();
    SeamEnable(true);
    bool ok = runPrintJob(nullptr, 1) != 0;
    for (const SeamShown& shown : SeamLog())
        if (shown.kind == SeamKind::MessageBox) said << QString::fromStdString(shown.text);
    SeamEnable(false);
    return ok;
}

// Every label of 5160, 5162, 5167, L7157, L7160 and L7651 on the PDF printer and on every
// queue: the ink of each label's two lines within 1/300 inch of the place computed from the
// catalogue's figures (the label's corner, one average width in, one line pitch down), on the
// sheet's own paper; a queue with margins warns once where texts reach them, and moves nothing.
static int sheetsOnEveryPrinter(const std::vector<Printer>& printers, const QString& tmp) {
    const char* sheets[] = {"5160", "5162", "5167", "L7157", "L7160", "L7651"};
    const int tenths = 60, r = 600;
    const TextShape shape = shapeOf(tenths);
    std::strcpy(chosenFont.lfFaceName, "DejaVu Sans");
    chosenFont.lfWeight = FW_NORMAL;
    multiLabelMode = 1;
    addressFileOpen = 0;
    serialNumbering = 0;
    intelligentFonting = 0;
    if (printerSetup.hDevMode) GlobalFree(printerSetup.hDevMode);
    printerSetup.hDevMode = nullptr;
    double worst = 0;
    int bad = 0;
    for (const char* name : sheets) {
        const CatalogSheet* sheet = findCatalogSheet(name);
        if (!sheet || !useCatalogSheet(*sheet)) return failed("a catalogue sheet");
        for (const Printer& p : printers) {
            if (printerFont) DeleteObject(printerFont);
            printerFont = nullptr;
            chosenFontTenths = tenths;
            QString pdf = tmp + "/" + name + "-" + (p.queue.isEmpty() ? "pdf" : p.queue) + ".pdf";
            QStringList said;
            if (!printSheetOn(p, pdf, said)) return failed("the sheet's print job");
            if (!p.queue.isEmpty() && !collectPdf(p.outDir, pdf))
                return failed("cups-pdf wrote no PDF for the sheet");
            // The paper's printable area, as the printer tells it, for the warning expected.
            QByteArray q = p.queue.toUtf8();
            DEVMODE dm{};
            dm.dmSize = sizeof dm;
            PrintPaperFromName(sheet->paper.c_str(), &dm);
            HDC dc = p.queue.isEmpty()
                         ? CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm)
                         : CreateDC(CUPS_PRINTER_DRIVER, q.constData(), CUPS_PRINTER_PORT, &dm);
            if (!dc) return failed("no context on the printer");
            const double dpi = GetDeviceCaps(dc, LOGPIXELSX);
            const double offL = GetDeviceCaps(dc, PHYSICALOFFSETX) / dpi,
                         offT = GetDeviceCaps(dc, PHYSICALOFFSETY) / dpi;
            const double offB = (GetDeviceCaps(dc, PHYSICALHEIGHT) - GetDeviceCaps(dc, VERTRES) -
                                 GetDeviceCaps(dc, PHYSICALOFFSETY)) /
                                dpi;
            DeleteDC(dc);
            // A queue is driven at the resolution its PPD prints at by default, so its filters'
            // grid is the one the places were rounded to.
            if (!p.queue.isEmpty() && int(dpi) != queueDefaultResolution(p.queue)) {
                std::printf("%s: driven at %d dpi, its default resolution is %d dpi\n",
                            qPrintable(p.queue), int(dpi), queueDefaultResolution(p.queue));
                return failed("the queue's own resolution");
            }
            QImage img = renderGrey(pdf, r);
            if (img.isNull()) return failed("pdftoppm of a sheet");
            if (std::abs(img.width() - sheet->paperWidth * r) > 2 ||
                std::abs(img.height() - sheet->paperHeight * r) > 2)
                return failed("the sheet did not print on its own paper");
            const double w = lengthToInches(sheet->exactWidth),
                         h = lengthToInches(sheet->exactHeight);
            const double gap = lengthToInches(sheet->exactGap);
            bool reachLeft = false, reachTop = false, reachBottom = false;
            double sheetWorst = 0;
            for (int k = 0; k < currentLayout.cellCount; ++k) {
                const LabelCell& c = cellTable[k];
                double x0 = lengthToInches(sheet->exactLeft) + c.column * (w + gap);
                double y0 = lengthToInches(sheet->exactTop) + c.row * h;
                double wantLeft = x0 + shape.ave + shape.inkLeft, wantTop = y0 + shape.inkTop,
                       wantBottom = y0 + shape.pitch + shape.inkBottom;
                reachLeft |= x0 + shape.ave < offL - 1e-9;
                reachTop |= y0 < offT - 1e-9;
                reachBottom |= y0 + 2 * shape.pitch > sheet->paperHeight - offB + 1e-9;
                QRect ink = inkOf(img, QRect(int(x0 * r), int(y0 * r), int(w * r), int(h * r)));
                if (ink.isNull()) {
                    std::printf("  %s on %s: label %d has no ink\n", name, qPrintable(p.name()),
                                k + 1);
                    ++bad;
                    continue;
                }
                // Edges of pixels: the ink starts at a pixel's left edge, ends at the next one's.
                double dl = ink.left() / double(r) - wantLeft, dt = ink.top() / double(r) - wantTop,
                       db = (ink.bottom() + 1) / double(r) - wantBottom;
                double off = std::max({std::fabs(dl), std::fabs(dt), std::fabs(db)});
                sheetWorst = std::max(sheetWorst, off);
                // 1/300 inch, and half a pixel of the rendering each edge is read to.
                if (off > 1.0 / 300 + 0.5 / r) {
                    std::printf("  %s on %s: label %d off by %.4f, %.4f, %.4f in\n", name,
                                qPrintable(p.name()), k + 1, dl, dt, db);
                    ++bad;
                }
            }
            worst = std::max(worst, sheetWorst);
            int warnings = 0;
            for (const QString& t : said)
                warnings += t.contains("unprintable margin");
            bool expectWarning = reachLeft || reachTop || reachBottom;
            std::printf(
                "%-6s on %-16s %4d dpi, %d labels, worst %.5f in (%.2f/300), margins %.2f/%.2f, "
                "%d warning(s)%s%s\n",
                name, qPrintable(p.name()), int(dpi), int(currentLayout.cellCount), sheetWorst,
                sheetWorst * 300, offL, offT, warnings, said.isEmpty() ? "" : ": ",
                qPrintable(said.join(" | ").replace('\n', " / ")));
            if (warnings != (expectWarning ? 1 : 0))
                return failed("the unprintable margin is not said once where texts reach it");
            if (reachLeft && !said.join("").contains("at the left"))
                return failed("the warning does not name the left margin");
            if (said.size() != warnings) return failed("another message during the sheet's job");
        }
    }
    std::printf("worst of every label on every printer: %.5f in (%.2f/300)\n", worst, worst * 300);
    if (bad) return failed("labels away from their places");
    std::printf("OK: every label of the six sheets within 1/300 in of the sheet's figures\n");
    return 0;
}

// ---- Sizes in points ----

// Prints an "H" at each size of the table and a 72-point reference on printer p; the printed
// size of each is the height of its ink against the reference's, 72 x h / h72, read at 1200
// pixels per inch (a pixel is a hundredth of a point of size at 10 points).
static bool sizesOn(const Printer& p, const QString& pdf, const std::vector<int>& tenths,
                    std::map<int, double>& printed, double& capPerPoint) {
    QByteArray q = p.queue.toUtf8(), out = pdf.toUtf8();
    HDC dc = p.queue.isEmpty()
                 ? CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, nullptr)
                 : CreateDC(CUPS_PRINTER_DRIVER, q.constData(), CUPS_PRINTER_PORT, nullptr);
    if (!dc) return false;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    DOCINFO di{10, "SIZES", p.queue.isEmpty() ? out.constData() : nullptr};
    bool ok = StartDoc(dc, &di) > 0;
    StartPage(dc);
    std::vector<int> all = tenths;
    all.push_back(720);
    std::vector<std::pair<double, double>> bands; // inches down, from and to
    int y = dpi;
    for (int t : all) {
        // As the Font dialog's choice is made: the size in tenths, the height to the unit.
        LOGFONT lf{};
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        lf.lfHeight = printerFontHeight(t, dpi);
        lf.lfPointTenths = t;
        HFONT font = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        TextOut(dc, dpi, y, "H", 1);
        SelectObject(dc, old);
        DeleteObject(font);
        int next = y + dpi * t / 720 * 3 / 2;
        bands.push_back({double(y) / dpi, double(next) / dpi});
        y = next;
    }
    EndPage(dc);
    ok = ok && EndDoc(dc) > 0;
    DeleteDC(dc);
    if (!ok) std::printf("the sizes' document failed on %s\n", qPrintable(p.name()));
    if (!ok || (!p.queue.isEmpty() && !collectPdf(p.outDir, pdf))) return false;
    const int r = 1200;
    QString prefix = pdf + "-sizes";
    QProcess render;
    render.start("pdftoppm", {"-r", QString::number(r), "-x", QString::number(r * 9 / 10), "-y",
                              "0", "-W", QString::number(r * 2), "-H",
                              QString::number(int(bands.back().second * r) + r / 10), "-singlefile",
                              "-gray", "-png", pdf, prefix});
    if (!render.waitForFinished(120000) || render.exitCode() != 0) {
        std::printf("pdftoppm: %s\n", render.readAllStandardError().constData());
        return false;
    }
    QImage img = QImage(prefix + ".png").convertToFormat(QImage::Format_Grayscale8);
    if (img.isNull()) return false;
    std::map<int, double> cap;
    for (size_t k = 0; k < all.size(); ++k) {
        QRect ink = inkOf(img, QRect(0, int(bands[k].first * r), img.width(),
                                     int((bands[k].second - bands[k].first) * r)));
        if (ink.isNull()) {
            std::printf("no ink for %.1f pt in %s\n", all[k] / 10.0, qPrintable(pdf));
            return false;
        }
        cap[all[k]] = ink.height();
    }
    capPerPoint = cap[720] / 72.0;
    for (int t : tenths)
        printed[t] = cap[t] / capPerPoint;
    return true;
}

// The table of chosen sizes on the PDF printer and on the 1200 dpi queue: each printed at its
// size within 0.05 pt; and a fitted font the same size on both.
static int sizesOnBoth(const Printer& pdfPrinter, const Printer& fine, const QString& tmp) {
    const std::vector<int> table = {75, 90, 100, 105, 120, 145};
    std::map<int, double> a, b;
    double perA = 0, perB = 0;
    if (!sizesOn(pdfPrinter, tmp + "/sizes-pdf.pdf", table, a, perA) ||
        !sizesOn(fine, tmp + "/sizes-fine.pdf", table, b, perB))
        return failed("the table of sizes was not printed");
    std::printf("chosen   PDF printer   %s\n", qPrintable(fine.queue));
    bool off = false;
    for (int t : table) {
        std::printf("%5.1f pt  %8.3f pt  %8.3f pt\n", t / 10.0, a[t], b[t]);
        off |= std::fabs(a[t] - t / 10.0) > 0.05 || std::fabs(b[t] - t / 10.0) > 0.05;
    }
    if (off) return failed("a chosen size is not the printed size");

    // Fitting: six lines of a 12-point font do not fit an L7651 label (21.2 mm): the font
    // becomes three fifths of a sixth of it on both printers.
    const CatalogSheet* sheet = findCatalogSheet("L7651");
    if (!sheet || !useCatalogSheet(*sheet)) return failed("L7651");
    double fitted[2] = {0, 0};
    int tenthsFitted[2] = {0, 0};
    const Printer* both[2] = {&pdfPrinter, &fine};
    for (int k = 0; k < 2; ++k) {
        if (printerFont) DeleteObject(printerFont);
        printerFont = nullptr;
        chosenFontTenths = 120;
        maxLineCount = 0;
        intelligentFonting = 1;
        for (int c = 0; c < currentLayout.cellCount; ++c)
            cellTable[c].lineCount = 0;
        setCellLine(cellTable[0], 0, "H");
        cellTable[0].lineCount = 1;
        if (printerSetup.hDevNames) GlobalFree(printerSetup.hDevNames);
        QByteArray q = both[k]->queue.toUtf8();
        QString pdf = tmp + (k ? "/fitted-fine.pdf" : "/fitted-pdf.pdf");
        QByteArray out = pdf.toUtf8();
        printerSetup.hDevNames =
            k ? PrintMakeDevNames(CUPS_PRINTER_DRIVER, q.constData(), CUPS_PRINTER_PORT, FALSE)
              : PrintMakeDevNames(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, FALSE);
        PrintSetDefaultOutput(out.constData());
        SeamReset();
        SeamEnable(true);
        bool ok = runPrintJob(nullptr, 1) != 0;
        SeamEnable(false);
        if (!ok || (k && !collectPdf(fine.outDir, pdf))) return failed("the fitted label");
        tenthsFitted[k] = printerFontTenths;
        // The fitted "H" of the first label, read as the table was.
        QString prefix = pdf + "-fitted";
        QProcess render;
        render.start("pdftoppm", {"-r", "1200", "-x", "0", "-y", "0", "-W", "1200", "-H", "1200",
                                  "-singlefile", "-gray", "-png", pdf, prefix});
        if (!render.waitForFinished(120000) || render.exitCode() != 0) return failed("pdftoppm");
        QImage img = QImage(prefix + ".png").convertToFormat(QImage::Format_Grayscale8);
        QRect ink = img.isNull() ? QRect() : inkOf(img, img.rect());
        if (ink.isNull()) return failed("the fitted label has no ink");
        fitted[k] = ink.height() / (k ? perB : perA);
    }
    intelligentFonting = 0;
    std::printf("fitted on L7651: %.3f pt on the PDF printer, %.3f pt on %s (made at %.1f and "
                "%.1f pt)\n",
                fitted[0], fitted[1], qPrintable(fine.queue), tenthsFitted[0] / 10.0,
                tenthsFitted[1] / 10.0);
    if (tenthsFitted[0] != tenthsFitted[1] || std::fabs(fitted[0] - fitted[1]) > 0.05 ||
        std::fabs(fitted[0] - tenthsFitted[0] / 10.0) > 0.05)
        return failed("the fitted font differs between the printers");
    std::printf("OK: every chosen size prints at that size, and the fitted size is the same\n");
    return 0;
}

// ---- The calibration page ----

// The centre of the dark line across (row) or down near around, over from..to, in pixels:
// the darkness-weighted middle of the rows (columns) within 20 pixels of the darkest.
static double lineCentre(const QImage& g, bool row, int around, int from, int to) {
    auto dark = [&](int a, int t) {
        int x = row ? t : a, y = row ? a : t;
        return x >= 0 && y >= 0 && x < g.width() && y < g.height() && g.constScanLine(y)[x] < 128;
    };
    int best = around, bestCount = -1;
    for (int a = around - 60; a <= around + 60; ++a) {
        int count = 0;
        for (int t = from; t <= to; ++t)
            count += dark(a, t);
        if (count > bestCount) best = a, bestCount = count;
    }
    double sum = 0, weight = 0;
    for (int a = best - 20; a <= best + 20; ++a) {
        int count = 0;
        for (int t = from; t <= to; ++t)
            count += dark(a, t);
        // A line's pixel rows count fully; stray marks crossing it hardly.
        if (count * 2 < bestCount) continue;
        sum += (a + 0.5) * count;
        weight += count;
    }
    return weight > 0 ? sum / weight : -1;
}

// The calibration page on every printer: each cross where the page says, from the paper's
// corner, within 1/300 inch. On the queue with margins the crosses measured give a correction
// that changes nothing; a printer that fed the paper off would give one that moves the labels
// by what it says (checked by printing with it).
static int calibrationPageOnEveryPrinter(const std::vector<Printer>& printers, const QString& tmp,
                                         const Printer& marginsQueue, Calibration& fromCrosses) {
    const int r = 600;
    for (const Printer& p : printers) {
        if (printerSetup.hDevNames) GlobalFree(printerSetup.hDevNames);
        if (printerSetup.hDevMode) GlobalFree(printerSetup.hDevMode);
        printerSetup.hDevMode = nullptr;
        QByteArray q = p.queue.toUtf8();
        QString pdf = tmp + "/calibration-" + (p.queue.isEmpty() ? "pdf" : p.queue) + ".pdf";
        QByteArray out = pdf.toUtf8();
        printerSetup.hDevNames =
            p.queue.isEmpty()
                ? PrintMakeDevNames(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, FALSE)
                : PrintMakeDevNames(CUPS_PRINTER_DRIVER, q.constData(), CUPS_PRINTER_PORT, FALSE);
        PrintSetDefaultOutput(out.constData());
        HDC dc = createPrinterDC();
        if (!dc) return failed("no context for the calibration page");
        CrossPlaces at = calibrationCrosses(dc);
        DeleteDC(dc);
        SeamReset();
        SeamEnable(true);
        bool ok = printCalibrationPage(nullptr) != 0;
        SeamEnable(false);
        if (!ok || (!p.queue.isEmpty() && !collectPdf(p.outDir, pdf)))
            return failed("the calibration page was not printed");
        QImage g = renderGrey(pdf, r);
        if (g.isNull()) return failed("pdftoppm of the calibration page");
        // The arms away from the circle and the cross's letter: left of it across, below it down.
        auto measure = [&](double cx, double cy, double& mx, double& my) {
            int x = int(cx * r), y = int(cy * r);
            my = lineCentre(g, true, y, x - r * 22 / 100, x - r * 8 / 100) / r;
            mx = lineCentre(g, false, x, y + r * 8 / 100, y + r * 22 / 100) / r;
        };
        double ax, ay, bx, by;
        measure(at.ax, at.ay, ax, ay);
        measure(at.bx, at.by, bx, by);
        std::printf("calibration page on %-16s A (%.4f, %.4f) for (%.3f, %.3f), B (%.4f, %.4f) "
                    "for (%.3f, %.3f)\n",
                    qPrintable(p.name()), ax, ay, at.ax, at.ay, bx, by, at.bx, at.by);
        const double dot = 1.0 / 300;
        if (std::fabs(ax - at.ax) > dot || std::fabs(ay - at.ay) > dot ||
            std::fabs(bx - at.bx) > dot || std::fabs(by - at.by) > dot)
            return failed("a cross is not where the calibration page says");
        if (p.queue == marginsQueue.queue) {
            Calibration c;
            if (!calibrationFromCrosses(ax, ay, bx, by, at, c))
                return failed("no correction from the crosses");
            std::printf("  correction from the crosses: %s\n", formatCalibration(c).c_str());
            if (std::fabs(c.dx) > dot || std::fabs(c.dy) > dot || std::fabs(c.sx - 1) > 0.001 ||
                std::fabs(c.sy - 1) > 0.001)
                return failed("an exact queue with margins gets a correction");
            // The same page as a printer that feeds the paper 0.06 in to the left and 0.04 in
            // high and shrinks it by 0.4 % across and 0.3 % down would have printed it.
            auto fed = [](double v, double e, double k) { return e + k * v; };
            if (!calibrationFromCrosses(fed(ax, -.06, .996), fed(ay, -.04, .997),
                                        fed(bx, -.06, .996), fed(by, -.04, .997), at, fromCrosses))
                return failed("no correction from the shifted crosses");
            std::printf("  correction for a printer feeding off: %s\n",
                        formatCalibration(fromCrosses).c_str());
        }
    }
    std::printf("OK: the calibration page's crosses stand where it says on every printer\n");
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

// Every page of a PDF rendered in grey at dpi; empty when it cannot be rendered.
static std::vector<QImage> renderPages(const QString& pdf, int dpi) {
    QString prefix = pdf + QString("-all%1").arg(dpi);
    QProcess render;
    render.start("pdftoppm", {"-q", "-r", QString::number(dpi), "-gray", "-png", pdf, prefix});
    if (!render.waitForFinished(120000) || render.exitCode() != 0) return {};
    QFileInfo base(prefix);
    QStringList files = base.dir().entryList({base.fileName() + "-*.png"}, QDir::Files, QDir::Name);
    std::vector<QImage> pages;
    for (const QString& f : files)
        pages.push_back(QImage(base.dir().filePath(f)).convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

// The glyphs of a PDF's bitmap fonts (Type 3, as the queue's filters write every font), each
// glyph's drawing once; false when the file cannot be read.
static bool glyphDrawings(const QString& pdf, std::set<std::string>& glyphs) {
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processFile(pdf.toLocal8Bit().constData());
        for (QPDFObjectHandle& font : doc.getAllObjects()) {
            if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type3"))
                continue;
            QPDFObjectHandle procs = font.getKey("/CharProcs");
            if (!procs.isDictionary()) continue;
            for (auto& [name, proc] : procs.ditems()) {
                if (!proc.isStream()) continue;
                auto data = proc.getStreamData(qpdf_dl_generalized);
                glyphs.insert(
                    std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
            }
        }
        return true;
    } catch (const std::exception& e) {
        std::printf("%s: %s\n", qPrintable(pdf), e.what());
        return false;
    }
}

// A job shared among processes (--jobs 2) comes out of the queue as the one process prints it
// (--jobs 1): 1,300 labels with serial numbers (parts of 65 pages each), every page rendered
// alike, and every glyph of the queue's PDF cut as one process's. The queue's filters turn each
// font of the document they get into a font of bitmaps, each glyph cut where it is first drawn: a
// document holding the font once per process has its later pages' letters cut where the process's
// first use of them stood, not where the document's did.
static int sharedJobOnTheQueue(const QString& queue, const QString& outDir, const QString& tmp) {
    QDir().mkpath(tmp);
    QFile addresses(tmp + "/addresses.lbl");
    if (!addresses.open(QIODevice::WriteOnly)) return failed("no address file");
    const int labels = 1300, pages = labels / 10;
    for (int i = 0; i < labels; ++i)
        addresses.write("Person " + QByteArray::number(i * 7919 % labels) + "\r\n" +
                        QByteArray::number(i % 97 + 1) + " Some Street\r\n" +
                        (i % 5 == 0 ? "Flat " + QByteArray::number(i % 13) + "\r\n" : "") +
                        "Town " + QByteArray::number(i % 31) + "\r\n\r\n");
    addresses.close();
    QString pdf[2];
    const char* jobs[2] = {"1", "2"};
    for (int k = 0; k < 2; ++k) {
        for (const QString& f : QDir(outDir).entryList({"*"}, QDir::Files))
            QFile::remove(QDir(outDir).filePath(f));
        QString dir = tmp + "/jobs" + jobs[k];
        QDir().mkpath(dir);
        QFile ini(dir + "/Mardex.ini");
        if (!ini.open(QIODevice::WriteOnly) ||
            ini.write("[Mardex]\nLabelDef0=TEST,T10,2,5,1,4,0,.2,.5,.15\n"
                      "SaveSerialNumberValue=1\nSerialNumberStart=100\n") < 0)
            return failed("no profile for the shared job");
        ini.close();
        MardexRun run = runMardex(dir,
                                  {"--print", addresses.fileName(), "--printer", queue, "--paper",
                                   "Letter", "--label-def", "0", "--jobs", jobs[k]},
                                  true);
        if (run.status != 0) {
            std::printf("--jobs %s: status %d: %s\n", jobs[k], run.status, qPrintable(run.err));
            return failed("the labels did not print on the queue");
        }
        pdf[k] = tmp + "/jobs" + jobs[k] + ".pdf";
        if (!collectPdf(outDir, pdf[k])) return failed("cups-pdf wrote no PDF of the labels");
    }
    std::set<std::string> glyphs[2];
    if (!glyphDrawings(pdf[0], glyphs[0]) || !glyphDrawings(pdf[1], glyphs[1]))
        return failed("the queue's PDFs cannot be read");
    size_t unlikeGlyphs = 0;
    for (const std::string& g : glyphs[1])
        unlikeGlyphs += glyphs[0].count(g) ? 0 : 1;
    std::printf("glyphs cut: one process %d, shared job %d, %d of them not as one process's\n",
                int(glyphs[0].size()), int(glyphs[1].size()), int(unlikeGlyphs));
    if (glyphs[0].empty() || glyphs[1] != glyphs[0])
        return failed("the shared job's letters are not cut as one process's");
    for (int dpi : {100, 150}) {
        std::vector<QImage> one = renderPages(pdf[0], dpi), shared = renderPages(pdf[1], dpi);
        if (one.size() != pages || shared.size() != one.size())
            return failed("the queue's PDFs do not have a page for every ten labels");
        int unlike = 0;
        for (size_t p = 0; p < one.size(); ++p) {
            if (one[p] == shared[p]) continue;
            if (unlike++ < 5) std::printf("  page %d differs at %d dpi\n", int(p) + 1, dpi);
        }
        if (unlike) {
            std::printf("%d of %d pages differ at %d dpi\n", unlike, pages, dpi);
            return failed("the shared job does not print as one process prints it");
        }
    }
    std::printf("OK: the shared job prints on the queue as one process prints it\n");
    return 0;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Pages rendered at 600 pixels per inch are larger than Qt reads by default.
    QImageReader::setAllocationLimit(1024);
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
    } want[2] = {{300, 450}, {600, 900}}; // from the paper's corner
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
    // Every printer of the run: the PDF printer and each queue with cups-pdf's folder.
    std::vector<Printer> printers{{QString(), QString()}};
    for (int k = 1; k + 1 < argc; k += 2)
        printers.push_back({argv[k], argv[k + 1]});
    for (const Printer& p : printers)
        if (!p.outDir.isEmpty())
            for (const QString& f : QDir(p.outDir).entryList({"*"}, QDir::Files))
                QFile::remove(QDir(p.outDir).filePath(f));
    installResources();
    Calibration fromCrosses{.1, .2, 1.01, 1};
    if (argc >= 9) {
        QString work = profile.dir() + "/sheets";
        QDir().mkpath(work);
        if (int rc = sizesOnBoth(printers[0], printers[4], work)) return rc;
        if (int rc = sheetsOnEveryPrinter(printers, work)) return rc;
        if (int rc = calibrationPageOnEveryPrinter(printers, work, printers[2], fromCrosses))
            return rc;
        if (printerSetup.hDevNames) GlobalFree(printerSetup.hDevNames);
        if (printerSetup.hDevMode) GlobalFree(printerSetup.hDevMode);
        printerSetup = {};
        PrintSetDefaultOutput(nullptr);
    }
    if (!profile.putMardex("InitCols=2\nInitRows=5\nInitWidth=4\nInitHeight=2\nSerialNumber=0\n"))
        return failed("no profile");
    loadStartupSettings();
    if (int rc = calibrationOnTheQueue(queue, outDir, Calibration{.1, .2, 1.01, 1})) return rc;
    if (argc >= 5) {
        if (int rc = calibrationOnTheQueue(argv[3], argv[4], fromCrosses)) return rc;
    }
    if (int rc = rowGapOnTheQueue(queue, outDir)) return rc;
    if (int rc = sharedJobOnTheQueue(queue, outDir, profile.dir() + "/shared")) return rc;
    if (int rc = barCodesOnTheQueue(queue, outDir)) return rc;
    return argc >= 5 ? barCodesOnTheQueue(argv[3], argv[4]) : 0;
}
