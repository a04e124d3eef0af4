// The built-in catalogue of common sheets: every sheet parses, holds the labels its description
// names, lands on its paper where the maker's figures put it, and the lookups find it; and the
// label template database's files read into sheets, the broken and hostile ones skipped.
#include "labeldefs/catalog.h"
#include "labeldefs/labeldefs.h"
#include "platform/labeltemplates.h"
#include "print/printjob.h"
#include "common/state.h"
#include "support/sheetprint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <cmath>

namespace {

// The data lines of resources/sheets.txt, as written.
QStringList dataLines() {
    QFile f(QStringLiteral(SOURCE_DIR "/resources/sheets.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& l : QString::fromUtf8(f.readAll()).split('\n')) {
        QString t = l.trimmed();
        if (!t.isEmpty() && !t.startsWith('#')) lines << t;
    }
    return lines;
}

const QString kTemplates = QStringLiteral(FIXTURES_DIR "/templates/");
const QString kFile25 = FIXTURES_DIR "/addresses_25.lbl";

// The desktop's data folders as the program started: the command line's runs find the installed
// template database there, while the cases of the catalogue itself read none.
struct DataFolder {
    const char* name;
    bool set;
    QByteArray value;
};
DataFolder startHome{"XDG_DATA_HOME", false, {}}, startDirs{"XDG_DATA_DIRS", false, {}};

void keepStartValue(DataFolder& f) {
    f.set = qEnvironmentVariableIsSet(f.name);
    f.value = qgetenv(f.name);
}
void putStartValue(const DataFolder& f) {
    if (f.set)
        qputenv(f.name, f.value);
    else
        qunsetenv(f.name);
}

// A run of the command line with the data folders it started with, in a folder of its own.
struct CommandLineRun : CliFolder {
    CommandLineRun() {
        putStartValue(startHome);
        putStartValue(startDirs);
    }
    ~CommandLineRun() {
        qputenv("XDG_DATA_HOME", "/nonexistent");
        qputenv("XDG_DATA_DIRS", "/nonexistent");
    }
};

LabelTemplateSet readFixture(const QString& name) {
    LabelTemplateSet set;
    readLabelTemplateFile((kTemplates + name).toLocal8Bit().constData(), set);
    return set;
}

const CatalogSheet* byCode(const std::vector<CatalogSheet>& sheets, const std::string& code) {
    for (const CatalogSheet& s : sheets)
        if (s.productCode == code) return &s;
    return nullptr;
}

QString figures(const CatalogSheet& s) {
    return QString::fromStdString(s.width + " " + s.height + " " + s.topMargin + " " +
                                  s.leftMargin + " " + s.columnGap + " " + s.rowGap);
}

} // namespace

class TestCatalog : public QObject {
    Q_OBJECT

  private slots:
    // The lists here are the built-in catalogue's: no installed template database is read.
    void initTestCase() {
        keepStartValue(startHome);
        keepStartValue(startDirs);
        qputenv("XDG_DATA_HOME", "/nonexistent");
        qputenv("XDG_DATA_DIRS", "/nonexistent");
    }

    void everyLineOfTheDataIsASheet() {
        const QStringList lines = dataLines();
        QVERIFY(lines.size() >= 150);
        int rejected = -1;
        QByteArray text = lines.join('\n').toUtf8();
        std::vector<CatalogSheet> parsed = parseCatalog(text.constData(), &rejected);
        QCOMPARE(rejected, 0);
        QCOMPARE(int(parsed.size()), int(lines.size()));
        QCOMPARE(int(catalogSheets().size()), int(lines.size()));
    }

