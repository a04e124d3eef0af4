// Application state from the profile, the layout snapshot, and the label definition store.
#include "labeldefs/labeldefs.h"
#include "common/int16.h"
#include "common/state.h"
#include "shell/session.h"
#include "support/profile.h"
#include "prefs/prefs.h"

#include <QFile>
#include <QTest>

#include <string>

// Checks how settings travel between the profile and the program's global state: startup loading,
// saving and restoring the layout, and reading, writing and applying label definitions. A typical
// test writes a profile, calls a loader, then compares globals such as currentLayout and
// labelDefs, or the bytes of the file after a write. Since that state is global, order matters
// inside a test: definitions must be loaded before a list line is applied, and editedDef and
// currentDefNumber must be set before a definition is written. The data-driven tests pair a
// profile body with flattened text of the expected state, so one failure shows the whole picture.
class TestSettings : public QObject {
    Q_OBJECT
    ProfileFolder files;

    // The body is given without a section header; the file read back starts with [Mardex], as the
    // exact comparisons further down show. A failed QVERIFY here records the failure but returns
    // from this helper only, so the calling test still runs on.
    void profile(const QByteArray& body) { QVERIFY(files.putMardex(body)); }
    QByteArray contents() const { return files.contents(); }
    // Flattens a layout into one string, so a single comparison covers every printed field. In
    // "5163|AVERY|2|4|5|2|1|10|.5|.16|.19||0" the order is product, brand, height, width, rows,
    // columns, type, cell count, top margin, left margin, column gap, row gap and chosen
    // definition; the empty place before the last 0 is the row gap. Height comes before width, and
    // rows before columns.
    static QString fields(const LabelLayout& l) {
        return QString("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13")
            .arg(l.productCode.c_str(), l.brand.c_str(), l.height.c_str(), l.width.c_str())
            .arg(l.rows)
            .arg(l.columns)
            .arg(l.labelType)
            .arg(l.cellCount)
            .arg(l.topMargin.c_str(), l.leftMargin.c_str(), l.columnGap.c_str(), l.rowGap.c_str())
            .arg(l.chosenDefNumber);
    }
    // editedDef as Add fills it: a 2 x 5 sheet of 4 x 2 inch labels.
    static void edit(const char* brand, const char* productCode, const char* leftMargin) {
        // Starting from a new record keeps fields not set below, such as rowGap, from carrying
        // over from an earlier test.
        editedDef = LabelDefRecord();
        editedDef.brand = brand;
        editedDef.productCode = productCode;
        editedDef.columns = "2";
        editedDef.rows = "5";
        editedDef.height = "2";
        editedDef.width = "4";
        editedDef.columnGap = ".19";
        editedDef.topMargin = ".5";
        editedDef.leftMargin = leftMargin;
    }
    // The display number of the list line of definition n, as the list shows it.
    static std::string lineOf(int n) {
        // Searches by defNumber, not by position. A record with an empty brand is the placeholder
        // of a skipped definition and counts as no match, so the caller then gets an empty line.
        for (const LabelDefRecord& d : labelDefs)
            if (d.defNumber == n && !d.brand.empty()) return formatLabelDefLine(d);
        return "";
    }

  private slots:
    // Qt Test runs this before every test function and before every data row, so each starts
    // without a profile file and with the session state reset.
    void init() {
        files.fresh();
        resetSessionState();
    }

    void int16Helpers() {
        // Products keep only their low 16 bits: 90000 becomes 24464, and 256 * 256 = 65536 becomes
        // 0.
        QCOMPARE(mul16(300, 300), static_cast<int16_t>(90000 - 65536));
        QCOMPARE(mul16(256, 256), static_cast<int16_t>(0));
        // Division rounds toward zero, so -3.5 gives -3 and not -4.
        QCOMPARE(div16(-7, 2), static_cast<int16_t>(-3));
        // Dividing by zero has a defined result of 0 here instead of stopping the program.
        QCOMPARE(div16(5, 0), static_cast<int16_t>(0));
        // Leading blanks and tabs are passed over, a sign is accepted, and reading ends at the
        // first character that is no digit. Text without a leading number gives 0, and 70000 wraps
        // to 4464.
        QCOMPARE(textToInt16(" \t-12abc"), static_cast<int16_t>(-12));
        QCOMPARE(textToInt16("70000"), static_cast<int16_t>(70000 - 65536));
        QCOMPARE(textToInt16("x1"), static_cast<int16_t>(0));
        // The size counts the terminating null, so FixedText<6> holds five bytes and "12.345"
        // loses its last digit.
        FixedText<6> t;
        t = "12.345";
        QCOMPARE(QString(t.c_str()), QString("12.34"));
        t = "ab\xc3\xa9\xc3\xa9"; // a two-byte character is not cut in two
        // "ab" and the first two-byte character fill four of the five bytes. The second one would
        // need six, so it is dropped whole and one byte stays unused.
        QCOMPARE(QByteArray(t.c_str()), QByteArray("ab\xc3\xa9"));
    }

