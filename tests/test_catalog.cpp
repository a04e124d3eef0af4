// The built-in catalogue of common sheets: every sheet parses, holds the labels its description
// names, lands on its paper where the maker's figures put it, and the lookups find it.
#include "labeldefs/catalog.h"
#include "labeldefs/labeldefs.h"
#include "print/printjob.h"
#include "common/state.h"

#include <QFile>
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

} // namespace

class TestCatalog : public QObject {
    Q_OBJECT

  private slots:
    void everyLineOfTheDataIsASheet() {
        const QStringList lines = dataLines();
        QVERIFY(!lines.isEmpty());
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
        QCOMPARE(f.size(), 12);
        const double perInch = f[11] == "mm" ? 25.4 : 1.0;
        const double w = f[6].toDouble() / perInch, h = f[7].toDouble() / perInch;
        const double top = f[8].toDouble() / perInch, left = f[9].toDouble() / perInch,
                     gap = f[10].toDouble() / perInch;
        const double exactX = left + (s.columns - 1) * (w + gap), exactY = top + (s.rows - 1) * h;
        const double halfMm = dpi * 0.5 / 25.4;
        QVERIFY2(
            std::fabs(cellOriginX(last, dpi) - exactX * dpi) <= halfMm,
            qPrintable(QString("x %1 against %2").arg(cellOriginX(last, dpi)).arg(exactX * dpi)));
        QVERIFY2(
            std::fabs(cellOriginY(last, dpi) - exactY * dpi) <= halfMm,
            qPrintable(QString("y %1 against %2").arg(cellOriginY(last, dpi)).arg(exactY * dpi)));
    }

    void textsOfALine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // width height top left gap
        QTest::newRow("inches") << "B|P|d|Letter|3|10|2.625|1|0.5|0.1875|0.125|in"
                                << "2.625 1 .50 .19 .13";
        QTest::newRow("mm, sizes rounded down") << "B|P|d|A4|2|7|99.1|38.1|15.15|4.65|2.5|mm"
                                                << "3.901 1.5 .60 .18 .10";
        QTest::newRow("thirds") << "B|P|d|Letter|4|15|1.75|0.6667|0.5|0.28125|0.3125|in"
                                << "1.75 .6667 .50 .28 .31";
        QTest::newRow("no margins") << "B|P|d|Letter|1|2|8.5|5.5|0|0|0|in"
                                    << "8.5 5.5 0 0 0";
        QTest::newRow("blanks around fields")
            << " B | P | d | A4 | 3 | 8 | 70 | 36 | 4.5 | 0 | 0 | mm "
            << "2.755 1.417 .18 0 0";
    }
    void textsOfALine() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        int rejected = -1;
        QByteArray text = line.toUtf8();
        std::vector<CatalogSheet> s = parseCatalog(text.constData(), &rejected);
        QCOMPARE(rejected, 0);
        QCOMPARE(int(s.size()), 1);
        QString got = QString::fromStdString(s[0].width + " " + s[0].height + " " + s[0].topMargin +
                                             " " + s[0].leftMargin + " " + s[0].columnGap);
        QCOMPARE(got, expected);
    }

    void linesThatAreRefused_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("eleven fields") << "B|P|d|Letter|3|10|2.625|1|0.5|0.1875|in";
        QTest::newRow("unknown unit") << "B|P|d|Letter|3|10|2.625|1|0.5|0.1875|0.125|cm";
        QTest::newRow("no rows") << "B|P|d|Letter|3|0|2.625|1|0.5|0.1875|0.125|in";
        QTest::newRow("unknown paper") << "B|P|d|Tabloid|3|10|2.625|1|0.5|0.1875|0.125|in";
        QTest::newRow("negative margin") << "B|P|d|Letter|3|10|2.625|1|-0.5|0.1875|0.125|in";
        QTest::newRow("not a number") << "B|P|d|Letter|3|10|2,625|1|0.5|0.1875|0.125|in";
        QTest::newRow("no product") << "B||d|Letter|3|10|2.625|1|0.5|0.1875|0.125|in";
    }
    void linesThatAreRefused() {
        QFETCH(QString, line);
        int rejected = -1;
        QByteArray text = ("# a comment\n\n" + line + "\nB|OK|d|A4|1|1|1|1|0|0|0|in\n").toUtf8();
        std::vector<CatalogSheet> s = parseCatalog(text.constData(), &rejected);
        QCOMPARE(rejected, 1);
        QCOMPARE(int(s.size()), 1);
        QCOMPARE(QString::fromStdString(s[0].productCode), QStringLiteral("OK"));
    }

    void lookups() {
        const CatalogSheet* a = findCatalogSheet("5160");
        QVERIFY(a);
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
    }

    void aSheetLargerThanTheCellTableIsRefused() {
        useCatalogSheet(*findCatalogSheet("5163"));
        CatalogSheet big = *findCatalogSheet("5167");
        big.rows = 40; // 160 labels
        QVERIFY(!useCatalogSheet(big));
        QCOMPARE(QString(currentLayout.productCode.c_str()), QStringLiteral("5163"));
        QCOMPARE(int(currentLayout.cellCount), 10);
    }
};

QTEST_MAIN(TestCatalog)
#include "test_catalog.moc"
