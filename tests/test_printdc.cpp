// Printer device contexts: the PDF printer's geometry and real output read back, abandoned jobs
// leaving nothing, the recording printer, DEVNAMES blocks and the default printer entry.
#include "platform/platform.h"
#include "platform/print.h"
#include "platform/recorddc.h"
#include "support/pdfwords.h"
#include "support/profile.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Builds the settings block the PDF tests hand to CreateDC: Letter paper, the same resolution both
// ways, output to the given file. A path longer than dmOutputFile is cut short by snprintf, so
// callers keep their paths short.
DEVMODE pdfSettings(const QString& file, int dpi = 300) {
    DEVMODE dm{};
    std::snprintf(dm.dmDeviceName, sizeof dm.dmDeviceName, "%s", PDF_PRINTER_DEVICE);
    dm.dmSize = sizeof dm;
    // Names the members that hold a meaningful value. The flag and the member belong together: a
    // further setting needs its DM_ bit added here as well.
    dm.dmFields = DM_OUTPUTFILE | DM_PAPERSIZE | DM_PRINTQUALITY;
    dm.dmPaperSize = DMPAPER_LETTER;
    dm.dmPrintQuality = static_cast<short>(dpi);
    dm.dmYResolution = static_cast<short>(dpi);
    std::snprintf(dm.dmOutputFile, sizeof dm.dmOutputFile, "%s", file.toUtf8().constData());
    return dm;
}

// Globals because an abort procedure is a plain function pointer with no place for caller data.
// They carry over between data rows, so a test sets both before it starts a job.
int abortCalls = 0;
int abortAfter = 0; // answer 0 from this call on
// With abortAfter at 3, calls 1 and 2 answer TRUE and call 3 is the first to answer FALSE. The
// count goes up before the comparison, so it includes the current call.
BOOL countingAbort(HDC, int) {
    ++abortCalls;
    return abortCalls < abortAfter ? TRUE : FALSE;
}

// Hidden files are listed too, so a temporary file left under a dotted name would fail the tests
// that expect an empty or exact folder. Names come back in QDir's default name order, which the
// exact list comparisons rely on.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A finished part of a job: one page per text, each text drawn on its own page.
bool printPart(const QString& path, const QStringList& pageTexts) {
    DEVMODE dm = pdfSettings(path);
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    if (!dc) return false;
    DOCINFO di{sizeof(DOCINFO), "labels.lbl", nullptr};
    bool ok = StartDoc(dc, &di) > 0;
    // Repeated texts give repeated pages; the joining tests use that to build parts that already
    // hold their copies. A failed StartDoc doesn't leave early, so the context is still deleted
    // below.
    for (const QString& t : pageTexts) {
        StartPage(dc);
        TextOut(dc, 300, 300, t.toUtf8().constData(), -1);
        EndPage(dc);
    }
    // The order of the operands matters: EndDoc is skipped when StartDoc failed, and the result
    // stays false.
    ok = ok && EndDoc(dc) > 0;
    DeleteDC(dc);
    return ok;
}

// A PDF as other programs write it: its one page under an inner node of the page tree, and a
// text in a standard font.
bool writeNestedPdf(const QString& path, const char* text) {
    // The text goes into a PDF literal string unescaped, so it must not contain backslashes or
    // unbalanced parentheses.
    QByteArray content = QByteArray("BT /F1 24 Tf 72 700 Td (") + text + ") Tj ET";
    // An object's number is its place in this list plus one, and the references are written out by
    // hand: "4 0 R" is the page, the fourth entry. Inserting or reordering entries means
    // renumbering the references.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
        "<< /Type /Page /Parent 3 0 R /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the byte position where "N 0 obj" begins.
        // The first is 9, the length of the header line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    int xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list: six objects give "0 7".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A cross-reference entry must be exactly 20 bytes: ten digits, a space, five digits, a space,
    // the letter, then a space and a newline. The blank before the newline is part of that width.
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    // Size counts entry 0 too, and startxref gives the byte position of the word "xref", saved
    // before the table was appended.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size();
}