    void defaultsWithoutProfile() {
        loadStartupSettings();
        QCOMPARE(fields(currentLayout), QString("5163|AVERY|2|4|5|2|1|10|.5|.16|.19||0"));
        QCOMPARE(fields(defaultLayout), QString("5163|AVERY|2|4|5|2|1|10|.5|.16|.19||0"));
        QCOMPARE(serialNumbering, int16_t(1));
        QCOMPARE(serialNext, int16_t(12));
        QCOMPARE(QString(serialPrefix), QString("QuillSW"));
        QCOMPARE(QString(serialFillChar), QString("*"));
        QCOMPARE(saveSerial, int16_t(1));
        QCOMPARE(intelligentFonting, int16_t(1));
        for (int k = 0; k < 10; ++k)
            QCOMPARE(requiredFields[k], int16_t(0));
        // Cells are numbered row by row: on two columns, index 7 is row 7 / 2 = 3 and column 7 % 2
        // = 1.
        QCOMPARE(cellTable[7].row, int16_t(3));
        QCOMPARE(cellTable[7].column, int16_t(1));
        QCOMPARE(cellTable[9].row, int16_t(4));
        QCOMPARE(labelDefCount, int16_t(0));
        QVERIFY(!QFile::exists(files.path("Mardex.ini"))); // reading writes nothing
    }

