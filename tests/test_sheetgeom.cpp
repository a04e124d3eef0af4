// Where the label sheet puts its cells and buttons.
#include "sheet/sheet.h"
#include "common/lengths.h"
#include "common/state.h"

#include <QTest>

#include <climits>

class TestSheetGeom : public QObject {
    Q_OBJECT
    static void layout(int rows, int columns, const char* top, const char* left, const char* gap) {
        currentLayout = LabelLayout();
        currentLayout.rows = static_cast<int16_t>(rows);
        currentLayout.columns = static_cast<int16_t>(columns);
        currentLayout.cellCount = static_cast<int16_t>(rows * columns);
        currentLayout.topMargin = top;
        currentLayout.leftMargin = left;
        currentLayout.columnGap = gap;
        layOutCellTable();
    }

  private slots:
    void marginTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hundredths");
        QTest::newRow(".25") << ".25" << 25;
        QTest::newRow(".5 is five") << ".5" << 5;
        QTest::newRow(".50") << ".50" << 50;
        QTest::newRow("1") << "1" << 0;
        QTest::newRow("1.25") << "1.25" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow(". 7") << ". 7" << 7;
        QTest::newRow(".1875 to the hundredth") << ".1875" << 18;
        QTest::newRow(".5965") << ".5965" << 59;
    }
    void marginTexts() {
        QFETCH(QString, text);
        QFETCH(int, hundredths);
        QCOMPARE(int(screenMarginHundredths(text.toUtf8().constData())), hundredths);
    }

    void workedExample() {
        layout(5, 2, ".50", ".15", ".19");
        multiLabelMode = 1;
        replicateMode = 0;
        SheetGeometry g = computeSheetGeometry(600, 660);
        QCOMPARE(QList<int>({g.top, g.left, g.gap, g.cellWidth, g.cellHeight}),
                 QList<int>({30, 11, 14, 282, 100}));
        POINT p = sheetCellOrigin(g, 5); // row 2, column 1
        QCOMPARE(QList<int>({p.x, p.y}), QList<int>({307, 230}));
        QCOMPARE(QList<int>({g.buttonHeight, g.buttonTop, g.buttonWidth, g.buttonSpacing}),
                 QList<int>({33, 593, 150, 37}));
    }

    // A row gap: the rows share what the gaps leave and stand a gap apart; the text is read as a
    // decimal number (".5" is half an inch here), and without one the picture is as before.
    void rowGap() {
        layout(4, 2, ".50", ".69", ".38");
        multiLabelMode = 1;
        replicateMode = 0;
        currentLayout.rowGap = ".1667";
        SheetGeometry g = computeSheetGeometry(600, 660);
        // 660 / 11 = 60 per inch: gap 60 x 17 / 100 = 10; (660 - 60 - 3 x 10) / 5 = 114.
        QCOMPARE(QList<int>({g.top, g.rowGap, g.cellHeight}), QList<int>({30, 10, 114}));
        for (int k = 0; k < 8; ++k)
            QCOMPARE(int(sheetCellOrigin(g, k).y), 30 + cellTable[k].row * (114 + 10));
        // The buttons stay below the last row.
        QVERIFY(g.buttonTop > sheetCellOrigin(g, 7).y + g.cellHeight);
        QCOMPARE(int(screenRowGapHundredths(".5")), 50);
        QCOMPARE(int(screenRowGapHundredths("1")), 100);
        QCOMPARE(int(screenRowGapHundredths("")), 0);
        currentLayout.rowGap = "";
        SheetGeometry none = computeSheetGeometry(600, 660);
        QCOMPARE(QList<int>({none.rowGap, none.cellHeight}), QList<int>({0, 120}));
    }

    // Margins whose products pass 16 bits, and negative margins: the formulas wrap and
    // truncate toward zero as 16-bit integers do. 2 columns, 5 rows, client 600 x 660.
    void sixteenBitMargins_data() {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<int>("multi");
        // top, left, gap, cell width and height, x and y of cell 5
        QTest::addColumn<QList<int>>("expected");
        // A third place only refines the printed sheet: .999 is drawn as 99 hundredths, 60 x 99
        // / 100 = 59; (660 - 118) / 5 = 108.
        QTest::newRow(".999 reads its hundredths")
            << ".999"
            << ""
            << "" << 0 << QList<int>({59, 0, 0, 300, 108, 300, 275});
        // 60 x -50 / 100 = -30: the cells start above the client area.
        QTest::newRow("negative top")
            << ".-50"
            << ".15"
            << ".19" << 0 << QList<int>({-30, 11, 14, 282, 144, 307, 258});
        // 75 x -5 = -375; / 100 truncates to -3, not -4.
        QTest::newRow("negative left")
            << ".50"
            << ".-5"
            << ".19" << 1 << QList<int>({30, -3, 14, 296, 100, 307, 230});
        // 75 x -19 / 100 = -14: the cells overlap by the gap.
        QTest::newRow("negative gap")
            << ".50"
            << ".15"
            << ".-19" << 1 << QList<int>({30, 11, -14, 296, 100, 293, 230});
    }
    void sixteenBitMargins() {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(QString, gap);
        QFETCH(int, multi);
        QFETCH(QList<int>, expected);
        layout(5, 2, top.toUtf8().constData(), left.toUtf8().constData(), gap.toUtf8().constData());
        multiLabelMode = static_cast<int16_t>(multi);
        replicateMode = 0;
        SheetGeometry g = computeSheetGeometry(600, 660);
        POINT p = sheetCellOrigin(g, 5);
        QList<int> got{g.top, g.left, g.gap, g.cellWidth, g.cellHeight, int(p.x), int(p.y)};
        QCOMPARE(got, expected);
    }

    void modesAndEdges() {
        // No margins, one column: the cell is the whole width from the top edge.
        layout(5, 1, "", "", "");
        multiLabelMode = 0;
        SheetGeometry g = computeSheetGeometry(600, 660);
        QCOMPARE(QList<int>({g.top, g.left, g.cellWidth, g.cellHeight}),
                 QList<int>({0, 0, 600, 132}));
        // A gap with one column changes nothing.
        layout(5, 1, "", "", ".50");
        QCOMPARE(int(computeSheetGeometry(600, 660).cellWidth), 600);
        // More than ten rows in Multiple mode: buttons take half the rest.
        layout(12, 1, "", "", "");
        multiLabelMode = 1;
        g = computeSheetGeometry(600, 660);
        // Thirteen shares of 660: cells of 50, buttons of (660 - 12 x 50) / 2.
        QCOMPARE(int(g.cellHeight), 50);
        QCOMPARE(int(g.buttonHeight), 30);
        // Nothing divides by zero.
        layout(0, 0, "", "", "");
        multiLabelMode = 0;
        g = computeSheetGeometry(600, 660);
        QCOMPARE(int(g.cellWidth), 600);
        QCOMPARE(int(g.cellHeight), 660);
    }

    // Decimal texts as exact lengths: inches and millimetres, an exponent, and places past any
    // length (the zeros of a hand-edited figure) rounding to nothing instead of overflowing.
    void lengthsFromTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("unit");
        QTest::addColumn<qlonglong>("length");
        QTest::newRow(".5 in") << ".5" << qlonglong(LENGTH_PER_INCH) << 127000000LL;
        QTest::newRow("26 mm") << "26" << qlonglong(LENGTH_PER_MM) << 260000000LL;
        QTest::newRow("-.25 in") << "-.25" << qlonglong(LENGTH_PER_INCH) << -63500000LL;
        QTest::newRow("1e-2 in") << "1e-2" << qlonglong(LENGTH_PER_INCH) << 2540000LL;
        QTest::newRow("no number") << "in" << qlonglong(LENGTH_PER_INCH) << 0LL;
        QTest::newRow("44 places")
            << ".00000000000000000000000011077853306070557588" << qlonglong(LENGTH_PER_INCH) << 0LL;
        QTest::newRow("27 places, a half and more")
            << ".000000000000000000000000002" << qlonglong(LENGTH_PER_INCH) << 0LL;
    }
    void lengthsFromTexts() {
        QFETCH(QString, text);
        QFETCH(qlonglong, unit);
        QFETCH(qlonglong, length);
        QCOMPARE(qlonglong(parseLength(text.toUtf8().constData(), unit)), length);
    }

    // A length rounded to a device's units, the nearest unit and halves away from zero, the
    // same on either side of the largest product that 64 bits hold.
    void lengthsToDevice_data() {
        QTest::addColumn<qlonglong>("length");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<qlonglong>("units");
        QTest::newRow(".15 in at 300") << 38100000LL << 300 << 45LL;
        QTest::newRow("-.15 in at 300") << -38100000LL << 300 << -45LL;
        QTest::newRow("half a unit") << 127000LL << 1000 << 1LL;
        QTest::newRow("minus half a unit") << -127000LL << 1000 << -1LL;
        QTest::newRow("below the wide product") << 3843071682022823LL << 1200 << 18156244167LL;
        QTest::newRow("at the wide product") << 3843071682022824LL << 1200 << 18156244167LL;
        QTest::newRow("wide") << 7686143364045646LL << 1200 << 36312488334LL;
        QTest::newRow("wide, negative") << -7686143364045646LL << 1200 << -36312488334LL;
        QTest::newRow("the largest length") << LLONG_MAX << 4800 << 174299944003555LL;
    }
    void lengthsToDevice() {
        QFETCH(qlonglong, length);
        QFETCH(int, dpi);
        QFETCH(qlonglong, units);
        QCOMPARE(qlonglong(lengthToDevice(length, dpi)), units);
    }
};

QTEST_GUILESS_MAIN(TestSheetGeom)
#include "test_sheetgeom.moc"