// Gives one string per page, its words joined by blanks, so a whole document compares against a
// list of page texts. A page without words gives an empty string and keeps its place. A file that
// can't be read gives the single entry "unreadable", which then shows up in the failed comparison.
QStringList pageWords(const QString& pdf) {
    QVector<PdfWord> words;
    QVector<PdfPage> pages;
    QStringList out;
    if (!readPdfWords(pdf, words, &pages)) return {"unreadable"};
    // Pages count from 1 in PdfWord, hence the loop bounds.
    for (int p = 1; p <= pages.size(); ++p) {
        QStringList onPage;
        for (const PdfWord& w : words)
            if (w.page == p) onPage << w.text;
        out << onPage.join(' ');
    }
    return out;
}

} // namespace

// QtTest runs the private slots as tests in the order declared, initTestCase first, and calls a
// slot ending in _data to supply the rows for the test of the same name. The profile folder is a
// member so that it lasts for the whole run.
class TestPrintDC : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void pdfGeometry_data();
    void pdfGeometry();
    void pdfTextPositionsReadBack();
    void abandonedJobLeavesNothing_data();
    void abandonedJobLeavesNothing();
    void documentWithoutPageDeliversNothing();
    void unwritableOutputFailsAtStartDoc();
    void unknownPrinterGivesNoContext();
    void placedCharactersAsOneText();
    void joinedDocument_data();
    void joinedDocument();
    void joinThatFailsLeavesOutputAsItWas();
    void recordingPrinter();
    void devNamesLayout();
    void globalBlocks();
    void defaultPrinterEntry();

  private:
    ProfileFolder profile;
};

// A failure here makes QtTest skip the remaining tests, so none of them runs without its profile
// folder.
void TestPrintDC::initTestCase() { QVERIFY(profile.fresh()); }

void TestPrintDC::pdfGeometry_data() {
    QTest::addColumn<int>("dpi");
    QTest::newRow("300 dpi") << 300;
    QTest::newRow("600 dpi") << 600;
}

