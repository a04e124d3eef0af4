// The command line's sheet and printer options, run as a user runs them: the catalogue listed
// and used, a print that starts on a partly used sheet, and a printer's calibration moving
// every text by exactly its offset and scale; positions read back from the PDFs.
#include "support/pdfwords.h"
#include "support/runmardex.h"

#include <QDir>
#include <QFile>
#include <QImage>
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
    bool operator==(const At&) const = default;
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

// The true label rectangles of a sheet, in points from the paper's corner: columns x rows labels
// of w x h inches, the first at (x0, y0), dx and dy apart.
struct TrueSheet {
    int columns, rows;
    double w, h, x0, y0, dx, dy;
    // The label (from 0) whose rectangle holds the whole box, or -1. A word's box reaches the
    // font's full ascent above its ink: two points of slack (the ink is checked on its own).
    int labelHolding(const PdfWord& word, double slack = 2.0) const {
        for (int k = 0; k < columns * rows; ++k) {
            double left = (x0 + (k % columns) * dx) * 72, top = (y0 + (k / columns) * dy) * 72;
            if (word.xMin >= left - slack && word.xMax <= left + w * 72 + slack &&
                word.yMin >= top - slack && word.yMax <= top + h * 72 + slack)
                return k;
        }
        return -1;
    }
};

// Every inked pixel of the first page, rendered at 300 pixels per inch, lies inside one of the
// sheet's true labels (a pixel of slack); every word's box stands in one label, and every label
// holds one name, up to the 25 addresses of the file.
void checkEveryTextInsideItsLabel(const QString& pdf, const TrueSheet& sheet) {
    QTemporaryDir tmp;
    QProcess render;
    render.start("pdftoppm", {"-r", "300", "-gray", "-png", "-f", "1", "-l", "1", "-singlefile",
                              pdf, tmp.filePath("page")});
    QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
    QImage page(tmp.filePath("page.png"));
    QVERIFY(!page.isNull());
    page = page.convertToFormat(QImage::Format_Grayscale8);
    int inked = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            if (line[x] >= 128) continue;
            ++inked;
            bool inside = false;
            for (int k = 0; k < sheet.columns * sheet.rows && !inside; ++k) {
                double left = (sheet.x0 + (k % sheet.columns) * sheet.dx) * 300,
                       top = (sheet.y0 + (k / sheet.columns) * sheet.dy) * 300;
                inside = x + 1 >= left && x <= left + sheet.w * 300 && y + 1 >= top &&
                         y <= top + sheet.h * 300;
            }
            QVERIFY2(inside,
                     qPrintable(QString("ink at pixel %1, %2 is in no label").arg(x).arg(y)));
        }
    }
    QVERIFY(inked > 0);
    QVector<PdfWord> words;
    QVERIFY(readPdfWords(pdf, words));
    std::map<int, int> names;
    for (const PdfWord& w : words) {
        if (w.page != 1) continue;
        int k = sheet.labelHolding(w);
        QVERIFY2(k >= 0, qPrintable(QString("%1 at %2, %3 to %4, %5 is in no label")
                                        .arg(w.text)
                                        .arg(w.xMin)
                                        .arg(w.yMin)
                                        .arg(w.xMax)
                                        .arg(w.yMax)));
        if (w.text.startsWith("Name")) ++names[k];
    }
    QCOMPARE(int(names.size()), std::min(25, sheet.columns * sheet.rows));
    for (const auto& [label, count] : names)
        QCOMPARE(count, 1);
}