    // Each sheet: the count of its description, every label inside the paper when printed at
    // 1200 dpi, and the last label within half a millimetre of where the maker's figures put it.
    void everySheetFitsItsPaper_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("source");
        const QStringList lines = dataLines();
        for (int i = 0; i < int(catalogSheets().size()) && i < lines.size(); ++i) {
            const CatalogSheet& s = catalogSheets()[size_t(i)];
            QTest::newRow((s.brand + " " + s.productCode).c_str()) << i << lines[i];
        }
    }
    void everySheetFitsItsPaper() {
        QFETCH(int, index);
        QFETCH(QString, source);
        const CatalogSheet& s = catalogSheets()[size_t(index)];
        QRegularExpressionMatch count = QRegularExpression(QStringLiteral("^(\\d+) per sheet"))
                                            .match(QString::fromStdString(s.description));
        QVERIFY2(count.hasMatch(), s.description.c_str());
        QCOMPARE(s.rows * s.columns, count.captured(1).toInt());

        // Special... then Add stores it: every figure a number of its kind, the sheet on paper.
        LabelDefRecord def;
        def.columns = std::to_string(s.columns).c_str();
        def.rows = std::to_string(s.rows).c_str();
        def.width = s.width.c_str();
        def.height = s.height.c_str();
        def.topMargin = s.topMargin.c_str();
        def.leftMargin = s.leftMargin.c_str();
        def.columnGap = s.columnGap.c_str();
        double inches = 0;
        for (const char* size : {s.width.c_str(), s.height.c_str()})
            QVERIFY2(decimalInches(size, &inches) && inches > 0, size);
        for (const char* spacing : {s.topMargin.c_str(), s.leftMargin.c_str(), s.columnGap.c_str()})
            QVERIFY2(decimalInches(spacing, nullptr), spacing);
        QCOMPARE(sheetSizeProblem(def), std::string());

        QVERIFY(useCatalogSheet(s));
        QCOMPARE(int(currentLayout.cellCount), s.rows * s.columns);
        const int dpi = 1200;
        const LabelCell& last = cellTable[currentLayout.cellCount - 1];
        QCOMPARE(int(last.row), s.rows - 1);
        QCOMPARE(int(last.column), s.columns - 1);
        int right = cellOriginX(last, dpi) + inchesToDevice(currentLayout.width, dpi);
        int bottom = cellOriginY(last, dpi) + inchesToDevice(currentLayout.height, dpi);
        QVERIFY2(right <= std::lround(s.paperWidth * dpi), qPrintable(QString::number(right)));
        QVERIFY2(bottom <= std::lround(s.paperHeight * dpi), qPrintable(QString::number(bottom)));

        // The maker's own figures, straight from the data line.
        const QStringList f = source.split('|');
        QCOMPARE(f.size(), 14);
        const double perInch = f[13] == "mm" ? 25.4 : 1.0;
        const double w = f[7].toDouble() / perInch, h = f[8].toDouble() / perInch;
        const double top = f[9].toDouble() / perInch, left = f[10].toDouble() / perInch,
                     gap = f[11].toDouble() / perInch, rowGap = f[12].toDouble() / perInch;
        const double exactX = left + (s.columns - 1) * (w + gap),
                     exactY = top + (s.rows - 1) * (h + rowGap);
        // From the sheet itself: the maker's figures, rounded to the device once.
        QVERIFY2(
            std::fabs(cellOriginX(last, dpi) - exactX * dpi) <= 0.5 + 1e-6,
            qPrintable(QString("x %1 against %2").arg(cellOriginX(last, dpi)).arg(exactX * dpi)));
        QVERIFY2(
            std::fabs(cellOriginY(last, dpi) - exactY * dpi) <= 0.5 + 1e-6,
            qPrintable(QString("y %1 against %2").arg(cellOriginY(last, dpi)).arg(exactY * dpi)));
        // From the five-character texts a stored definition keeps: within half a millimetre.
        currentLayout.haveExact = false;
        const double dot = dpi * 0.5 / 25.4;
        QVERIFY2(
            std::fabs(cellOriginX(last, dpi) - exactX * dpi) <= dot,
            qPrintable(QString("x %1 against %2").arg(cellOriginX(last, dpi)).arg(exactX * dpi)));
        QVERIFY2(
            std::fabs(cellOriginY(last, dpi) - exactY * dpi) <= dot,
            qPrintable(QString("y %1 against %2").arg(cellOriginY(last, dpi)).arg(exactY * dpi)));
    }

