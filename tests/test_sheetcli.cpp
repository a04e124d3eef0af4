// The command line's sheet and printer options, run as a user runs them: the catalogue listed
// and used, a print that starts on a partly used sheet, and a printer's calibration moving
// every text by exactly its offset and scale; positions read back from the PDFs.
#include "support/pdfwords.h"
#include "support/runmardex.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>

namespace {

const QString kFile25 = FIXTURES_DIR "/addresses_25.lbl";

struct At {
    int page = 0;
    double x = 0, y = 0;
};

// Where each word that starts with prefix stands (its first appearance).
std::map<QString, At> positions(const QString& pdf, const QString& prefix = "Name") {
    QVector<PdfWord> words;
    std::map<QString, At> out;
    if (!readPdfWords(pdf, words)) return out;
    for (const PdfWord& w : words)
        if (w.text.startsWith(prefix) && !out.count(w.text))
            out[w.text] = At{w.page, w.xMin, w.yMin};
    return out;
}

QString name(int n) { return QString("Name%1").arg(n, 2, 10, QChar('0')); }

} // namespace

class TestSheetCli : public QObject {
    Q_OBJECT
    QTemporaryDir* dir = nullptr;

    void profile(const QByteArray& text) {
        QFile f(dir->filePath("Mardex.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray contents() {
        QFile f(dir->filePath("Mardex.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    MardexRun mardex(const QStringList& args) {
        return runMardex(dir->path(), args, true, dir->path());
    }

  private slots:
    void init() {
        dir = new QTemporaryDir;
        profile("[Mardex]\nSerialNumberStart=100\n");
    }
    void cleanup() { delete dir; }

    void listsTheCatalogue() {
        MardexRun r = mardex({"--list-sheets"});
        QCOMPARE(r.status, 0);
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 40);
        QVERIFY(lines[0].startsWith("brand"));
        QVERIFY2(r.out.contains(QRegularExpression(
                     "AVERY +5160 +Letter +3x10 +2.625 +1 +.50 +.1875 +.125 +30 per sheet")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QRegularExpression("AVERY +L7160 +A4 +3x7 ")));
    }

    // A sheet of the catalogue prints exactly where the same figures typed as a definition
    // print, and nothing is stored.
    void sheetPrintsAtItsPositions() {
        profile("[Mardex]\nSerialNumberStart=100\nLabelDef0=AVERY,5160,3,10,1,2.625,1,.125,.50,."
                "1875\n");
        MardexRun r = mardex({"--print", kFile25, "--sheet", "5160", "--output", "sheet.pdf"});
        QCOMPARE(r.status, 0);
        r = mardex({"--print", kFile25, "--label-def", "0", "--output", "typed.pdf"});
        QCOMPARE(r.status, 0);
        std::map<QString, At> a = positions(dir->filePath("sheet.pdf")),
                              b = positions(dir->filePath("typed.pdf"));
        QCOMPARE(int(a.size()), 25);
        for (const auto& [word, at] : a) {
            QCOMPARE(at.page, b[word].page);
            QCOMPARE(at.x, b[word].x);
            QCOMPARE(at.y, b[word].y);
        }
        // Three columns 2.755 in apart and rows an inch apart: 25 labels on one sheet.
        QCOMPARE(a[name(25)].page, 1);
        QVERIFY(std::fabs(a[name(2)].x - a[name(1)].x - 2.755 * 72) < 0.5);
        QVERIFY(std::fabs(a[name(4)].y - a[name(1)].y - 72) < 0.5);
        // Nothing of the sheet is stored.
        QVERIFY(!contents().contains("InitProductCode"));
        QVERIFY(!contents().contains("LabelDef1"));
    }

    // The paper of a print: a catalogue sheet's own, else the locale's (LC_PAPER) on the PDF
    // printer; --paper over both. The pages' sizes read back in points.
    void paperOfTheSheetOrTheLocale_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("A4 sheet, US locale")
            << QStringList{"--sheet", "L7160"} << "en_US.UTF-8" << 595.3 << 841.9;
        QTest::newRow("Letter sheet, German locale")
            << QStringList{"--sheet", "5160"} << "de_DE.UTF-8" << 612.0 << 792.0;
        QTest::newRow("no sheet paper, US locale")
            << QStringList{} << "en_US.UTF-8" << 612.0 << 792.0;
        QTest::newRow("no sheet paper, Canada") << QStringList{} << "fr_CA.UTF-8" << 612.0 << 792.0;
        QTest::newRow("no sheet paper, German locale")
            << QStringList{} << "de_DE.UTF-8" << 595.3 << 841.9;
        QTest::newRow("--paper over the sheet")
            << QStringList{"--sheet", "L7160", "--paper", "Letter"} << "de_DE.UTF-8" << 612.0
            << 792.0;
    }
    void paperOfTheSheetOrTheLocale() {
        QFETCH(QStringList, args);
        QFETCH(QString, locale);
        QFETCH(double, width);
        QFETCH(double, height);
        QProcess p;
        QProcessEnvironment env = mardexEnvironment(dir->path(), true);
        env.remove("LC_ALL");
        env.insert("LC_PAPER", locale);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir->path());
        p.start(MARDEX_BINARY, QStringList{"--print", kFile25, "--output", "paper.pdf"} + args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVector<PdfWord> words;
        QVector<PdfPage> pages;
        QVERIFY(readPdfWords(dir->filePath("paper.pdf"), words, &pages));
        QVERIFY(!pages.isEmpty());
        QVERIFY2(std::fabs(pages[0].width - width) < 0.5 &&
                     std::fabs(pages[0].height - height) < 0.5,
                 qPrintable(QString("%1 x %2").arg(pages[0].width).arg(pages[0].height)));
    }

    // Only a printer there is takes a correction; PDF is the built-in printer's name.
    void calibrateKnownPrintersOnly() {
        MardexRun r = mardex({"--calibrate", "NoSuchQueue", ".1,.1"});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.startsWith("mardex: no printer NoSuchQueue; known: PDF"), qPrintable(r.err));
        QVERIFY(!contents().contains("NoSuchQueue"));
        r = mardex({"--calibrate", "PDF", ".1,.1"});
        QCOMPARE(r.status, 0);
        QVERIFY(contents().contains("PDF=.1,.1,1,1"));
    }

    // A sheet longer than the paper is said before it prints, and in --show-settings.
    void sheetPastThePaperIsSaid() {
        MardexRun r = mardex(
            {"--print", kFile25, "--sheet", "L7157", "--paper", "Letter", "--output", "cut.pdf"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains("the sheet does not fit the paper: its last label ends 0.11 in "
                                "below the paper's bottom edge",
                                Qt::CaseInsensitive),
                 qPrintable(r.err));
        r = mardex({"--show-settings", "--sheet", "L7157"});
        QVERIFY2(r.out.contains("sheetFitsPaper: yes, on A4\n"), qPrintable(r.out));
        QVERIFY(r.out.contains("currentLayout.paper: A4\n"));
        r = mardex({"--show-settings", "--sheet", "5160"});
        QVERIFY(r.out.contains("sheetFitsPaper: yes, on Letter\n"));
    }

    void sheetRefusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown sheet")
            << QStringList{"--print", kFile25, "--sheet", "9999", "--output", "x.pdf"} << 2
            << "no sheet 9999 in the catalogue";
        QTest::newRow("start past the sheet")
            << QStringList{"--print",    kFile25, "--sheet",  "5163",
                           "--start-at", "11",    "--output", "x.pdf"}
            << 2 << "--start-at 11 is not a label of the sheet in use (1 to 10)";
        QTest::newRow("start at 0")
            << QStringList{"--print", kFile25, "--start-at", "0"} << 2 << "from 1";
        QTest::newRow("start with replicate")
            << QStringList{"--print", kFile25, "--start-at", "2", "--replicate"} << 2
            << "--start-at goes with --print";
        QTest::newRow("sheet and definition")
            << QStringList{"--print", kFile25, "--sheet", "5160", "--label-def", "0"} << 2
            << "go separately";
        QTest::newRow("calibration text")
            << QStringList{"--calibrate", "PDF", "1;2"} << 2 << "is no correction";
        QTest::newRow("calibration scale")
            << QStringList{"--calibrate", "PDF", "0,0,3,1"} << 2 << "is no correction";
        QTest::newRow("two modes")
            << QStringList{"--list-sheets", "--calibration-page"} << 2 << "go separately";
    }
    void sheetRefusals() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QByteArray before = contents();
        MardexRun r = mardex(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir->filePath("x.pdf")));
        QCOMPARE(contents(), before);
    }

    // --start-at 4 on a sheet of ten: the first page holds seven labels from label 4 on, at the
    // places labels 4 to 10 take on a full page; the next pages start at label 1; the serial
    // numbers count the 25 labels printed.
    void startsOnAPartlyUsedSheet() {
        MardexRun r = mardex({"--print", kFile25, "--sheet", "5163", "--output", "full.pdf"});
        QCOMPARE(r.status, 0);
        QVERIFY(contents().contains("SerialNumberStart=125"));
        r = mardex(
            {"--print", kFile25, "--sheet", "5163", "--start-at", "4", "--output", "part.pdf"});
        QCOMPARE(r.status, 0);
        QVERIFY(contents().contains("SerialNumberStart=150"));
        std::map<QString, At> full = positions(dir->filePath("full.pdf")),
                              part = positions(dir->filePath("part.pdf"));
        QCOMPARE(int(part.size()), 25);
        for (int n = 1; n <= 7; ++n) {
            QCOMPARE(part[name(n)].page, 1);
            QCOMPARE(part[name(n)].x, full[name(n + 3)].x);
            QCOMPARE(part[name(n)].y, full[name(n + 3)].y);
        }
        for (int n = 8; n <= 25; ++n) {
            QCOMPARE(part[name(n)].page, n <= 17 ? 2 : 3);
            int onFullPage = (n - 8) % 10 + 1; // label of the page it is on
            QCOMPARE(part[name(n)].x, full[name(onFullPage)].x);
            QCOMPARE(part[name(n)].y, full[name(onFullPage)].y);
        }
        // Serial numbers go on from where the first job left them, seven on the first page.
        std::map<QString, At> serials = positions(dir->filePath("part.pdf"), "QuillSW");
        QCOMPARE(int(serials.size()), 25);
        QCOMPARE(serials["QuillSW125"].page, 1);
        QCOMPARE(serials["QuillSW131"].page, 1);
        QCOMPARE(serials["QuillSW132"].page, 2);
        QCOMPARE(serials["QuillSW125"].x > part[name(1)].x, true);
    }

    // A calibration of the PDF printer moves every text by exactly its offset and scale: within
    // one device unit (1/300 in) of origin + offset + scale x position.
    void calibrationMovesEveryText() {
        MardexRun r = mardex({"--print", kFile25, "--sheet", "5160", "--output", "plain.pdf"});
        QCOMPARE(r.status, 0);
        r = mardex({"--calibrate", "PDF", ".1,-.05,1.01,.99"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out.trimmed(), QString("calibration.PDF: .1,-.05,1.01,.99"));
        QVERIFY(contents().contains("[Calibration]\nPDF=.1,-.05,1.01,.99"));
        r = mardex({"--show-settings"});
        QVERIFY(r.out.contains("calibration.PDF: .1,-.05,1.01,.99\n"));
        r = mardex({"--print", kFile25, "--sheet", "5160", "--output", "moved.pdf"});
        QCOMPARE(r.status, 0);
        std::map<QString, At> plain = positions(dir->filePath("plain.pdf")),
                              moved = positions(dir->filePath("moved.pdf"));
        QCOMPARE(int(moved.size()), 25);
        const double unit = 72.0 / 300;
        for (const auto& [word, at] : plain) {
            QVERIFY2(std::fabs(moved[word].x - (0.1 * 72 + 1.01 * at.x)) <= unit,
                     qPrintable(QString("%1 x %2 from %3").arg(word).arg(moved[word].x).arg(at.x)));
            QVERIFY2(std::fabs(moved[word].y - (-0.05 * 72 + 0.99 * at.y)) <= unit,
                     qPrintable(QString("%1 y %2 from %3").arg(word).arg(moved[word].y).arg(at.y)));
        }
        // 0,0 removes the correction: the next print lands as the first one.
        r = mardex({"--calibrate", "PDF", "0,0"});
        QCOMPARE(r.status, 0);
        QVERIFY(!contents().contains("PDF="));
        r = mardex({"--print", kFile25, "--sheet", "5160", "--output", "again.pdf"});
        std::map<QString, At> again = positions(dir->filePath("again.pdf"));
        QCOMPARE(again[name(25)].x, plain[name(25)].x);
        QCOMPARE(again[name(25)].y, plain[name(25)].y);
    }

    void calibrationPageOnThePdfPrinter() {
        MardexRun r = mardex({"--calibration-page", "--output", "cal.pdf"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.err.contains("calibration page printed on PDF"));
        QVector<PdfWord> words;
        QVERIFY(readPdfWords(dir->filePath("cal.pdf"), words));
        QString text;
        for (const PdfWord& w : words)
            text += w.text + " ";
        QVERIFY2(text.contains("Measure from the LEFT edge of the paper"), qPrintable(text));
        QVERIFY(text.contains("A at 1.000 in across, 1.000 in down;"));
        QVERIFY(text.contains("B at 7.500 in across, 10.000 in down."));
    }
};

QTEST_GUILESS_MAIN(TestSheetCli)
#include "test_sheetcli.moc"