// Checks the geometry without starting a document. Letter is 8.5 by 11 inches; the width is
// computed as dpi * 17 / 2 to stay in whole numbers, giving 2550 at 300 dpi and 5100 at 600.
void TestPrintDC::pdfGeometry() {
    QFETCH(int, dpi);
    DEVMODE dm = pdfSettings("/tmp/unused.pdf", dpi);
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    QVERIFY(dc);
    QCOMPARE(GetDeviceCaps(dc, LOGPIXELSX), dpi);
    QCOMPARE(GetDeviceCaps(dc, LOGPIXELSY), dpi);
    // Letter, the whole page printable.
    QCOMPARE(GetDeviceCaps(dc, HORZRES), dpi * 17 / 2);
    QCOMPARE(GetDeviceCaps(dc, VERTRES), dpi * 11);
    QCOMPARE(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    QCOMPARE(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    // The default font is 12 points on this device.
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // Cell height less internal leading is the character height. 12 points are a sixth of an inch,
    // so 50 units at 300 dpi and 100 at 600.
    QCOMPARE(tm.tmHeight - tm.tmInternalLeading, dpi / 6);
    DeleteDC(dc);
    // Without settings: 300 dpi, Letter.
    dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, nullptr);
    QCOMPARE(GetDeviceCaps(dc, LOGPIXELSY), 300);
    QCOMPARE(GetDeviceCaps(dc, HORZRES), 2550);
    DeleteDC(dc);
}

void TestPrintDC::pdfTextPositionsReadBack() {
    QTemporaryDir dir;
    QString out = dir.filePath("labels.pdf");
    DEVMODE dm = pdfSettings(out);
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    LOGFONT lf{};
    // A negative height asks for the character height instead of the cell height: 50 units at 300
    // dpi are 12 points.
    lf.lfHeight = -50;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    TEXTMETRIC tm{};
    // Read while the font is selected and kept for the check of the bottom edges, which happens
    // after the context is gone.
    GetTextMetrics(dc, &tm);
    DOCINFO di{sizeof(DOCINFO), "PRNCDLG", nullptr};
    QVERIFY(StartDoc(dc, &di) > 0);
    StartPage(dc);
    TextOut(dc, 44, 150, "Hamburg", -1);
    TextOut(dc, 1410, 750, "Oslo", -1);
    // Measured with the printing font still selected. The low word of the extent is the width, the
    // high word the height.
    int width = LOWORD(GetTextExtent(dc, "Oslo", 4));
    EndPage(dc);
    StartPage(dc);
    TextOut(dc, 300, 600, "Second", -1);
    EndPage(dc);
    // Nothing under the final name until the document is delivered.
    QVERIFY(!QFile::exists(out));
    QVERIFY(EndDoc(dc) > 0);
    DeleteDC(dc);
    // Only after DeleteDC: a GDI font must not be deleted while it is selected into a context.
    DeleteObject(font);
    // The exact list also shows that no working file stays behind beside the delivered one.
    QCOMPARE(filesIn(dir.path()), QStringList{"labels.pdf"});

    QVector<PdfWord> words;
    QVector<PdfPage> pages;
    QVERIFY(readPdfWords(out, words, &pages));
    QCOMPARE(pages.size(), 2);
    // Letter width in points: 8.5 * 72.
    QCOMPARE(pages[0].width, 612.0);
    // None of the texts contains a blank, so each reads back as one word. The loop below pairs
    // words with expectations by index and relies on the reading order.
    QCOMPARE(words.size(), 3);
    struct Want {
        const char* text;
        int page, x, y;
    } want[] = {{"Hamburg", 1, 44, 150}, {"Oslo", 1, 1410, 750}, {"Second", 2, 300, 600}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(words[i].text, QString(want[i].text));
        QCOMPARE(words[i].page, want[i].page);
        // Left edge: the device x (44 is 10.56 points), less than a point of side bearing.
        QVERIFY2(std::abs(words[i].xMin - devToPoints(want[i].x, 300)) < 1.0,
                 qPrintable(QString("%1 x %2").arg(want[i].text).arg(words[i].xMin)));
        // Top and bottom of the text line: y and y + tmHeight.
        QVERIFY2(std::abs(words[i].yMin - devToPoints(want[i].y, 300)) < 1.5,
                 qPrintable(QString("%1 y %2").arg(want[i].text).arg(words[i].yMin)));
        // Device units become points by 72 / 300, measured down from the top of the page. For
        // "Oslo" at y 750 the top is expected at 180 points and the bottom lower by tmHeight
        // converted the same way.
        QVERIFY2(std::abs(words[i].yMax - devToPoints(want[i].y + tm.tmHeight, 300)) < 1.5,
                 qPrintable(QString("%1 yMax %2").arg(want[i].text).arg(words[i].yMax)));
    }
    // The extent the program measures is the width printed.
    QVERIFY(std::abs((words[1].xMax - words[1].xMin) - devToPoints(width, 300)) < 1.0);
}

void TestPrintDC::abandonedJobLeavesNothing_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("abort procedure answers 0") << 0;
    QTest::newRow("AbortDoc") << 1;
    QTest::newRow("DeleteDC with the document open") << 2;
}