    void textsOfALine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // width height top left gap rowgap
        QTest::newRow("inches") << "B|P||d|Letter|3|10|2.625|1|0.5|0.1875|0.125|0|in"
                                << "2.625 1 .50 .1875 .125 0";
        QTest::newRow("mm, sizes rounded down") << "B|P||d|A4|2|7|99.1|38.1|15.15|4.65|2.5|0|mm"
                                                << "3.901 1.5 .5965 .1831 .0984 0";
        QTest::newRow("thirds") << "B|P||d|Letter|4|15|1.75|0.6667|0.5|0.28125|0.3125|0|in"
                                << "1.75 .6667 .50 .2813 .3125 0";
        QTest::newRow("no margins") << "B|P||d|Letter|1|2|8.5|5.5|0|0|0|0|in"
                                    << "8.5 5.5 0 0 0 0";
        QTest::newRow("blanks around fields")
            << " B | P | | d | A4 | 3 | 8 | 70 | 36 | 4.5 | 0 | 0 | 0 | mm "
            << "2.755 1.417 .1772 0 0 0";
        // The row gap keeps four places below an inch: the field reads it as a number.
        QTest::newRow("row gap, inches")
            << "B|P||d|Letter|2|4|3.375|2.3333|0.5833|0.6875|0.375|0.1667|in"
            << "3.375 2.333 .5833 .6875 .375 .1667";
        QTest::newRow("row gap, mm") << "B|P||d|A4|2|5|80|50|13|18|15|5|mm"
                                     << "3.149 1.968 .5118 .7087 .5906 .1969";
    }
    void textsOfALine() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        int rejected = -1;
        QByteArray text = line.toUtf8();
        std::vector<CatalogSheet> s = parseCatalog(text.constData(), &rejected);
        QCOMPARE(rejected, 0);
        QCOMPARE(int(s.size()), 1);
        QCOMPARE(figures(s[0]), expected);
    }

    // A sheet with a row gap: each row's origin is the top margin plus row x (height + gap), and
    // the last row lands where the figures put it, not a gap short per row.
    void aRowGapPlacesEveryRow() {
        QByteArray text = "B|P||d|Letter|2|5|4|1.75|0.5|0.1563|0.1875|0.25|in\n";
        std::vector<CatalogSheet> s = parseCatalog(text.constData());
        QCOMPARE(int(s.size()), 1);
        QVERIFY(useCatalogSheet(s[0]));
        QCOMPARE(QString(currentLayout.rowGap.c_str()), QStringLiteral(".25"));
        for (int k = 0; k < 10; ++k) {
            int row = cellTable[k].row;
            QCOMPARE(int(cellOriginY(cellTable[k], 300)), 150 + row * (525 + 75));
        }
        // Rows that touch leave the row gap empty, as a layout without one has it.
        QVERIFY(useCatalogSheet(*findCatalogSheet("5160")));
        QCOMPARE(QString(currentLayout.rowGap.c_str()), QString());
    }

    void linesThatAreRefused_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("the old twelve fields") << "B|P|d|Letter|3|10|2.625|1|0.5|0.1875|0.125|in";
        QTest::newRow("unknown unit") << "B|P||d|Letter|3|10|2.625|1|0.5|0.1875|0.125|0|cm";
        QTest::newRow("no rows") << "B|P||d|Letter|3|0|2.625|1|0.5|0.1875|0.125|0|in";
        QTest::newRow("unknown paper") << "B|P||d|Tabloid|3|10|2.625|1|0.5|0.1875|0.125|0|in";
        QTest::newRow("negative margin") << "B|P||d|Letter|3|10|2.625|1|-0.5|0.1875|0.125|0|in";
        QTest::newRow("negative row gap") << "B|P||d|Letter|3|10|2.625|1|0.5|0.1875|0.125|-1|in";
        QTest::newRow("not a number") << "B|P||d|Letter|3|10|2,625|1|0.5|0.1875|0.125|0|in";
        QTest::newRow("no product") << "B|||d|Letter|3|10|2.625|1|0.5|0.1875|0.125|0|in";
    }
    void linesThatAreRefused() {
        QFETCH(QString, line);
        int rejected = -1;
        QByteArray text = ("# a comment\n\n" + line + "\nB|OK||d|A4|1|1|1|1|0|0|0|0|in\n").toUtf8();
        std::vector<CatalogSheet> s = parseCatalog(text.constData(), &rejected);
        QCOMPARE(rejected, 1);
        QCOMPARE(int(s.size()), 1);
        QCOMPARE(QString::fromStdString(s[0].productCode), QStringLiteral("OK"));
    }

    void lookups() {
        const CatalogSheet* a = findCatalogSheet("5160");
        QVERIFY(a);
        // The codes sold as the same layout find it, each under its own code.
        for (const char* code : {"8460", "5520", "8660", "18660", "15160", "5810"}) {
            const CatalogSheet* b = findCatalogSheet(code);
            QVERIFY2(b, code);
            QCOMPARE(QString::fromStdString(b->sameAs), QStringLiteral("5160"));
            QCOMPARE(figures(*b), figures(*a));
        }
        // The boxes that were missing.
        for (const char* code :
             {"5159", "5165", "8165", "L7167", "J8167", "L7164", "J8161", "J8157", "zweckform 3424",
              "zweckform 3425", "ZWECKFORM:3427", "3652"})
            QVERIFY2(findCatalogSheet(code), code);
        QCOMPARE(QString::fromStdString(a->productCode), QStringLiteral("5160"));
        QCOMPARE(findCatalogSheet("avery 5160"), a);
        QCOMPARE(findCatalogSheet(" AVERY:5160 "), a);
        QCOMPARE(findCatalogSheet("l7160")->columns, 3);
        QVERIFY(!findCatalogSheet("51600"));
        QVERIFY(!findCatalogSheet(""));

        QVERIFY(catalogSheetMatches(*a, "30 letter"));
        QVERIFY(catalogSheetMatches(*a, ""));
        QVERIFY(!catalogSheetMatches(*a, "30 a4"));
        QVERIFY(catalogSheetMatches(*findCatalogSheet("L7160"), "A4 21"));
        QCOMPARE(QString::fromStdString(catalogSheetLine(*a)),
                 QStringLiteral("AVERY 5160  30 per sheet, 1 x 2 5/8 in, address, Letter"));
        QCOMPARE(
            QString::fromStdString(catalogSheetLine(*findCatalogSheet("8460"))),
            QStringLiteral("AVERY 8460  30 per sheet, 1 x 2 5/8 in, address, Letter (as 5160)"));
    }

    // What is printed on the box finds the sheet: brand and code in any case, with or without
    // the maker's letter, the labels per sheet, the label size in inches or millimetres.
    void boxTextMatches_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("matches");
        QTest::newRow("code") << "5160"
                              << "5160" << true;
        QTest::newRow("brand and code, any case") << "L7160"
                                                  << "Avery l7160" << true;
        QTest::newRow("without the letter") << "L7160"
                                            << "7160" << true;
        QTest::newRow("with another letter") << "L7160"
                                             << "J7160" << true;
        QTest::newRow("labels per sheet") << "5160"
                                          << "30 letter" << true;
        QTest::newRow("wrong count") << "5160"
                                     << "21" << false;
        QTest::newRow("size in inches") << "5160"
                                        << "2.625 1" << true;
        QTest::newRow("size with unit") << "5160"
                                        << "2.625in" << true;
        QTest::newRow("size in mm of an inch sheet") << "5160"
                                                     << "66.7mm" << true;
        QTest::newRow("size pair in mm") << "L7160"
                                         << "63.5x38.1mm" << true;
        QTest::newRow("size pair turned") << "L7160"
                                          << "38.1x63.5mm" << true;
        QTest::newRow("size pair wrong") << "L7160"
                                         << "63.5x33.9mm" << false;
        QTest::newRow("size in mm, no unit") << "L7160"
                                             << "63.5 38.1" << true;
        QTest::newRow("a size the sheet lacks") << "L7160"
                                                << "99.1" << false;
        QTest::newRow("paper") << "L7160"
                               << "a4 21" << true;
        QTest::newRow("wrong paper") << "5160"
                                     << "30 a4" << false;
        QTest::newRow("badge words") << "5395"
                                     << "name badge 8" << true;
        QTest::newRow("the source") << "5160"
                                    << "built-in" << true;
        QTest::newRow("nothing typed") << "5160"
                                       << "" << true;
    }
    void boxTextMatches() {
        QFETCH(QString, code);
        QFETCH(QString, filter);
        QFETCH(bool, matches);
        const CatalogSheet* s = findCatalogSheet(code.toUtf8().constData());
        QVERIFY(s);
        QCOMPARE(catalogSheetMatches(*s, filter.toUtf8().constData()), matches);
    }

    // The fixture's templates: mm, pt and inch figures converted exactly, aliases followed, the
    // round label, the two layouts, the alias of nothing and the figures out of range left out,
    // and the built-in sheet of the same product winning.
    void templateFileReadsIntoSheets() {
        LabelTemplateSet set = readFixture("sheets.xml");
        QCOMPARE(set.files, 1);
        // TM-700, TM-701 and TM-702: each named, the rest of the file kept.
        QCOMPARE(int(set.problems.size()), 3);
        for (const char* part : {"TM-700", "TM-701", "TM-702"}) {
            bool named = false;
            for (const std::string& p : set.problems)
                named = named || (QString::fromStdString(p).contains(part) &&
                                  QString::fromStdString(p).contains("sheets.xml"));
            QVERIFY2(named, part);
        }
        TemplateDatabaseReport report;
        std::vector<CatalogSheet> sheets = templateSheets(set, catalogSheets(), &report);
        QCOMPARE(report.otherShapes, 1);
        QCOMPARE(report.severalLayouts, 2);
        QCOMPARE(report.unresolved, 1);
        QCOMPARE(report.shadowed, 1);
        QStringList codes;
        for (const CatalogSheet& s : sheets)
            codes << QString::fromStdString(s.productCode);
        QCOMPARE(codes, (QStringList{"TM-100", "TM-101", "TM-102", "TM-200", "TM-300"}));

        const CatalogSheet* badge = byCode(sheets, "TM-100");
        QCOMPARE(badge->columns, 2);
        QCOMPARE(badge->rows, 4);
        QCOMPARE(QString::fromStdString(badge->paper), QStringLiteral("A4"));
        QCOMPARE(badge->paperWidth, 210 / 25.4);
        // 90 x 60 mm, top 16.5, left 12, gaps 6 and 5 mm.
        QCOMPARE(figures(*badge), QStringLiteral("3.543 2.362 .6496 .4724 .2362 .1969"));
        QCOMPARE(QString::fromStdString(badge->source), QStringLiteral("sheets.xml"));
        QVERIFY(QString::fromStdString(badge->description).startsWith("8 per sheet, 90 x 60 mm"));
        QCOMPARE(QString::fromStdString(byCode(sheets, "TM-102")->sameAs),
                 QStringLiteral("TM-100"));
        QCOMPARE(figures(*byCode(sheets, "TM-102")), figures(*badge));

        const CatalogSheet* address = byCode(sheets, "TM-200");
        QCOMPARE(QString::fromStdString(address->paper), QStringLiteral("Letter"));
        QCOMPARE(figures(*address), QStringLiteral("2.625 1 .50 .19 .13 0"));
        QVERIFY(
            QString::fromStdString(address->description).startsWith("30 per sheet, 189 x 72 pt"));

        const CatalogSheet* card = byCode(sheets, "TM-300");
        QCOMPARE(card->paperWidth, 4.0);
        QCOMPARE(card->paperHeight, 6.0);
        QCOMPARE(figures(*card), QStringLiteral("4 6 0 0 0 0"));
    }

    // A file cut short, one nested without end, one whose entity would expand a billion times:
    // each adds no sheet and one message that names it, at once.
    void brokenAndHostileFilesAreSkipped_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("cut short") << "broken.xml";
        QTest::newRow("nested 5000 deep") << "hostile_deep.xml";
        QTest::newRow("entity expansion") << "hostile_entities.xml";
    }
    void brokenAndHostileFilesAreSkipped() {
        QFETCH(QString, file);
        QElapsedTimer t;
        t.start();
        LabelTemplateSet set = readFixture(file);
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(int(set.templates.size()), 0);
        QCOMPARE(set.files, 0);
        QCOMPARE(int(set.problems.size()), 1);
        QVERIFY2(QString::fromStdString(set.problems[0]).contains(kTemplates + file),
                 set.problems[0].c_str());
    }

    // The XDG data folders in their order: the first folder's file of a name wins, paper ids come
    // from paper-sizes.xml, files that are no template list (the paper sizes) add nothing.
    void installedFoldersAreReadInOrder() {
        QTemporaryDir home, system;
        const QString a = home.filePath("libglabels-3.0/templates"),
                      b = system.filePath("libglabels-3.0/templates");
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        for (const char* f : {"sheets.xml", "ownpaper.xml", "paper-sizes.xml", "broken.xml"})
            QVERIFY(QFile::copy(kTemplates + f, a + "/" + f));
        QFile other(b + "/sheets.xml");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not even XML");
        other.close();
        QVERIFY(QFile::copy(kTemplates + "sheets.xml", b + "/more.xml"));
        const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", ("/nonexistent:" + system.path()).toLocal8Bit());
        std::vector<std::string> folders = labelTemplateFolders();
        LabelTemplateSet set = readInstalledLabelTemplates();
        qputenv("XDG_DATA_HOME", oldHome);
        qputenv("XDG_DATA_DIRS", oldDirs);
        QCOMPARE(QString::fromStdString(folders.front()), a);
        QCOMPARE(QString::fromStdString(folders.back()), b);
        // sheets.xml of the first folder, ownpaper.xml, more.xml; broken.xml a problem.
        QCOMPARE(set.files, 3);
        QCOMPARE(int(set.problems.size()), 1 + 3 + 3);
        std::vector<CatalogSheet> sheets = templateSheets(set, catalogSheets());
        const CatalogSheet* own = byCode(sheets, "TM-800");
        QVERIFY(own);
        QCOMPARE(QString::fromStdString(own->paper), QStringLiteral("Test-Paper"));
        QVERIFY(std::fabs(own->paperWidth - 100 / 25.4) < 1e-9);
        QVERIFY(std::fabs(own->paperHeight - 150 / 25.4) < 1e-9);
        // more.xml repeats sheets.xml: each product is offered once.
        int badges = 0;
        for (const CatalogSheet& s : sheets)
            badges += s.productCode == "TM-100";
        QCOMPARE(badges, 1);
    }

    void aSheetLargerThanTheCellTableIsRefused() {
        useCatalogSheet(*findCatalogSheet("5163"));
        CatalogSheet big = *findCatalogSheet("5167");
        big.rows = 40; // 160 labels
        QVERIFY(!useCatalogSheet(big));
        QCOMPARE(QString(currentLayout.productCode.c_str()), QStringLiteral("5163"));
        QCOMPARE(int(currentLayout.cellCount), 10);
    }

    // The catalogue from the command line, run as a user runs it: listed and used, positions
    // read back from the PDFs.
    void listsTheCatalogue() {
        CommandLineRun f;
        MardexRun r = f.mardex({"--list-sheets"});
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
        CommandLineRun f;
        f.profile("[Mardex]\nSerialNumberStart=100\nLabelDef0=AVERY,5160,3,10,1,2.625,1,.125,.50,."
                  "1875\n");
        MardexRun r = f.mardex({"--print", kFile25, "--sheet", "5160", "--output", "sheet.pdf"});
        QCOMPARE(r.status, 0);
        r = f.mardex({"--print", kFile25, "--label-def", "0", "--output", "typed.pdf"});
        QCOMPARE(r.status, 0);
        std::map<QString, At> a = positions(f.dir.filePath("sheet.pdf")),
                              b = positions(f.dir.filePath("typed.pdf"));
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
        QVERIFY(!f.contents().contains("InitProductCode"));
        QVERIFY(!f.contents().contains("LabelDef1"));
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
        CommandLineRun f;
        QFETCH(QStringList, args);
        QFETCH(QString, locale);
        QFETCH(double, width);
        QFETCH(double, height);
        QProcess p;
        QProcessEnvironment env = mardexEnvironment(f.dir.path(), true);
        env.remove("LC_ALL");
        env.insert("LC_PAPER", locale);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(f.dir.path());
        p.start(MARDEX_BINARY, QStringList{"--print", kFile25, "--output", "paper.pdf"} + args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QVector<PdfWord> words;
        QVector<PdfPage> pages;
        QVERIFY(readPdfWords(f.dir.filePath("paper.pdf"), words, &pages));
        QVERIFY(!pages.isEmpty());
        QVERIFY2(std::fabs(pages[0].width - width) < 0.5 &&
                     std::fabs(pages[0].height - height) < 0.5,
                 qPrintable(QString("%1 x %2").arg(pages[0].width).arg(pages[0].height)));
    }

    // A sheet longer than the paper is said before it prints, and in --show-settings.
    void sheetPastThePaperIsSaid() {
        CommandLineRun f;
        MardexRun r = f.mardex(
            {"--print", kFile25, "--sheet", "L7157", "--paper", "Letter", "--output", "cut.pdf"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains("the sheet does not fit the paper: its last label ends 0.11 in "
                                "below the paper's bottom edge",
                                Qt::CaseInsensitive),
                 qPrintable(r.err));
        r = f.mardex({"--show-settings", "--sheet", "L7157"});
        QVERIFY2(r.out.contains("sheetFitsPaper: yes, on A4\n"), qPrintable(r.out));
        QVERIFY(r.out.contains("currentLayout.paper: A4\n"));
        r = f.mardex({"--show-settings", "--sheet", "5160"});
        QVERIFY(r.out.contains("sheetFitsPaper: yes, on Letter\n"));
    }

    // A sheet with a gap between its rows: name badges of 2 1/3 x 3 3/8 in, 1/6 in between the
    // rows. From the catalogue and typed as a definition of eleven fields, every text lands
    // inside its true label on the PDF printer; without the gap the last row would print a
    // half inch high.
    void rowGapSheetPrintsInsideItsLabels() {
        CommandLineRun f;
        const TrueSheet badges{2, 4, 3.375, 2.3333, 0.6875, 0.5833, 3.75, 2.5};
        f.profile("[Mardex]\nSerialNumberStart=100\n"
                  "LabelDef0=AVERY,5395,2,4,2.333,3.375,1,.38,.58,.69,.1667\n");
        MardexRun r = f.mardex({"--print", kFile25, "--sheet", "5395", "--output", "sheet.pdf"});
        QCOMPARE(r.status, 0);
        checkEveryTextInsideItsLabel(f.dir.filePath("sheet.pdf"), badges);
        r = f.mardex({"--print", kFile25, "--label-def", "0", "--output", "typed.pdf"});
        QCOMPARE(r.status, 0);
        checkEveryTextInsideItsLabel(f.dir.filePath("typed.pdf"), badges);
        // The alias prints the same sheet.
        r = f.mardex({"--print", kFile25, "--sheet", "8395", "--output", "alias.pdf"});
        QCOMPARE(r.status, 0);
        QCOMPARE(positions(f.dir.filePath("alias.pdf")), positions(f.dir.filePath("sheet.pdf")));
        r = f.mardex({"--show-settings", "--label-def", "0"});
        QVERIFY(r.out.contains("currentLayout.rowGap: .1667\n"));
    }

    // With the desktop's template database installed (as in CI): its sheets are listed beside
    // the built-in ones, more than a thousand, each with the file it comes from.
    void listsTheInstalledDatabase() {
        CommandLineRun f;
        if (!QFile::exists("/usr/share/libglabels-3.0/templates/avery-us-templates.xml"))
            QSKIP("glabels-data is not installed (scripts/deps.sh installs it)");
        MardexRun r = f.mardex({"--list-sheets", "--verbose"});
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
        r = f.mardex({"--print", kFile25, "--sheet", "ol3072", "--output", "installed.pdf"});
        QCOMPARE(r.status, 0);
        const TrueSheet ol3072{2, 4, 3.5, 2, 0.5, 0.75, 4, 2.5};
        checkEveryTextInsideItsLabel(f.dir.filePath("installed.pdf"), ol3072);
        checkOriginsWithinADot(f.dir.filePath("installed.pdf"), ol3072);
    }

    // The fixture's template folder as the user's data folder: its sheets listed with their
    // source, what is left out counted, the broken file named on standard error; a database
    // sheet printed lands on its template's own figures within one dot.
    void databaseSheetsFromTheDataFolders() {
        CommandLineRun f;
        QTemporaryDir data;
        const QString folder = data.filePath("libglabels-3.0/templates");
        QVERIFY(QDir().mkpath(folder));
        for (const char* f : {"sheets.xml", "broken.xml", "paper-sizes.xml", "ownpaper.xml"})
            QVERIFY(QFile::copy(FIXTURES_DIR "/templates/" + QString(f), folder + "/" + f));
        const QByteArray home = qgetenv("XDG_DATA_HOME"), dirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", "/nonexistent");
        MardexRun list = f.mardex({"--list-sheets", "--verbose"});
        MardexRun printed =
            f.mardex({"--print", kFile25, "--sheet", "testmaker tm-200", "--output", "db.pdf"});
        MardexRun alias =
            f.mardex({"--print", kFile25, "--sheet", "TM-102", "--output", "badge.pdf"});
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
        checkEveryTextInsideItsLabel(f.dir.filePath("db.pdf"), tm200);
        QCOMPARE(alias.status, 0);
        const TrueSheet tm100{2,         4,           90 / 25.4, 60 / 25.4,
                              12 / 25.4, 16.5 / 25.4, 96 / 25.4, 65 / 25.4};
        checkEveryTextInsideItsLabel(f.dir.filePath("badge.pdf"), tm100);
        checkOriginsWithinADot(f.dir.filePath("db.pdf"), tm200);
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
        CommandLineRun f;
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QByteArray before = f.contents();
        MardexRun r = f.mardex(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(f.dir.filePath("x.pdf")));
        QCOMPARE(f.contents(), before);
    }
};

QTEST_MAIN(TestCatalog)
#include "test_catalog.moc"