    // In the expected texts, "fe" holds the ten required-field flags as digits, and "serial" holds
    // numbering, next number, prefix, fill character, save flag and intelligent fonting, separated
    // by blanks.
    void handWrittenProfiles_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("fe");
        QTest::addColumn<QString>("serial");
        // The built-in margins belong to the built-in 2 x 5 sheet only. With other columns and
        // rows and no stored definition to match, both margins and both gaps stay empty.
        QTest::newRow("4 x 10 sheet")
            << QByteArray("InitCols=4\nInitRows=10\n") << "5163|AVERY|2|4|10|4|1|40|||||0"
            << "0000000000"
            << "1 12 QuillSW * 1 1";
        // Values too long for their field are cut, not rejected: the brand to 49 characters, width
        // 12.345 to 12.34, height 1.23456 to 1.234 and the fill character to one.
        QTest::newRow("capacity cuts")
            << QByteArray("InitWidth=12.345\nInitHeight=1.23456\nSerialNumberFillChar=#-\n"
                          "InitBrand=" +
                          QByteArray(60, 'B') + "\n")
            << "5163|" + QString(49, 'B') + "|1.234|12.34|5|2|1|10|||||0"
            << "0000000000"
            << "1 12 QuillSW # 1 1";
        // Each position is one flag and "f" sets it: the letters at positions 0, 2 and 9 give
        // 1010000001.
        QTest::newRow("FE mixed") << QByteArray("FE=fnfnnnnnnf\n")
                                  << "5163|AVERY|2|4|5|2|1|10|.5|.16|.19||0"
                                  << "1010000001"
                                  << "1 12 QuillSW * 1 1";
        // Positions beyond the end of a short value stay 0.
        QTest::newRow("FE short") << QByteArray("FE=fff\n")
                                  << "5163|AVERY|2|4|5|2|1|10|.5|.16|.19||0"
                                  << "1110000000"
                                  << "1 12 QuillSW * 1 1";
        // Only a lower-case "f" sets a flag.
        QTest::newRow("FE upper case")
            << QByteArray("FE=FFFFFFFFFF\n") << "5163|AVERY|2|4|5|2|1|10|.5|.16|.19||0"
            << "0000000000"
            << "1 12 QuillSW * 1 1";
        // A key that is present but empty differs from a missing one: the prefix becomes empty
        // instead of falling back to QuillSW, hence the two blanks in a row in the expected text.
        // A negative start number is taken as it is.
        QTest::newRow("serial keys") << QByteArray("SerialNumber=0\nSerialNumberStart=-5\n"
                                                   "SerialNumberPrefix=\nSaveSerialNumberValue=0\n"
                                                   "IntelligentFonting=0\n")
                                     << "5163|AVERY|2|4|5|2|1|10|.5|.16|.19||0"
                                     << "0000000000"
                                     << "0 -5  * 0 0";
        // Margins of the default come from the first stored definition of the same sheet (brand,
        // product, columns and rows); definition 0 differs in its rows.
        QTest::newRow("margins of the stored sheet")
            << QByteArray("InitBrand=ACME\nInitProductCode=9\nInitCols=3\nInitRows=10\n"
                          "LabelDef0=ACME,9,3,9,1,2,1,.1,.2,.3\n"
                          "LabelDef1=ACME,9,3,10,1,2.63,1,.12,.45,.19\n")
            << "9|ACME|2|4|10|3|1|30|.45|.19|.12||0"
            << "0000000000"
            << "1 12 QuillSW * 1 1";
        // A stored definition of the same sheet wins over the built-in margins. It lists column
        // gap, top and left as .2,.4,.3, while the flattened layout shows top, left and column
        // gap, hence .4|.3|.2.
        QTest::newRow("stored 5163 before the built-in margins")
            << QByteArray("LabelDef0=AVERY,5163,2,5,2,4,1,.2,.4,.3\n")
            << "5163|AVERY|2|4|5|2|1|10|.4|.3|.2||0"
            << "0000000000"
            << "1 12 QuillSW * 1 1";
        // A sheet larger than the cell table never becomes current; one that fills it does.
        QTest::newRow("150 labels fill the table")
            << QByteArray("InitCols=10\nInitRows=15\n") << "5163|AVERY|2|4|15|10|1|150|||||0"
            << "0000000000"
            << "1 12 QuillSW * 1 1";
        // 256 * 256 wraps to 0 in 16 bits, so a limit checked on the wrapped product would not see
        // a number above the table's size. The rejected sheet leaves the complete built-in one,
        // margins included.
        QTest::newRow("too many labels")
            << QByteArray("InitCols=256\nInitRows=256\n") << "5163|AVERY|2|4|5|2|1|10|.5|.16|.19||0"
            << "0000000000"
            << "1 12 QuillSW * 1 1";
        // Malformed lines do not stop the reading: InitType after them still takes effect. The
        // type is not part of what ties the margins to a sheet, so they stay.
        QTest::newRow("garbage") << QByteArray("\x01\x02\xff[[[\n=\n==x\nInitType=7\n")
                                 << "5163|AVERY|2|4|5|2|7|10|.5|.16|.19||0"
                                 << "0000000000"
                                 << "1 12 QuillSW * 1 1";
    }
    void handWrittenProfiles() {
        QFETCH(QByteArray, body);
        QFETCH(QString, layout);
        QFETCH(QString, fe);
        QFETCH(QString, serial);
        profile(body);
        // Kept to prove at the end of the test that loading leaves the file unchanged byte for
        // byte.
        QByteArray before = contents();
        loadStartupSettings();
        QCOMPARE(fields(currentLayout), layout);
        QString flags;
        for (int k = 0; k < 10; ++k)
            flags += QString::number(requiredFields[k]);
        QCOMPARE(flags, fe);
        QCOMPARE(QString("%1 %2 %3 %4 %5 %6")
                     .arg(serialNumbering)
                     .arg(serialNext)
                     .arg(serialPrefix.c_str(), serialFillChar.c_str())
                     .arg(saveSerial)
                     .arg(intelligentFonting),
                 serial);
        // The last cell shows that the table was rebuilt for the loaded sheet: with 4 columns and
        // 10 rows, index 39 must be row 9, column 3. This needs a cell count of at least 1, which
        // every data row gives.
        int last = currentLayout.cellCount - 1;
        QCOMPARE(cellTable[last].row, int16_t(currentLayout.rows - 1));
        QCOMPARE(cellTable[last].column, int16_t(currentLayout.columns - 1));
        QCOMPARE(contents(), before);
    }

    void snapshotAndRestore() {
        loadStartupSettings();
        restoreLayout(); // no snapshot yet in this test: savedLayout as left by earlier ones
        // An empty snapshot shows which fields restoring overwrites: product, brand, rows,
        // columns, type and cell count are cleared, while height, width, margins and column gap
        // keep their loaded values.
        savedLayout = LabelLayout();
        restoreLayout();
        QCOMPARE(fields(currentLayout), QString("||2|4|0|0|0|0|.5|.16|.19||0"));
        // The restore above emptied the sheet's identity, so it has to be loaded again before
        // there is anything worth a snapshot.
        loadStartupSettings();
        snapshotLayout();
        currentLayout.productCode = "P";
        currentLayout.brand = "B";
        currentLayout.height = "1";
        currentLayout.width = "3";
        currentLayout.rows = 2;
        currentLayout.columns = 2;
        currentLayout.labelType = 9;
        currentLayout.cellCount = 4;
        currentLayout.topMargin = ".5";
        currentLayout.leftMargin = ".2";
        currentLayout.columnGap = ".1";
        currentLayout.chosenDefNumber = 6;
        restoreLayout();
        // Product, brand, rows, columns, type and count return from the snapshot. Height 1, width
        // 3, left margin .2, column gap .1 and chosen definition 6 keep the values set after it.
        QCOMPARE(fields(currentLayout), QString("5163|AVERY|1|3|5|2|1|10|.5|.2|.1||6"));
    }

    void loadSkipsAndStops() {
        profile("LabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\n"
                "LabelDef1=SHORT,1,1,1,1,1\n" // 18 characters: skipped
                "LabelDef2=ACME,100,3,10,1,2.63,1,.12,.5,.19\n"
                "LabelDef4=LATE,1,1,1,1,1,1,1,1,1\n"); // after a gap: never read
        loadStartupSettings();
        // The skipped definition still takes a place, so index and definition number stay equal;
        // reading ends at the missing LabelDef3, which gives a count of 3.
        QCOMPARE(labelDefCount, int16_t(3));
        QCOMPARE(labelDefs.size(), size_t(3));
        QVERIFY(labelDefs[1].brand.empty());
        QCOMPARE(QString(labelDefs[2].productCode), QString("100"));
        // The number shown to the user is the definition number plus one.
        QCOMPARE(labelDefs[2].displayNumber, int16_t(3));
        const LabelDefRecord& d = labelDefs[0];
        QCOMPARE(QString("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                     .arg(d.brand.c_str(), d.productCode.c_str(), d.columns.c_str(), d.rows.c_str(),
                          d.height.c_str(), d.width.c_str(), d.spare.c_str(), d.columnGap.c_str(),
                          d.topMargin.c_str())
                     .arg(d.leftMargin.c_str()),
                 QString("AVERY|5163|2|5|2|4|1|.19|.5|.16"));
        QCOMPARE(formatLabelDefLine(d),
                 std::string("AVERY:5163\t-\t2\t5           \t\t\t\t\t-    1:"));
        // The list line is also the key for finding its definition again: the display number
        // stands right-aligned in five places between the last dash and the closing colon, and is
        // parsed back from there.
        QCOMPARE(lineDisplayNumber(formatLabelDefLine(d).c_str()), int16_t(1));

        // Reloading a shorter list leaves nothing of the longer one behind.
        profile("LabelDef0=ACME,9,2,5,1,4,1,.19,.5,.16\n");
        loadStartupSettings();
        QCOMPARE(labelDefCount, int16_t(1));
        QCOMPARE(labelDefs.size(), size_t(1));
        QCOMPARE(QString(labelDefs[0].brand), QString("ACME"));
    }

    // The length of the value decides, not its number of fields: both values have nine fields, and
    // only the one of 19 characters is loaded.
    void valueLengths_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("18 characters") << QByteArray("A,B,1,1,1,1,1,1,11") << false;
        QTest::newRow("19 characters") << QByteArray("A,B,1,1,1,1,1,1,111") << true;
    }
    void valueLengths() {
        QFETCH(QByteArray, value);
        QFETCH(bool, loaded);
        profile("LabelDef0=" + value + "\n");
        loadLabelDefs();
        // The count is 1 in both cases, because a value too short to load still takes up its
        // number.
        QCOMPARE(labelDefCount, int16_t(1));
        QCOMPARE(!labelDefs.empty() && !labelDefs[0].brand.empty(), loaded);
    }

    void handEditedFieldsStayApart() {
        // Fewer than ten fields, and fields longer than their room.
        profile("LabelDef0=ACMEBRAND,PRODUCT77,2,3,1.5\n"
                "LabelDef1=LONG,88,12345678901,123456,1234567,2,1,.19,0.12345678,0.125\n");
        loadLabelDefs();
        // The line ends after its fifth field, so width and everything behind it must be empty
        // rather than hold text from a neighbouring field.
        const LabelDefRecord& a = labelDefs[0];
        QCOMPARE(QString("%1|%2|%3|%4|%5|%6|%7")
                     .arg(a.rows.c_str(), a.height.c_str(), a.width.c_str(), a.spare.c_str(),
                          a.columnGap.c_str(), a.topMargin.c_str(), a.leftMargin.c_str()),
                 QString("3|1.5|||||"));
        // Each field is cut to its own room without spilling into the next: columns to nine
        // characters, rows to four, height to five. The width after them still reads 2.
        const LabelDefRecord& b = labelDefs[1];
        QCOMPARE(QString("%1|%2|%3|%4|%5|%6")
                     .arg(b.columns.c_str(), b.rows.c_str(), b.height.c_str(), b.width.c_str(),
                          b.topMargin.c_str(), b.leftMargin.c_str()),
                 QString("123456789|1234|12345|2|0.12345678|0.125"));
    }

    void longValuesComeBackWhole() {
        edit(QByteArray(49, 'B').constData(), QByteArray(49, 'P').constData(), ".16");
        // The current definition number picks the key to write, here LabelDef0. No profile exists
        // yet, so the write also has to create the file.
        currentDefNumber = 0;
        QVERIFY(writeLabelDef());
        loadLabelDefs();
        QCOMPARE(QByteArray(labelDefs[0].productCode), QByteArray(49, 'P'));
        // The left margin is the last field written, so finding it whole shows that a value of
        // about 120 characters was not cut on the way out or back in.
        QCOMPARE(QString(labelDefs[0].leftMargin), QString(".16"));
        std::string line = formatLabelDefLine(labelDefs[0]);
        QVERIFY(line.size() > 100);
        QCOMPARE(lineDisplayNumber(line.c_str()), int16_t(1));
    }

    void writeAndDelete() {
        profile("A=1\n");
        loadLabelDefs();
        edit("ACME", "X-1", "0.125");
        // A definition is written under its number even though 0 to 3 do not exist in the file.
        currentDefNumber = 4;
        QVERIFY(writeLabelDef());
        QVERIFY(contents().contains("\nLabelDef4=ACME,X-1,2,5,2,4,1,.19,.5,0.125\n"));
        currentDefNumber = 2;
        deleteLabelDef();
        // Deleting overwrites the value and keeps the key. Since loading stops at the first
        // missing number, removing the line would hide every definition behind it.
        QVERIFY(contents().contains("\nLabelDef2=BLANK,BLANK,0,0,0,0,0,0,0,0\n"));
    }

    // The Part's example and every ten-field value read and write as before; an eleventh field
    // is the row gap, written only when it is not 0.
    void rowGapIsAnEleventhField() {
        const QByteArray example = "LabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\n";
        profile(example + "LabelDef1=ACME,BADGE,2,4,2.333,3.375,1,.38,.58,.69,.1667\n");
        const QByteArray before = contents();
        loadLabelDefs();
        QCOMPARE(QString(labelDefs[0].leftMargin), QString(".16"));
        QCOMPARE(QString(labelDefs[0].rowGap), QString());
        QCOMPARE(QString(labelDefs[1].leftMargin), QString(".69"));
        QCOMPARE(QString(labelDefs[1].rowGap), QString(".1667"));
        // Each written back from what was read: byte for byte the same file.
        for (int n = 0; n < 2; ++n) {
            editedDef = labelDefs[size_t(n)];
            currentDefNumber = int16_t(n);
            QVERIFY(writeLabelDef());
        }
        QCOMPARE(contents(), before);
        // A gap of 0 in any spelling keeps ten fields.
        for (const char* zero : {"", "0", ".00", "0.0"}) {
            editedDef = labelDefs[1];
            editedDef.rowGap = zero;
            currentDefNumber = 1;
            QVERIFY(writeLabelDef());
            // The line break right after .69 matters: it proves that no eleventh field follows.
            // The spelling under test is the failure message.
            QVERIFY2(contents().contains("\nLabelDef1=ACME,BADGE,2,4,2.333,3.375,1,.38,.58,.69\n"),
                     zero);
        }
        // Applying the line makes the row gap the layout's.
        profile(before);
        // The loop above left definition 1 with ten fields, so the original file is put back
        // before its gap can be applied.
        loadLabelDefs();
        applyLabelDef(lineOf(1).c_str(), 0);
        QCOMPARE(QString(currentLayout.rowGap), QString(".1667"));
        // A definition without a row gap must clear the one applied before it, not leave .1667 in
        // force.
        applyLabelDef(lineOf(0).c_str(), 0);
        QCOMPARE(QString(currentLayout.rowGap), QString());
    }

    // "Use as default" keeps the row gap with the sheet; the next start takes it from there, and
    // a profile from before it from the matching definition.
    void rowGapAsDefault() {
        profile("LabelDef0=ACME,BADGE,2,4,2.333,3.375,1,.38,.58,.69,.1667\n"
                "LabelDef1=AVERY,5163,2,5,2,4,1,.19,.5,.16\n");
        loadStartupSettings();
        // The second argument 1 also stores the applied sheet as the default; with 0 only the
        // current layout changes.
        applyLabelDef(lineOf(0).c_str(), 1);
        QVERIFY2(contents().contains("\nInitColumnGap=.38\nInitRowGap=.1667\n"),
                 contents().constData());
        loadStartupSettings();
        QCOMPARE(QString(currentLayout.rowGap), QString(".1667"));
        QCOMPARE(QString(defaultLayout.rowGap), QString(".1667"));
        applyLabelDef(lineOf(1).c_str(), 1);
        // No gap is stored as an explicit 0, which replaces the earlier .1667 in the file.
        QVERIFY(contents().contains("\nInitRowGap=0\n"));
        loadStartupSettings();
        QCOMPARE(QString(currentLayout.rowGap), QString());

        // Here no InitRowGap key exists, so the gap and the top margin must come from the
        // definition with the same brand, product, columns and rows.
        profile("InitProductCode=BADGE\nInitBrand=ACME\nInitCols=2\nInitRows=4\n"
                "LabelDef0=ACME,BADGE,2,4,2.333,3.375,1,.38,.58,.69,.1667\n");
        loadStartupSettings();
        QCOMPARE(QString(currentLayout.rowGap), QString(".1667"));
        QCOMPARE(QString(currentLayout.topMargin), QString(".58"));
    }

    void displayNumbers_data() {
        QTest::addColumn<int>("n");
        QTest::newRow("1") << 1;
        QTest::newRow("9999") << 9999;
        QTest::newRow("10000") << 10000;
        QTest::newRow("32000") << 32000;
    }
    void displayNumbers() {
        QFETCH(int, n);
        LabelDefRecord d;
        // Dashes and colons in the brand and product show that the number is looked for from the
        // end of the line, not at the first separator.
        d.brand = "A-B:C";
        d.productCode = "1-2:3";
        d.displayNumber = static_cast<int16_t>(n);
        std::string line = formatLabelDefLine(d);
        QVERIFY(line.size() >= 7);
        std::string tail = line.substr(line.rfind('-'));
        QCOMPARE(tail.back(), ':');
        QVERIFY(tail.size() >= 7); // a dash, at least five places and a colon
        QCOMPARE(lineDisplayNumber(line.c_str()), static_cast<int16_t>(n));
    }

    void applyWithAndWithoutDefault() {
        profile("InitType=3\nLabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\n"
                "LabelDef1=BLANK,BLANK,0,0,0,0,0,0,0,0\nLabelDef2=ACME,9,0,3,1,1,1,1,1,1\n"
                "LabelDef3=HUGE,1,20,20,1,1,1,1,1,1\nLabelDef4=ROWLESS,9,3,0,1,1,1,1,1,1\n");
        loadStartupSettings();
        QByteArray before = contents();
        applyLabelDef(lineOf(0).c_str(), 0);
        // Applying a definition sets the label type to 0, although the profile had loaded 3.
        QCOMPARE(fields(currentLayout), QString("5163|AVERY|2|4|5|2|0|10|.5|.16|.19||0"));
        QCOMPARE(cellTable[9].row, int16_t(4));
        QCOMPARE(cellTable[9].column, int16_t(1));
        QCOMPARE(contents(), before);

        // Invalid definitions (deleted, zero columns, zero rows, more labels than the table)
        // fall back to the snapshot and write nothing, even when asked to.
        for (int n : {1, 2, 4, 3}) {
            // Applying the valid sheet first gives each invalid one the same starting point,
            // including a height of 2, so nothing carries over from the previous turn.
            applyLabelDef(lineOf(0).c_str(), 0);
            applyLabelDef(lineOf(n).c_str(), 1);
            QCOMPARE(currentLayout.rows, int16_t(5));
            QCOMPARE(currentLayout.columns, int16_t(2));
            QCOMPARE(currentLayout.cellCount, int16_t(10));
            QCOMPARE(QString(currentLayout.brand), QString("AVERY"));
            // The chosen number follows the user's pick even when its sheet is refused; only the
            // sheet itself falls back.
            QCOMPARE(currentLayout.chosenDefNumber, int16_t(n));
            QCOMPARE(currentDefNumber, int16_t(n));
            QCOMPARE(contents(), before);
        }
        QCOMPARE(QString(currentLayout.height), QString("1")); // kept from definition 3

        applyLabelDef(lineOf(0).c_str(), 1);
        // The eight keys, the margins and the row gap in their order; InitType is replaced where it
        // stood.
        QByteArray expected = before;
        expected.replace("InitType=3\n", "InitType=0\n");
        expected += "InitProductCode=5163\nInitBrand=AVERY\nInitCols=2\nInitRows=5\n"
                    "FE=nnnnnnnnnn;\nInitWidth=4\nInitHeight=2\nInitTopMargin=.5\n"
                    "InitLeftMargin=.16\nInitColumnGap=.19\nInitRowGap=0\n";
        QCOMPARE(contents(), expected);

        // A line that matches no definition applies an empty, invalid one.
        applyLabelDef("nothing here -  999:", 0);
        QCOMPARE(currentLayout.rows, int16_t(5));
        // Display number 999 would mean definition 998, but an unmatched line records 0 and leaves
        // the height empty.
        QCOMPARE(currentLayout.chosenDefNumber, int16_t(0));
        QCOMPARE(QString(currentLayout.height), QString(""));

        // With none of the keys in the file yet, each is appended in its place.
        profile("LabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\n");
        loadStartupSettings();
        applyLabelDef(lineOf(0).c_str(), 1);
        QCOMPARE(contents(), QByteArray("[Mardex]\nLabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\n"
                                        "InitProductCode=5163\nInitBrand=AVERY\nInitCols=2\n"
                                        "InitRows=5\nInitType=0\nFE=nnnnnnnnnn;\nInitWidth=4\n"
                                        "InitHeight=2\nInitTopMargin=.5\nInitLeftMargin=.16\n"
                                        "InitColumnGap=.19\nInitRowGap=0\n"));
    }

    // "As default" of the serial settings: five keys in their order, replaced where they stand,
    // and never the next number, which only a print job keeps.
    void serialDefaults() {
        profile("SerialNumberStart=40\nSerialNumber=0\n");
        serialFillChar = "#";
        serialIncrement = 5;
        saveSerial = 0;
        serialPrefix = "INV-";
        serialNumbering = 1;
        // Set apart from the stored 40 so that an unwanted write of the next number would show in
        // the file.
        serialNext = 99;
        QCOMPARE(writeSerialDefaults(), 1);
        QCOMPARE(
            contents(),
            QByteArray("[Mardex]\nSerialNumberStart=40\nSerialNumber=1\nSerialNumberFillChar=#\n"
                       "IncrementSerial=5\nSaveSerialNumberValue=0\nSerialNumberPrefix=INV-\n"));
    }
};

// No widgets are used, so the test runs on a QCoreApplication without a display. The moc file is
// included below because a class with Q_OBJECT is defined in this source file itself.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