// Each row ends a three-page job in a different way, and all must leave the folder empty. Drawing
// goes on after the job is abandoned, as a program that ignores return values would do.
void TestPrintDC::abandonedJobLeavesNothing() {
    QFETCH(int, how);
    QTemporaryDir dir;
    QString out = dir.filePath("job.pdf");
    DEVMODE dm = pdfSettings(out);
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    // Set again for each row, before the procedure can be called, since the previous row's count
    // is still there.
    abortCalls = 0;
    abortAfter = 3; // StartPage 1 and EndPage 1 go on, StartPage 2 abandons
    if (how == 0) QVERIFY(SetAbortProc(dc, countingAbort) > 0);
    DOCINFO di{sizeof(DOCINFO), "PRNCDLG", nullptr};
    QVERIFY(StartDoc(dc, &di) > 0);
    for (int page = 0; page < 3; ++page) {
        int r = StartPage(dc);
        TextOut(dc, 100, 100, "text", 4);
        EndPage(dc);
        // Page index 1 is the second page, whose StartPage makes the third call and gets the 0.
        // Index 2 must report the abort too, though the procedure is no longer asked.
        if (how == 0 && page >= 1) QCOMPARE(r, SP_APPABORT);
    }
    if (how == 0) {
        QCOMPARE(abortCalls, 3); // no calls once abandoned
        // The abort is reported once more at the end, so a program that checks only EndDoc still
        // learns of it.
        QCOMPARE(EndDoc(dc), SP_APPABORT);
    } else if (how == 1) {
        QVERIFY(AbortDoc(dc) > 0);
    }
    // For the third row this is the only thing that ends the job, so it has to come before the
    // folder is listed.
    DeleteDC(dc);
    QVERIFY(filesIn(dir.path()).isEmpty());
}

// An empty document is not an error: EndDoc succeeds, yet no file appears under any name.
void TestPrintDC::documentWithoutPageDeliversNothing() {
    QTemporaryDir dir;
    DEVMODE dm = pdfSettings(dir.filePath("empty.pdf"));
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    DOCINFO di{sizeof(DOCINFO), "PRNCDLG", nullptr};
    QVERIFY(StartDoc(dc, &di) > 0);
    QVERIFY(EndDoc(dc) > 0);
    DeleteDC(dc);
    QVERIFY(filesIn(dir.path()).isEmpty());
}

// The folder in the path doesn't exist. The error must show at StartDoc, before a program has
// drawn its pages.
void TestPrintDC::unwritableOutputFailsAtStartDoc() {
    DEVMODE dm = pdfSettings("/nonexistent-folder/x/labels.pdf");
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    DOCINFO di{sizeof(DOCINFO), "PRNCDLG", nullptr};
    QVERIFY(StartDoc(dc, &di) < 0);
    DeleteDC(dc);
}

void TestPrintDC::unknownPrinterGivesNoContext() {
    QVERIFY(!CreateDC("LASER", "Office Laser", "LPT1:", nullptr));
    // A known driver with an unknown queue is refused as well. The test relies on the machine
    // having no queue of this name.
    QVERIFY(!CreateDC(CUPS_PRINTER_DRIVER, "no-such-queue-here", CUPS_PRINTER_PORT, nullptr));
    QVERIFY(!CreateDC(nullptr, nullptr, nullptr, nullptr));
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    QVERIFY(screen);
    QVERIFY(GetDeviceCaps(screen, LOGPIXELSY) > 0);
    // A screen context can be created and queried but takes no document.
    QVERIFY(StartDoc(screen, nullptr) < 0);
    DeleteDC(screen);
}