// The first name of each label starts the same distance inside it on every label of the first
// page: each label's origin within one dot (1/300 in) of the template's x0 + column x dx,
// y0 + row x dy.
void checkOriginsWithinADot(const QString& pdf, const TrueSheet& sheet) {
    QVector<PdfWord> words;
    QVERIFY(readPdfWords(pdf, words));
    double insideX = -1, insideY = -1;
    const double dot = 72.0 / 300;
    int checked = 0;
    for (const PdfWord& w : words) {
        if (w.page != 1 || !w.text.startsWith("Name")) continue;
        int k = sheet.labelHolding(w);
        QVERIFY(k >= 0);
        double dx = w.xMin - (sheet.x0 + (k % sheet.columns) * sheet.dx) * 72,
               dy = w.yMin - (sheet.y0 + (k / sheet.columns) * sheet.dy) * 72;
        if (insideX < 0) insideX = dx, insideY = dy;
        QVERIFY2(std::fabs(dx - insideX) <= dot + 1e-6 && std::fabs(dy - insideY) <= dot + 1e-6,
                 qPrintable(QString("%1: %2, %3 inside against %4, %5")
                                .arg(w.text)
                                .arg(dx)
                                .arg(dy)
                                .arg(insideX)
                                .arg(insideY)));
        ++checked;
    }
    QCOMPARE(checked, std::min(25, sheet.columns * sheet.rows));
}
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
        QVERIFY2(r.out.contains(QRegularExpression("AVERY +5160 +Letter +3x10 +2.625 +1 +.50 "
                                                   "+.1875 +.125 +0 +built-in +30 per sheet")),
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

    // A sheet with a gap between its rows: name badges of 2 1/3 x 3 3/8 in, 1/6 in between the
    // rows. From the catalogue and typed as a definition of eleven fields, every text lands
    // inside its true label on the PDF printer; without the gap the last row would print a
    // half inch high.
    void rowGapSheetPrintsInsideItsLabels() {
        const TrueSheet badges{2, 4, 3.375, 2.3333, 0.6875, 0.5833, 3.75, 2.5};
        profile("[Mardex]\nSerialNumberStart=100\n"
                "LabelDef0=AVERY,5395,2,4,2.333,3.375,1,.38,.58,.69,.1667\n");
        MardexRun r = mardex({"--print", kFile25, "--sheet", "5395", "--output", "sheet.pdf"});
        QCOMPARE(r.status, 0);
        checkEveryTextInsideItsLabel(dir->filePath("sheet.pdf"), badges);
        r = mardex({"--print", kFile25, "--label-def", "0", "--output", "typed.pdf"});
        QCOMPARE(r.status, 0);
        checkEveryTextInsideItsLabel(dir->filePath("typed.pdf"), badges);
        // The alias prints the same sheet.
        r = mardex({"--print", kFile25, "--sheet", "8395", "--output", "alias.pdf"});
        QCOMPARE(r.status, 0);
        QCOMPARE(positions(dir->filePath("alias.pdf")), positions(dir->filePath("sheet.pdf")));
        r = mardex({"--show-settings", "--label-def", "0"});
        QVERIFY(r.out.contains("currentLayout.rowGap: .1667\n"));
    }

    // With the desktop's template database installed (as in CI): its sheets are listed beside
    // the built-in ones, more than a thousand, each with the file it comes from.
    void listsTheInstalledDatabase() {
        if (!QFile::exists("/usr/share/libglabels-3.0/templates/avery-us-templates.xml"))
            QSKIP("glabels-data is not installed (scripts/deps.sh installs it)");
        MardexRun r = mardex({"--list-sheets", "--verbose"});
        QCOMPARE(r.status, 0);
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.size() > 1000, qPrintable(QString::number(lines.size())));
        QVERIFY(r.out.contains(QRegularExpression("\n\\S+ +\\S+ .* avery-us-templates\\.xml ")));
        QVERIFY(r.out.contains(QRegularExpression("\ntemplate files read: [1-9]")));
        QVERIFY(r.out.contains(QRegularExpression("\nleft out: [1-9]\\d* built-in already")));
        // A sheet only the database has, with gaps between its columns and its rows: 2 x 4
        // labels of 3.5 x 2 in from (.5, .75) in, 4 in across and 2.5 in down, as its template
        // says. Every text inside its label, every label within one dot of its place.
        QVERIFY2(r.out.contains(QRegularExpression("\nOnline Labels +OL3072 +Letter +2x4 +3.5 +2 "
                                                   "+.75 +.50 +.50 +.5 +online-templates.xml ")),
                 qPrintable(r.out));
        r = mardex({"--print", kFile25, "--sheet", "ol3072", "--output", "installed.pdf"});
        QCOMPARE(r.status, 0);
        const TrueSheet ol3072{2, 4, 3.5, 2, 0.5, 0.75, 4, 2.5};
        checkEveryTextInsideItsLabel(dir->filePath("installed.pdf"), ol3072);
        checkOriginsWithinADot(dir->filePath("installed.pdf"), ol3072);
    }

    // The fixture's template folder as the user's data folder: its sheets listed with their
    // source, what is left out counted, the broken file named on standard error; a database
    // sheet printed lands on its template's own figures within one dot.
    void databaseSheetsFromTheDataFolders() {
        QTemporaryDir data;
        const QString folder = data.filePath("libglabels-3.0/templates");
        QVERIFY(QDir().mkpath(folder));
        for (const char* f : {"sheets.xml", "broken.xml", "paper-sizes.xml", "ownpaper.xml"})
            QVERIFY(QFile::copy(FIXTURES_DIR "/templates/" + QString(f), folder + "/" + f));
        const QByteArray home = qgetenv("XDG_DATA_HOME"), dirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", "/nonexistent");
        MardexRun list = mardex({"--list-sheets", "--verbose"});
        MardexRun printed =
            mardex({"--print", kFile25, "--sheet", "testmaker tm-200", "--output", "db.pdf"});
        MardexRun alias =
            mardex({"--print", kFile25, "--sheet", "TM-102", "--output", "badge.pdf"});
        qputenv("XDG_DATA_HOME", home);
        qputenv("XDG_DATA_DIRS", dirs);

        QCOMPARE(list.status, 0);
        QVERIFY2(
            list.out.contains(QRegularExpression(
                "\nTestmaker +TM-200 +Letter +3x10 +2.625 +1 +.50 +.19 +.13 +0 +sheets.xml +30 "
                "per sheet, 189 x 72 pt")),
            qPrintable(list.out));
        QVERIFY(list.out.contains(QRegularExpression("\nTestmaker +TM-102 .* \\(as TM-100\\)")));
        QVERIFY(list.out.contains("\ntemplate files read: 2\n"));
        QVERIFY2(list.out.contains("\nleft out: 1 built-in already, 1 of other shapes or sizes, 2 "
                                   "of several layouts, 1 aliases of nothing offered, 4 "
                                   "unreadable\n"),
                 qPrintable(list.out));
        QVERIFY2(list.err.contains(folder + "/broken.xml: line "), qPrintable(list.err));
        QVERIFY(!list.out.contains(QRegularExpression("Avery +5160 ")));

        // TM-200: 3 x 10 labels of 189 x 72 pt from (13.68, 36) pt, 198.36 pt across: the PDF
        // printer's dot is 1/300 in.
        QCOMPARE(printed.status, 0);
        const TrueSheet tm200{3, 10, 2.625, 1, 13.68 / 72, 0.5, 198.36 / 72, 1};
        checkEveryTextInsideItsLabel(dir->filePath("db.pdf"), tm200);
        QCOMPARE(alias.status, 0);
        const TrueSheet tm100{2,         4,           90 / 25.4, 60 / 25.4,
                              12 / 25.4, 16.5 / 25.4, 96 / 25.4, 65 / 25.4};
        checkEveryTextInsideItsLabel(dir->filePath("badge.pdf"), tm100);
        checkOriginsWithinADot(dir->filePath("db.pdf"), tm200);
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