void TestPrintDC::placedCharactersAsOneText() {
    // A row of filler characters placed one by one, and the same row as one text with the
    // place of each character given: the same ink on the page, one text instead of six.
    QTemporaryDir dir;
    QString out = dir.filePath("filler.pdf");
    DEVMODE dm = pdfSettings(out);
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    LOGFONT lf{};
    lf.lfHeight = -42;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // One whole number of device units is used for both ways of placing the characters, so
    // rounding can't move them apart.
    const int pitch = tm.tmAveCharWidth;
    DOCINFO di{sizeof(DOCINFO), "filler", nullptr};
    QVERIFY(StartDoc(dc, &di) > 0);
    StartPage(dc);
    for (int k = 0; k < 6; ++k)
        TextOut(dc, 300 + k * pitch, 400, "*", 1);
    EndPage(dc);
    StartPage(dc);
    // Each entry is the distance from one character's origin to the next, so character k starts at
    // 300 + k * pitch, just as in the loop for page 1.
    const int dx[6] = {pitch, pitch, pitch, pitch, pitch, pitch};
    QVERIFY(ExtTextOut(dc, 300, 400, 0, nullptr, "******", 6, dx));
    // Under a clip that cuts the row, each character is drawn (or left out) on its own.
    IntersectClipRect(dc, 0, 0, 300 + 3 * pitch, 3300);
    // The clip's right edge lies exactly where the fourth character starts, so the first three
    // fall inside. Its bottom, 3300, is the full page height at 300 dpi.
    QVERIFY(ExtTextOut(dc, 300, 900, 0, nullptr, "******", 6, dx));
    SelectClipRgn(dc, nullptr);
    EndPage(dc);
    QVERIFY(EndDoc(dc) > 0);
    DeleteDC(dc);
    DeleteObject(font);
    QVector<PdfWord> words;
    QVERIFY(readPdfWords(out, words));
    // Page 1 goes to "one". On page 2 the height decides: the row at 400 units lies at 96 points
    // and goes to "run", the clipped row at 900 lies at 216 and goes to "cut". 150 separates the
    // two.
    QVector<PdfWord> one, run, cut;
    for (const PdfWord& w : words)
        (w.page == 1 ? one : w.yMin < 150 ? run : cut).push_back(w);
    // The same characters in the same boxes, however the reader groups them into words.
    auto joined = [](const QVector<PdfWord>& ws) {
        QString t;
        for (const PdfWord& w : ws)
            t += w.text;
        return t;
    };
    QCOMPARE(joined(one), QString("******"));
    // Also guards the lines below: a failed comparison leaves the test, so front() and back() are
    // not reached with an empty list.
    QCOMPARE(joined(run), QString("******"));
    QVERIFY(std::abs(run.front().xMin - one.front().xMin) < 0.01);
    QVERIFY(std::abs(run.back().xMax - one.back().xMax) < 0.01);
    QCOMPARE(run.front().yMin, one.front().yMin);
    QCOMPARE(run.front().yMax, one.front().yMax);
    // Three characters lie inside the clip.
    QString shown;
    for (const PdfWord& w : cut)
        shown += w.text;
    QCOMPARE(shown, QString("***"));
}

// The parts list their pages as printed, copies and lead pages included; "joined" is the page
// order expected in the output. A second part that starts with "nested:" is written by
// writeNestedPdf with the rest as its text.
void TestPrintDC::joinedDocument_data() {
    QTest::addColumn<QStringList>("part1");
    QTest::addColumn<QStringList>("part2");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    // Number of pages left out at the front of each part.
    QTest::addColumn<int>("lead");
    QTest::addColumn<QStringList>("joined");
    // Number of fonts expected in the joined file, which shows whether the parts' fonts were
    // merged.
    QTest::addColumn<int>("fonts");
    // A part of another kind (an inner node in its page tree) goes through the library's model.
    QTest::newRow("part of another kind") << QStringList{"a1"} << QStringList{"nested:Nested"} << 1
                                          << true << 0 << QStringList{"a1", "Nested"} << 2;
    // Parts that drew other glyphs first number them otherwise: each keeps its font.
    QTest::newRow("one copy") << QStringList{"a1", "a2"} << QStringList{"b1"} << 1 << true << 0
                              << QStringList{"a1", "a2", "b1"} << 2;
    // Each part holds its pages copy after copy; the document is copy 1 whole, then copy 2.
    QTest::newRow("collated copies")
        << QStringList{"a1", "a2", "a1", "a2"} << QStringList{"b1", "b1"} << 2 << true << 0
        << QStringList{"a1", "a2", "b1", "a1", "a2", "b1"} << 2;
    QTest::newRow("uncollated copies")
        << QStringList{"a1", "a1", "a2", "a2"} << QStringList{"b1", "b1"} << 2 << false << 0
        << QStringList{"a1", "a1", "a2", "a2", "b1", "b1"} << 2;
    // A first page that draws the same glyphs in both parts is left out, and the font, alike in
    // both, is held once.
    QTest::newRow("lead page, one font")
        << QStringList{"12ab", "a1", "a2"} << QStringList{"12ab", "b1"} << 1 << true << 1
        << QStringList{"a1", "a2", "b1"} << 1;
    // The lead page stands once per part, not once per copy. Without it the parts hold a1 a2 a1 a2
    // and b2 b2, so each copy takes two pages from the first and one from the second. The lead
    // page already draws all four glyphs, so later pages add none and the fonts stay alike.
    QTest::newRow("lead page, collated copies, one font")
        << QStringList{"12ab", "a1", "a2", "a1", "a2"} << QStringList{"12ab", "b2", "b2"} << 2
        << true << 1 << QStringList{"a1", "a2", "b2", "a1", "a2", "b2"} << 1;
    // Lead pages that drew other glyphs: the fonts are not alike and each part keeps its own.
    QTest::newRow("lead pages unlike") << QStringList{"12ab", "a1"} << QStringList{"ab12", "b1"}
                                       << 1 << true << 1 << QStringList{"a1", "b1"} << 2;
}

void TestPrintDC::joinedDocument() {
    QFETCH(QStringList, part1);
    QFETCH(QStringList, part2);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(int, lead);
    QFETCH(QStringList, joined);
    QFETCH(int, fonts);
    // Two folders, so that the listing of the output folder shows only what the join wrote there.
    QTemporaryDir parts, outDir;
    QString p1 = parts.filePath("1.pdf"), p2 = parts.filePath("2.pdf");
    QVERIFY(printPart(p1, part1));
    if (part2.value(0).startsWith("nested:"))
        QVERIFY(writeNestedPdf(p2, part2[0].mid(7).toUtf8().constData()));
    else
        QVERIFY(printPart(p2, part2));
    QString out = outDir.filePath("labels.pdf");
    DEVMODE dm = pdfSettings(out);
    HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
    // Named variables, because the list below holds bare pointers into them and they must live
    // until the join returns.
    QByteArray a = p1.toUtf8(), b = p2.toUtf8();
    const char* list[] = {a.constData(), b.constData()};
    DOCINFO di{sizeof(DOCINFO), "labels.lbl", nullptr};
    // Takes the place of the whole StartDoc to EndDoc sequence: the context is fresh and no
    // document is open on it.
    QVERIFY(PrintJoinedDocument(dc, &di, list, 2, copies, collate ? TRUE : FALSE, lead) > 0);
    DeleteDC(dc);
    QCOMPARE(pageWords(out), joined);
    QCOMPARE(filesIn(outDir.path()), QStringList{"labels.pdf"});
    QProcess listFonts;
    listFonts.start("pdffonts", {out});
    // Also fails when the program can't be started, so the test needs pdffonts and pdfinfo on the
    // search path.
    QVERIFY(listFonts.waitForFinished());
    QByteArrayList fontLines = listFonts.readAllStandardOutput().trimmed().split('\n');
    // pdffonts prints two heading lines, the column names and a row of dashes, before one line per
    // font: four lines mean two fonts.
    QCOMPARE(fontLines.size() - 2, fonts);
    // The parts' document information is the joined document's.
    QProcess info;
    info.start("pdfinfo", {out});
    QVERIFY(info.waitForFinished());
    QVERIFY2(info.readAllStandardOutput().contains("labels.lbl"), "title kept");
}

// The first part is good, so the failure comes from the second one, and an output file from an
// earlier job is already in place. It must survive byte for byte.
void TestPrintDC::joinThatFailsLeavesOutputAsItWas() {
    QTemporaryDir dir;
    QString good = dir.filePath("good.pdf"), out = dir.filePath("out.pdf");
    QVERIFY(printPart(good, {"x"}));
    QFile f(out);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("earlier labels");
    // Closing writes the buffered text to disk, so the join finds the earlier output complete.
    f.close();
    QFile broken(dir.filePath("broken.pdf"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4\nnot a document");
    broken.close();
    struct Case {
        const char* name;
        QString second;
    } cases[] = {{"missing part", dir.filePath("gone.pdf")}, {"broken part", broken.fileName()}};
    for (const Case& c : cases) {
        DEVMODE dm = pdfSettings(out);
        HDC dc = CreateDC(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, &dm);
        QByteArray a = good.toUtf8(), b = c.second.toUtf8();
        const char* list[] = {a.constData(), b.constData()};
        DOCINFO di{sizeof(DOCINFO), "labels.lbl", nullptr};
        QVERIFY2(PrintJoinedDocument(dc, &di, list, 2, 1, TRUE, 0) < 0, c.name);
        char reason[512];
        // A failed join must also leave a reason the program can show.
        QVERIFY2(PrintLastError(reason, sizeof reason) > 0, c.name);
        DeleteDC(dc);
        QFile back(out);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("earlier labels"));
        QStringList left = filesIn(dir.path());
        // This file belongs to the test and is there in both cases. What remains must be just the
        // good part and the earlier output, with no half-written file.
        left.removeAll("broken.pdf");
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(left, (QStringList{"good.pdf", "out.pdf"}));
    }
}

void TestPrintDC::recordingPrinter() {
    // Drops documents recorded earlier, since the test expects exactly one and reads it at index
    // 0.
    RecordReset();
    RecordConfig cfg;
    cfg.dpiX = 600;
    cfg.dpiY = 400;
    cfg.modelMetrics = true;
    // Before CreateDC, so the context is made with these values. The two resolutions differ so
    // that mixing up the axes would show.
    RecordConfigure(cfg);
    HDC dc = CreateDC(RECORD_DRIVER, "Bench Recorder", "REC:", nullptr);
    QVERIFY(dc);
    QCOMPARE(GetDeviceCaps(dc, LOGPIXELSX), 600);
    QCOMPARE(GetDeviceCaps(dc, LOGPIXELSY), 400);
    LOGFONT lf{};
    lf.lfHeight = -40;
    lf.lfItalic = 1;
    std::strcpy(lf.lfFaceName, "Serif");
    HFONT f = CreateFontIndirect(&lf);
    SelectObject(dc, f);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // With the model metrics a character height of 40 gives a cell of 40 + 40 / 4 = 50. The
    // numbers don't depend on the fonts installed.
    QCOMPARE(tm.tmHeight, 50);
    QCOMPARE(tm.tmAveCharWidth, 25);
    // Four characters of 25 units each.
    QCOMPARE(static_cast<int>(LOWORD(GetTextExtent(dc, "abcd", 4))), 100);
    DOCINFO di{sizeof(DOCINFO), "PRNCDLG", nullptr};
    StartDoc(dc, &di);
    StartPage(dc);
    TextOut(dc, 12, 34, "first", -1);
    EndPage(dc);
    StartPage(dc);
    // Besides switching to the default font for page 2, this takes f out of the context.
    SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
    // The count of 3 cuts the text, so "sec" is what must be recorded.
    TextOut(dc, 56, 78, "second", 3);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    DeleteObject(f);
    const auto& docs = RecordedDocs();
    QCOMPARE(docs.size(), size_t(1));
    const RecordedDoc& d = docs[0];
    QCOMPARE(d.device, std::string("Bench Recorder"));
    QCOMPARE(d.docName, std::string("PRNCDLG"));
    QVERIFY(d.started && d.ended && !d.abandoned && d.deleted);
    QCOMPARE(d.pagesStarted, 2);
    QCOMPARE(d.texts.size(), size_t(2));
    QCOMPARE(d.texts[0].page, 1);
    QCOMPARE(d.texts[0].x, 12);
    QCOMPARE(d.texts[0].y, 34);
    QCOMPARE(d.texts[0].fontHeight, -40);
    QCOMPARE(d.texts[0].cellHeight, 50);
    QCOMPARE(d.texts[0].face, std::string("Serif"));
    QVERIFY(d.texts[0].italic);
    QCOMPARE(d.texts[1].text, std::string("sec"));
    QCOMPARE(d.texts[1].page, 2);
    // The default font is recorded with height 0, while its cell height is still worked out: 12
    // points at 400 dpi are 66.7, rounded to 67, and 67 + 67 / 4 in whole numbers is 83.
    QCOMPARE(d.texts[1].fontHeight, 0);
    // 12 points at 400 dpi: character height 67.
    QCOMPARE(d.texts[1].cellHeight, 67 + 67 / 4);
    // Not reached when a check above fails, which is one more reason for the reset at the start.
    RecordReset();
}

// A DEVNAMES block begins with 16-bit offsets, counted from the start of the block, to the driver,
// device and port names; the strings follow as null-terminated text.
void TestPrintDC::devNamesLayout() {
    HGLOBAL h = PrintMakeDevNames("CUPS", "Office Laser", "CUPS:", FALSE);
    QVERIFY(h);
    auto* base = static_cast<const char*>(GlobalLock(h));
    WORD drv, dev, port;
    std::memcpy(&drv, base + 0, 2);
    std::memcpy(&dev, base + 2, 2);
    std::memcpy(&port, base + 4, 2);
    QCOMPARE(QString(base + drv), QString("CUPS"));
    QCOMPARE(QString(base + dev), QString("Office Laser"));
    QCOMPARE(QString(base + port), QString("CUPS:"));
    // "CUPS:" and its terminating null take 6 bytes and must still lie inside the block.
    QVERIFY(port + 6 <= static_cast<int>(GlobalSize(h)));
    GlobalUnlock(h);
    // GlobalFree answers null on success and the handle itself on failure.
    QVERIFY(!GlobalFree(h));
}

void TestPrintDC::globalBlocks() {
    // GHND asks for movable memory filled with zeros, which the loop below checks byte by byte.
    HGLOBAL h = GlobalAlloc(GHND, 100);
    QVERIFY(h);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    QVERIFY(p);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(int(p[i]), 0);
    QCOMPARE(GlobalSize(h), DWORD(100));
    // GlobalUnlock answers 0 when the last lock is released, so the negated check means the block
    // is no longer locked.
    QVERIFY(!GlobalUnlock(h));
    QVERIFY(!GlobalFree(h));
    // A freed handle is refused, not touched.
    QVERIFY(!GlobalLock(h));
    QCOMPARE(GlobalFree(h), h);
}

void TestPrintDC::defaultPrinterEntry() {
    // Without a stored entry the answer has to come from the system's printers. Whether the file
    // existed doesn't matter, so the result is ignored.
    QFile::remove(profile.path("win.ini"));
    char buf[64];
    GetProfileString("windows", "device", "", buf, sizeof buf);
    QString entry(buf);
    // Either the CUPS default queue or the PDF printer, in "device,driver,port" form.
    QStringList parts = entry.split(',');
    // Checked before parts[1] is used, which would be out of range for an entry without a comma.
    QCOMPARE(parts.size(), 3);
    QVERIFY2(entry == "PDF,MARDEXPDF,FILE:" || parts[1] == "CUPS", qPrintable(entry));
    // An entry the user has stored takes the place of the one worked out above and comes back
    // unchanged.
    WriteProfileString("windows", "device", "Recorder,MARDEXREC,REC:");
    GetProfileString("windows", "device", "", buf, sizeof buf);
    QCOMPARE(QString(buf), QString("Recorder,MARDEXREC,REC:"));
}

QTEST_MAIN(TestPrintDC)
#include "test_printdc.moc"
