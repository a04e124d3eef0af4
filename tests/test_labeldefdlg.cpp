// The Define Label Style dialog driven as a user drives it, through the main window's Label
// command: typing, Add, Clear, Delete, selection with and without "Use as default", OK and
// Cancel, the field errors, context help, and the profile read back after each step.
#include "support/dialog_fixture.h"

#include "labeldefs/labeldefs.h"
#include "support/runmardex.h"

using namespace dlgtest;

namespace {

const char* const fiveDefs = "LabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\n"
                             "LabelDef1=ACME,100,3,10,1,2.63,1,.12,.5,.19\n"
                             "LabelDef2=ZED,7,1,1,1,1,1,1,1,1\n"
                             "LabelDef3=BETA,8,2,2,2,2,1,.1,.2,.3\n"
                             "LabelDef4=GAMMA,9,3,3,3,3,1,.1,.2,.3\n";

// The nine fields in the order of the Add table.
const int addOrder[] = {IDC_LDEF_PRODUCT, IDC_LDEF_BRAND, IDC_LDEF_HEIGHT,
                        IDC_LDEF_WIDTH,   IDC_LDEF_GAP,   IDC_LDEF_ROWS,
                        IDC_LDEF_COLUMNS, IDC_LDEF_TOP,   IDC_LDEF_LEFT};

// Types a definition into the nine fields: product, brand, height, width, gap, rows, columns,
// top, left.
void typeDefinition(HWND dlg, const QStringList& values) {
    for (int i = 0; i < 9 && i < values.size(); ++i)
        if (!values[i].isEmpty()) typeInto(dlg, addOrder[i], values[i]);
}

QStringList listLines(HWND dlg) {
    QStringList out;
    HWND list = GetDlgItem(dlg, IDC_LDEF_LIST);
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char t[256];
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t));
        out << QString(t);
    }
    return out;
}

// A real click on line index of a list box of the dialog.
void clickListLine(HWND dlg, int listId, int index) {
    HWND list = GetDlgItem(dlg, listId);
    auto* area = qobject_cast<QAbstractScrollArea*>(list->frame.data());
    QVERIFY(area);
    SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    pump(dlg);
    for (int y = 0; y < area->viewport()->height(); ++y)
        if (listboxIndexAt(list, y) == index) {
            QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, y + 2));
            pump(dlg);
            return;
        }
    QFAIL("line not shown");
}

void clickLine(HWND dlg, int index) { clickListLine(dlg, IDC_LDEF_LIST, index); }

QStringList listLinesOf(HWND dlg, int listId) {
    QStringList out;
    HWND list = GetDlgItem(dlg, listId);
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        std::string t(static_cast<size_t>(SendMessage(list, LB_GETTEXTLEN, i, 0)) + 1, '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
        out << QString::fromUtf8(t.c_str());
    }
    return out;
}

// Special... as a user uses it: the filter typed, the sheet's line clicked, OK.
void chooseSpecial(HWND dlg, const QString& filter, const QString& lineStart) {
    answerDialog([=](HWND cat) {
        typeInto(cat, IDC_CATALOG_FILTER, filter);
        QStringList lines = listLinesOf(cat, IDC_CATALOG_LIST);
        int at = -1;
        for (int i = 0; i < lines.size() && at < 0; ++i)
            if (lines[i].startsWith(lineStart)) at = i;
        QVERIFY2(at >= 0, qPrintable(lines.join("; ")));
        clickListLine(cat, IDC_CATALOG_LIST, at);
        clickOn(cat, IDOK);
    });
    clickOn(dlg, IDC_LDEF_SPECIAL);
}

// The value Add stores for what the nine fields show.
std::string valueOfFields(HWND dlg) {
    return textOf(dlg, IDC_LDEF_BRAND) + "," + textOf(dlg, IDC_LDEF_PRODUCT) + "," +
           textOf(dlg, IDC_LDEF_COLUMNS) + "," + textOf(dlg, IDC_LDEF_ROWS) + "," +
           textOf(dlg, IDC_LDEF_HEIGHT) + "," + textOf(dlg, IDC_LDEF_WIDTH) + ",1," +
           textOf(dlg, IDC_LDEF_GAP) + "," + textOf(dlg, IDC_LDEF_TOP) + "," +
           textOf(dlg, IDC_LDEF_LEFT);
}

std::vector<std::string> fieldTexts(HWND dlg) {
    std::vector<std::string> out;
    for (int id : addOrder)
        out.push_back(textOf(dlg, id));
    return out;
}

bool validUtf8(const std::string& s) {
    QByteArray b = QByteArray::fromStdString(s);
    return QString::fromUtf8(b).toUtf8() == b && !QString::fromUtf8(b).contains(QChar(0xFFFD));
}

int indexOfLine(HWND dlg, const QString& start) {
    QStringList lines = listLines(dlg);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start)) return i;
    return -1;
}

// The Label command, answered by script; returns the dialog's result as the command saw it
// (through the layout that Cancel restores).
void label(std::function<void(HWND)> script) {
    answerDialog(std::move(script));
    SendMessage(mainWindow, WM_COMMAND, IDM_LABEL, 0);
}

} // namespace

class TestLabelDefDialog : public QObject {
    Q_OBJECT
    DialogProfile p;

  private slots:
    void cleanup() { SeamReset(); }

    // The template as drawn, the opening, and typing that stops at what Add keeps.
    void openingAndTypingLimits() {
        p.prepare(fiveDefs);
        const DLGTEMPLATEDEF* t = FindDialogTemplate("LABEL_DEF");
        QVERIFY(t);
        QCOMPARE(QString(t->caption), QString("Define Label Style"));
        QCOMPARE(QList<int>({t->x, t->y, t->cx, t->cy}), QList<int>({54, 10, 306, 223}));
        QVERIFY((t->style & (WS_THICKFRAME | DS_SYSMODAL | DS_MODALFRAME)) ==
                (WS_THICKFRAME | DS_SYSMODAL | DS_MODALFRAME));
        currentDefNumber = 3;
        helpContext = 0;
        label([&](HWND dlg) {
            QCOMPARE(helpContext, DWORD(1103));
            QCOMPARE(GetDlgCtrlID(GetFocus()), IDC_LDEF_BRAND);
            QCOMPARE(currentDefNumber, int16_t(-1)); // no line clicked yet: Add stores anew
            QVERIFY(!IsDlgButtonChecked(dlg, IDC_LDEF_AS_DEFAULT));
            QVERIFY(!(GetDlgItem(dlg, IDC_LDEF_LIST)->style & WS_TABSTOP));
            // Listed in alphabetical order, each with its display number.
            QStringList lines = listLines(dlg);
            QCOMPARE(lines.size(), 5);
            QVERIFY(lines[0].startsWith("ACME:100") && lines[0].endsWith("-    2:"));
            QVERIFY(lines[4].startsWith("ZED:7") && lines[4].endsWith("-    3:"));
            // Typing limits: the counts take 4 bytes, the sizes 5, brand and product 49, whole
            // characters only; fields marked upper case give capitals.
            struct Case {
                int id;
                QString typed, kept;
            } cases[] = {
                {IDC_LDEF_BRAND, QString(60, 'b'), QString(49, 'B')},
                {IDC_LDEF_PRODUCT, "x" + QString(55, '1'), "X" + QString(48, '1')},
                {IDC_LDEF_ROWS, "123456", "1234"},
                {IDC_LDEF_COLUMNS, "abcdef", "abcd"},
                {IDC_LDEF_HEIGHT, "1.23456", "1.234"},
                {IDC_LDEF_TOP, ".125x", ".125X"},
                {IDC_LDEF_GAP, "0.1875", "0.187"},
                {IDC_LDEF_ROW_GAP, "0.0625", "0.062"},
                {IDC_LDEF_BRAND, QString(40, QChar(0xDC)), QString(24, QChar(0xDC))},
                {IDC_LDEF_BRAND, "a" + QString(30, QChar(0xE9)), "A" + QString(24, QChar(0xC9))},
                {IDC_LDEF_PRODUCT, QString(20, QChar(0x20AC)), QString(16, QChar(0x20AC))},
                {IDC_LDEF_PRODUCT, "1" + QString(20, QChar(0x20AC)),
                 "1" + QString(16, QChar(0x20AC))},
                {IDC_LDEF_BRAND, QString::fromUtf8("\xf0\x9d\x90\x80").repeated(13),
                 QString::fromUtf8("\xf0\x9d\x90\x80").repeated(12)},
                {IDC_LDEF_TOP, QString(".") + QChar(0xE9) + "12",
                 QString(".") + QChar(0xC9) + "12"},
                {IDC_LDEF_ROWS, QString(3, QChar(0x20AC)), QString(1, QChar(0x20AC))},
            };
            for (const Case& c : cases) {
                typeInto(dlg, c.id, c.typed);
                QCOMPARE(QString::fromUtf8(textOf(dlg, c.id).c_str()), c.kept);
            }
            QVERIFY2(textsThatDoNotFit(dlg).isEmpty(),
                     qPrintable(textsThatDoNotFit(dlg).join(", ")));
            saveScreenshot(dlg, "label_def.png");
            clickOn(dlg, IDOK);
        });
        QCOMPARE(p.file(), QByteArray("[Mardex]\n") + fiveDefs); // opening and typing store nothing
    }

    // Add stores a new definition under the next number, whatever was applied before the
    // opening, after Special..., after a hand-typed sheet and in a later opening: every earlier
    // definition stays byte for byte. Only a line clicked in this opening is replaced by Add.
    void addKeepsEveryStoredDefinition() {
        p.prepare("LabelDef0=MINE,ABC,2,5,2,4,1,.19,.5,.16\n");
        currentDefNumber = 0; // as at the first opening of a run
        QByteArray file = p.file();
        auto added = [&](int n, const std::string& value) {
            file +=
                "LabelDef" + QByteArray::number(n) + "=" + QByteArray::fromStdString(value) + "\n";
            QCOMPARE(p.file(), file);
        };
        label([&](HWND dlg) {
            chooseSpecial(dlg, "5160", "AVERY 5160 ");
            QCOMPARE(textOf(dlg, IDC_LDEF_PRODUCT), std::string("5160"));
            std::string v5160 = valueOfFields(dlg);
            clickOn(dlg, IDC_LDEF_ADD);
            added(1, v5160);
            QCOMPARE(helpContext, DWORD(2117));
            for (int id : addOrder)
                QCOMPARE(textOf(dlg, id), std::string()); // emptied
            QCOMPARE(GetDlgCtrlID(GetFocus()), IDC_LDEF_BRAND);

            chooseSpecial(dlg, "L7160", "AVERY L7160 ");
            std::string v7160 = valueOfFields(dlg);
            clickOn(dlg, IDC_LDEF_ADD);
            added(2, v7160);

            typeDefinition(dlg, {"5163", "avery", "2", "4", ".19", "5", "2", ".5", ".16"});
            clickOn(dlg, IDC_LDEF_ADD);
            added(3, "AVERY,5163,2,5,2,4,1,.19,.5,.16");
            typeDefinition(dlg, {"77", "ACME", "1", "2", "0", "3", "3", "0", "0"});
            clickOn(dlg, IDC_LDEF_ADD);
            added(4, "ACME,77,3,3,1,2,1,0,0,0");
            QCOMPARE(listLines(dlg).size(), 5);
            QVERIFY(listLines(dlg)[indexOfLine(dlg, "ACME:77")].endsWith("-    5:"));

            // A clicked line, then Special...: the catalogue sheet is a sheet of its own.
            clickLine(dlg, indexOfLine(dlg, "MINE:ABC"));
            chooseSpecial(dlg, "5160", "AVERY 5160 ");
            clickOn(dlg, IDC_LDEF_ADD);
            added(5, v5160);

            // Editing a clicked line: only that definition changes, once.
            clickLine(dlg, indexOfLine(dlg, "ACME:77"));
            QCOMPARE(currentDefNumber, int16_t(4));
            typeInto(dlg, IDC_LDEF_WIDTH, "2.5");
            clickOn(dlg, IDC_LDEF_ADD);
            file.replace("LabelDef4=ACME,77,3,3,1,2,1,0,0,0",
                         "LabelDef4=ACME,77,3,3,1,2.5,1,0,0,0");
            QCOMPARE(p.file(), file);
            typeDefinition(dlg, {"88", "ZED", "1", "2", "0", "3", "3", "0", "0"});
            clickOn(dlg, IDC_LDEF_ADD);
            added(6, "ZED,88,3,3,1,2,1,0,0,0");

            // After Delete, Add stores anew and the deleted number stays deleted.
            clickLine(dlg, indexOfLine(dlg, "ZED:88"));
            answerMessageBox(IDYES);
            clickOn(dlg, IDC_LDEF_DELETE);
            file.replace("LabelDef6=ZED,88,3,3,1,2,1,0,0,0",
                         "LabelDef6=BLANK,BLANK,0,0,0,0,0,0,0,0");
            QCOMPARE(p.file(), file);
            typeDefinition(dlg, {"99", "YAK", "1", "2", "0", "3", "3", "0", "0"});
            clickOn(dlg, IDC_LDEF_ADD);
            added(7, "YAK,99,3,3,1,2,1,0,0,0");
            clickLine(dlg, indexOfLine(dlg, "YAK:99")); // applied, so chosen when the dialog ends
            clickOn(dlg, IDOK);
        });
        QCOMPARE(currentLayout.chosenDefNumber, int16_t(7));
        // A later opening: the definition applied last is not replaced either.
        label([&](HWND dlg) {
            typeDefinition(dlg, {"12", "NEW", "1", "1", "0", "2", "2", "0", "0"});
            clickOn(dlg, IDC_LDEF_ADD);
            added(8, "NEW,12,2,2,1,1,1,0,0,0");
            clickOn(dlg, IDOK);
        });
        QCOMPARE(labelDefCount, int16_t(9));
    }

    // Between rows: beside Between columns; Add stores it as an eleventh field only when it is
    // not 0, a line with one shows it and makes it the layout's, a ten-field line shows none;
    // a text that is no number is refused with its own message and nothing is stored.
    void rowGapField() {
        p.prepare(fiveDefs);
        QByteArray before = p.file();
        label([&](HWND dlg) {
            RECT gap, rowGap;
            GetWindowRect(GetDlgItem(dlg, IDC_LDEF_GAP), &gap);
            GetWindowRect(GetDlgItem(dlg, IDC_LDEF_ROW_GAP), &rowGap);
            QCOMPARE(rowGap.top, gap.top);
            QVERIFY(rowGap.left > gap.right);
            clickLine(dlg, indexOfLine(dlg, "ACME:100"));
            QCOMPARE(textOf(dlg, IDC_LDEF_ROW_GAP), std::string());
            QCOMPARE(QString(currentLayout.rowGap.c_str()), QString());

            clickOn(dlg, IDC_LDEF_CLEAR);
            typeDefinition(dlg, {"5395", "AVERY", "2.333", "3.375", ".38", "4", "2", ".58", ".69"});
            typeInto(dlg, IDC_LDEF_ROW_GAP, ".1667");
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(p.key("LabelDef5"),
                     std::string("AVERY,5395,2,4,2.333,3.375,1,.38,.58,.69,.1667"));
            QCOMPARE(textOf(dlg, IDC_LDEF_ROW_GAP), std::string()); // emptied with the others
            clickLine(dlg, indexOfLine(dlg, "AVERY:5395"));
            QCOMPARE(textOf(dlg, IDC_LDEF_ROW_GAP), std::string(".1667"));
            QCOMPARE(QString(currentLayout.rowGap.c_str()), QString(".1667"));
            QVERIFY2(textsThatDoNotFit(dlg).isEmpty(),
                     qPrintable(textsThatDoNotFit(dlg).join(", ")));
            saveScreenshot(dlg, "label_def_row_gap.png");

            clickOn(dlg, IDC_LDEF_CLEAR);
            typeDefinition(dlg, {"5163", "AVERY", "2", "4", ".19", "5", "2", ".5", ".16"});
            typeInto(dlg, IDC_LDEF_ROW_GAP, "0");
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(p.key("LabelDef6"), std::string("AVERY,5163,2,5,2,4,1,.19,.5,.16"));

            for (const char* bad : {"1,5", "6MM", "..5"}) {
                clickOn(dlg, IDC_LDEF_CLEAR);
                typeDefinition(dlg, {"77", "NEW", "1", "1", "0", "2", "2", "0", "0"});
                typeInto(dlg, IDC_LDEF_ROW_GAP, bad);
                clickOn(dlg, IDC_LDEF_ADD);
                QVERIFY2(QString::fromStdString(messageBoxes().back())
                             .startsWith("Critical error in field...: MARGINS BETWEEN ROWS\n\n"),
                         messageBoxes().back().c_str());
                QCOMPARE(p.key("LabelDef7"), std::string("<none>"));
            }
            clickOn(dlg, IDCANCEL);
        });
        QVERIFY(p.file().startsWith(before)); // the ten-field lines stay as they were
    }

    // Texts outside ASCII in brand and product: typed, or put there whole by the program, they
    // are stored cut at a whole character within 49 bytes and listed as stored.
    void addKeepsWholeCharacters_data() {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("stored");
        const QString two = QString(QChar(0xDC)), three = QString(QChar(0x20AC)),
                      four = QString::fromUtf8("\xf0\x9d\x90\x80");
        QTest::newRow("ascii 49") << QString(49, 'B') << true << QString(49, 'B');
        QTest::newRow("ascii 50 set") << QString(50, 'B') << false << QString(49, 'B');
        QTest::newRow("two-byte 24") << two.repeated(24) << true << two.repeated(24);
        QTest::newRow("two-byte 40 typed") << two.repeated(40) << true << two.repeated(24);
        QTest::newRow("two-byte 40 set") << two.repeated(40) << false << two.repeated(24);
        QTest::newRow("A + two-byte 24 = 49")
            << "A" + two.repeated(24) << false << "A" + two.repeated(24);
        QTest::newRow("three-byte 17 set") << three.repeated(17) << false << three.repeated(16);
        QTest::newRow("A + three-byte 16 = 49")
            << "A" + three.repeated(16) << true << "A" + three.repeated(16);
        QTest::newRow("AB + three-byte 16 set")
            << "AB" + three.repeated(16) << false << "AB" + three.repeated(15);
        QTest::newRow("four-byte 13 set") << four.repeated(13) << false << four.repeated(12);
        QTest::newRow("A + four-byte 12 = 49")
            << "A" + four.repeated(12) << true << "A" + four.repeated(12);
        QTest::newRow("AB + four-byte 12 set")
            << "AB" + four.repeated(12) << false << "AB" + four.repeated(11);
    }
    void addKeepsWholeCharacters() {
        QFETCH(QString, brand);
        QFETCH(bool, typed);
        QFETCH(QString, stored);
        p.prepare();
        label([&](HWND dlg) {
            typeDefinition(dlg, {"1", "B", "1", "1", "0", "1", "1", "0", "0"});
            for (int id : {IDC_LDEF_BRAND, IDC_LDEF_PRODUCT}) {
                if (typed)
                    typeInto(dlg, id, brand);
                else
                    SetDlgItemText(dlg, id, brand.toUtf8().constData());
            }
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(messageBoxes(), std::vector<std::string>{});
            clickOn(dlg, IDOK);
        });
        std::string value = p.key("LabelDef0");
        QVERIFY(validUtf8(value));
        QString kept = stored.toUpper();
        QCOMPARE(QString::fromUtf8(value.c_str()), kept + "," + kept + ",1,1,1,1,1,0,0,0");
        QVERIFY(kept.toUtf8().size() <= 49);
        // Listed as stored, and the sheet in use after its line is clicked shows it whole.
        label([&](HWND dlg) {
            QVERIFY(
                listLines(dlg)[0].startsWith(QString::fromUtf8(value.c_str()).section(',', 0, 0)));
            clickLine(dlg, 0);
            QCOMPARE(QString::fromUtf8(textOf(dlg, IDC_LDEF_BRAND).c_str()), kept);
            clickOn(dlg, IDOK);
        });
        QCOMPARE(QString::fromUtf8(currentLayout.brand.c_str()), kept);
    }

    // The field error names the first field, in the Add order, that is refused, and says why
    // unless the field is empty. Nothing is stored; an empty field empties the fields, any other
    // refusal keeps what was typed and puts the focus on the field.
    void fieldErrors_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        const QString whole = "\n\nThis field takes a whole number of at least 1.";
        const QString size =
            "\n\nThis field takes a decimal number of inches above 0, such as 2 or .5.";
        const QString spacing =
            "\n\nThis field takes a decimal number of inches, 0 or more, such as .5.";
        const QString comma = "\n\nThis field may not hold a comma.";
        QTest::newRow("height empty")
            << QStringList{"5163", "AVERY", "", "4", ".19", "5", "2", ".5", ".16"}
            << int(IDC_LDEF_HEIGHT) << "LABEL HEIGHT";
        QTest::newRow("everything empty")
            << QStringList{} << int(IDC_LDEF_PRODUCT) << "LABEL PRODUCT CODE";
        QTest::newRow("product empty, height empty")
            << QStringList{"", "AVERY", "", "4", ".19", "5", "2", ".5", ".16"}
            << int(IDC_LDEF_PRODUCT) << "LABEL PRODUCT CODE";
        QTest::newRow("left margin empty")
            << QStringList{"5163", "AVERY", "2", "4", ".19", "5", "2", ".5", ""}
            << int(IDC_LDEF_LEFT) << "LEFT MARGIN";
        QTest::newRow("comma in the brand")
            << QStringList{"5163", "SMITH, JONES", "2", "4", ".19", "5", "2", ".5", ".16"}
            << int(IDC_LDEF_BRAND) << "LABEL BRAND" + comma;
        QTest::newRow("comma in the gap")
            << QStringList{"5163", "AVERY", "2", "4", ".1,9", "5", "2", ".5", ".16"}
            << int(IDC_LDEF_GAP) << "MARGINS BETWEEN COLUMNS" + comma;
        QTest::newRow("columns abc")
            << QStringList{"5163", "AVERY", "2", "4", ".19", "5", "abc", ".5", ".16"}
            << int(IDC_LDEF_COLUMNS) << "COLUMN NUMBER" + whole;
        QTest::newRow("rows 0") << QStringList{"5163", "AVERY", "2",  "4",  ".19",
                                               "0",    "2",     ".5", ".16"}
                                << int(IDC_LDEF_ROWS) << "ROW NUMBER" + whole;
        QTest::newRow("rows 2.5") << QStringList{"5163", "AVERY", "2",  "4",  ".19",
                                                 "2.5",  "2",     ".5", ".16"}
                                  << int(IDC_LDEF_ROWS) << "ROW NUMBER" + whole;
        QTest::newRow("columns -1")
            << QStringList{"5163", "AVERY", "2", "4", ".19", "5", "-1", ".5", ".16"}
            << int(IDC_LDEF_COLUMNS) << "COLUMN NUMBER" + whole;
        QTest::newRow("height 38.1mm")
            << QStringList{"5163", "AVERY", "38.1mm", "4", ".19", "5", "2", ".5", ".16"}
            << int(IDC_LDEF_HEIGHT) << "LABEL HEIGHT" + size;
        QTest::newRow("width 0") << QStringList{"5163", "AVERY", "2",  "0",  ".19",
                                                "5",    "2",     ".5", ".16"}
                                 << int(IDC_LDEF_WIDTH) << "LABEL WIDTH" + size;
        QTest::newRow("width .") << QStringList{"5163", "AVERY", "2",  ".",  ".19",
                                                "5",    "2",     ".5", ".16"}
                                 << int(IDC_LDEF_WIDTH) << "LABEL WIDTH" + size;
        QTest::newRow("width 1.2.3")
            << QStringList{"5163", "AVERY", "2", "1.2.3", ".19", "5", "2", ".5", ".16"}
            << int(IDC_LDEF_WIDTH) << "LABEL WIDTH" + size;
        QTest::newRow("gap negative")
            << QStringList{"5163", "AVERY", "2", "4", "-.1", "5", "2", ".5", ".16"}
            << int(IDC_LDEF_GAP) << "MARGINS BETWEEN COLUMNS" + spacing;
        QTest::newRow("top 1/2") << QStringList{"5163", "AVERY", "2",   "4",  ".19",
                                                "5",    "2",     "1/2", ".16"}
                                 << int(IDC_LDEF_TOP) << "TOP MARGIN" + spacing;
        QTest::newRow("left in mm")
            << QStringList{"5163", "AVERY", "2", "4", ".19", "5", "2", ".5", "4mm"}
            << int(IDC_LDEF_LEFT) << "LEFT MARGIN" + spacing;
    }
    void fieldErrors() {
        QFETCH(QStringList, values);
        QFETCH(int, field);
        QFETCH(QString, message);
        p.prepare(fiveDefs);
        QByteArray before = p.file();
        label([&](HWND dlg) {
            typeDefinition(dlg, values);
            std::vector<std::string> typed = fieldTexts(dlg);
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(messageBoxes(), std::vector<std::string>{"Critical error in field...: " +
                                                              message.toStdString()});
            QCOMPARE(SeamLog().back().style, UINT(MB_OK));
            if (message.contains('\n')) {
                QCOMPARE(fieldTexts(dlg), typed);
                QCOMPARE(GetDlgCtrlID(GetFocus()), field);
            } else {
                QCOMPARE(fieldTexts(dlg), std::vector<std::string>(9));
            }
            QCOMPARE(helpContext, DWORD(2117));
            QCOMPARE(listLines(dlg).size(), 5);
            // The mended field is stored as a new definition.
            if (message.contains('\n')) {
                typeDefinition(dlg, {"5163", "AVERY", "2", "4", ".19", "5", "2", ".5", ".16"});
                clickOn(dlg, IDC_LDEF_ADD);
                QCOMPARE(messageBoxes().size(), size_t(1));
                QCOMPARE(p.key("LabelDef5"), std::string("AVERY,5163,2,5,2,4,1,.19,.5,.16"));
                QCOMPARE(p.file(), before + "LabelDef5=AVERY,5163,2,5,2,4,1,.19,.5,.16\n");
            }
            clickOn(dlg, IDCANCEL);
        });
        if (!message.contains('\n')) QCOMPARE(p.file(), before);
    }

    // A sheet that fits neither Legal nor A4 paper, or holds more labels than a sheet can, is
    // refused with its size; nothing is stored and the fields keep what was typed. A sheet that
    // fits one of the two papers is stored.
    void sheetsThatFitNoPaper_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message"); // empty: stored
        const QString papers = " inches (columns with their gaps and the left margin, rows with "
                               "the top margin): it fits neither Legal (8.5 x 14 inches) nor A4 "
                               "(8.27 x 11.69 inches) paper.\n\nNothing was stored.";
        QTest::newRow("3 columns of 4 in")
            << QStringList{"W", "WIDE", "2", "4", ".125", "5", "3", ".5", ".2"}
            << "The sheet is 12.45 x 10.5" + papers;
        QTest::newRow("taller than Legal")
            << QStringList{"T", "TALL", "2", "4", "0", "7", "2", ".1", ".2"}
            << "The sheet is 8.2 x 14.1" + papers;
        QTest::newRow("Legal's width, taller than A4")
            << QStringList{"L", "LEGAL", "2", "4", ".1", "6", "2", ".5", ".4"} << QString();
        QTest::newRow("A4 exactly")
            << QStringList{"A", "A4", "11.69", "8.26", "0", "1", "1", "0", "0"} << QString();
        QTest::newRow("wider than A4 and Legal by the gap")
            << QStringList{"G", "GAP", "1", "2", ".2", "5", "4", "0", ".1"}
            << "The sheet is 8.7 x 5" + papers;
        QTest::newRow("more labels than a sheet holds")
            << QStringList{"M", "MANY", ".5", ".5", "0", "16", "10", "0", "0"}
            << "The sheet has 160 labels (10 columns of 16); a sheet holds at most 150.\n\n"
               "Nothing was stored.";
    }
    void sheetsThatFitNoPaper() {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        p.prepare(fiveDefs);
        QByteArray before = p.file();
        label([&](HWND dlg) {
            typeDefinition(dlg, values);
            std::vector<std::string> typed = fieldTexts(dlg);
            std::string value = valueOfFields(dlg);
            clickOn(dlg, IDC_LDEF_ADD);
            if (message.isEmpty()) {
                QCOMPARE(messageBoxes(), std::vector<std::string>{});
                QCOMPARE(p.file(), before + "LabelDef5=" + QByteArray::fromStdString(value) + "\n");
            } else {
                QCOMPARE(messageBoxes(),
                         std::vector<std::string>{"ERROR: " + message.toStdString()});
                QCOMPARE(fieldTexts(dlg), typed);
                QCOMPARE(p.file(), before);
            }
            clickOn(dlg, IDOK);
        });
    }

    // After Clear, an Add that fails keeps the -1: the corrected Add makes a new definition and
    // leaves the one last chosen alone.
    void failedAddAfterClearStillMakesANewDefinition() {
        p.prepare(fiveDefs);
        label([&](HWND dlg) {
            clickLine(dlg, indexOfLine(dlg, "BETA:8"));
            QCOMPARE(currentLayout.chosenDefNumber, int16_t(3));
            clickOn(dlg, IDC_LDEF_CLEAR);
            typeDefinition(dlg, {"77", "NEW", "", "1", "0", "2", "2", "0", "0"});
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(messageBoxes().size(), size_t(1));
            QCOMPARE(currentDefNumber, int16_t(-1));
            QCOMPARE(labelDefCount, int16_t(5));
            typeDefinition(dlg, {"77", "NEW", "1", "1", "0", "2", "2", "0", "0"});
            clickOn(dlg, IDC_LDEF_ADD);
            clickOn(dlg, IDOK);
        });
        QCOMPARE(p.key("LabelDef3"), std::string("BETA,8,2,2,2,2,1,.1,.2,.3"));
        QCOMPARE(p.key("LabelDef5"), std::string("NEW,77,2,2,1,1,1,0,0,0"));
    }

    // A selection applies the definition and shows it; with "Use as default" it writes the Init
    // keys at once, which Cancel does not take back, while the layout in memory comes back.
    void selectionDefaultAndCancel() {
        p.prepare(fiveDefs);
        label([&](HWND dlg) {
            clickOn(dlg, IDC_LDEF_AS_DEFAULT);
            QVERIFY(IsDlgButtonChecked(dlg, IDC_LDEF_AS_DEFAULT));
            clickLine(dlg, indexOfLine(dlg, "ACME:100"));
            const std::pair<int, const char*> shown[] = {
                {IDC_LDEF_BRAND, "ACME"}, {IDC_LDEF_PRODUCT, "100"}, {IDC_LDEF_ROWS, "10"},
                {IDC_LDEF_COLUMNS, "3"},  {IDC_LDEF_HEIGHT, "1"},    {IDC_LDEF_WIDTH, "2.63"},
                {IDC_LDEF_GAP, ".12"},    {IDC_LDEF_TOP, ".5"},      {IDC_LDEF_LEFT, ".19"}};
            for (auto [id, text] : shown)
                QCOMPARE(textOf(dlg, id), std::string(text));
            QCOMPARE(currentDefNumber, int16_t(1));
            QCOMPARE(helpContext, DWORD(1103)); // a selection leaves it
            QCOMPARE(p.key("InitBrand") + " " + p.key("InitProductCode") + " " + p.key("InitCols") +
                         " " + p.key("InitRows") + " " + p.key("InitType") + " " +
                         p.key("InitWidth") + " " + p.key("InitHeight") + " " + p.key("FE"),
                     std::string("ACME 100 3 10 0 2.63 1 nnnnnnnnnn;"));
            clickOn(dlg, IDCANCEL);
        });
        // Cancel: brand, product, rows and columns from before the selection; size and margins
        // of the definition applied stay.
        QCOMPARE(QString("%1 %2 %3 %4 %5 %6 %7")
                     .arg(currentLayout.brand.c_str(), currentLayout.productCode.c_str())
                     .arg(currentLayout.columns)
                     .arg(currentLayout.rows)
                     .arg(currentLayout.cellCount)
                     .arg(currentLayout.width.c_str(), currentLayout.leftMargin.c_str()),
                 QString("AVERY 5163 2 5 10 2.63 .19"));
        QCOMPARE(p.key("InitBrand"), std::string("ACME"));

        // OK keeps the selection; without "Use as default" nothing is written.
        QByteArray before = p.file();
        label([&](HWND dlg) {
            clickLine(dlg, indexOfLine(dlg, "GAMMA:9"));
            clickOn(dlg, IDOK);
        });
        QCOMPARE(QString("%1 %2 %3")
                     .arg(currentLayout.brand.c_str())
                     .arg(currentLayout.columns)
                     .arg(currentLayout.cellCount),
                 QString("GAMMA 3 9"));
        QCOMPARE(p.file(), before);
    }

    // Two stored definitions of one sheet with different margins: the one made the default,
    // ticked before or after its line is clicked, comes back with its own margins after a
    // restart (--show-settings). A tick counts at OK, not at Cancel.
    void defaultKeepsItsOwnMargins_data() {
        QTest::addColumn<int>("line"); // display number
        QTest::addColumn<bool>("tickFirst");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("margins"); // top left gap after a restart
        QTest::newRow("first, ticked before") << 1 << true << true << ".5 .19 .125";
        QTest::newRow("second, ticked before") << 2 << true << true << ".52 .21 .13";
        QTest::newRow("second, ticked after") << 2 << false << true << ".52 .21 .13";
        QTest::newRow("first, ticked after") << 1 << false << true << ".5 .19 .125";
        QTest::newRow("second, ticked after, Cancel") << 2 << false << false << ".5 .16 .19";
    }
    void defaultKeepsItsOwnMargins() {
        QFETCH(int, line);
        QFETCH(bool, tickFirst);
        QFETCH(bool, ok);
        QFETCH(QString, margins);
        p.prepare("LabelDef0=AVERY,5160,3,10,1,2.625,1,.125,.5,.19\n"
                  "LabelDef1=AVERY,5160,3,10,1,2.625,1,.13,.52,.21\n");
        QByteArray before = p.file();
        label([&](HWND dlg) {
            if (tickFirst) clickOn(dlg, IDC_LDEF_AS_DEFAULT);
            int index = -1;
            QStringList lines = listLines(dlg);
            for (int i = 0; i < lines.size(); ++i)
                if (lineDisplayNumber(lines[i].toUtf8().constData()) == line) index = i;
            clickLine(dlg, index);
            if (!tickFirst) {
                QCOMPARE(p.file(), before); // not yet
                clickOn(dlg, IDC_LDEF_AS_DEFAULT);
            }
            clickOn(dlg, ok ? IDOK : IDCANCEL);
        });
        if (ok || tickFirst) {
            // The eight keys, the three margins and the row gap, in one replacement, in their
            // order.
            QCOMPARE(p.file(), before +
                                   "InitProductCode=5160\nInitBrand=AVERY\nInitCols=3\n"
                                   "InitRows=10\nInitType=0\nFE=nnnnnnnnnn;\n"
                                   "InitWidth=2.625\nInitHeight=1\nInitTopMargin=" +
                                   margins.section(' ', 0, 0).toUtf8() +
                                   "\nInitLeftMargin=" + margins.section(' ', 1, 1).toUtf8() +
                                   "\nInitColumnGap=" + margins.section(' ', 2, 2).toUtf8() +
                                   "\nInitRowGap=0\n");
        } else {
            QCOMPARE(p.file(), before);
        }
        MardexRun r = runMardex(p.profile.files.dir(), {"--show-settings"});
        QCOMPARE(r.status, 0);
        auto value = [&](const QString& name) {
            for (const QString& l : r.out.split('\n'))
                if (l.startsWith(name + ": ")) return l.mid(name.size() + 2);
            return QString("<none>");
        };
        for (const char* layout : {"defaultLayout", "currentLayout"})
            QCOMPARE(value(QString(layout) + ".topMargin") + " " +
                         value(QString(layout) + ".leftMargin") + " " +
                         value(QString(layout) + ".columnGap"),
                     margins);
        QCOMPARE(value("defaultLayout.productCode"), QString(ok || tickFirst ? "5160" : "5163"));
    }

    // A profile stored before the margins went with the default: the first definition of the
    // same sheet gives them, else the built-in sheet's own.
    void defaultMarginsOfAnOlderProfile() {
        const struct {
            const char* lines;
            const char* margins;
        } rows[] = {
            {"LabelDef0=AVERY,5160,3,10,1,2.625,1,.125,.5,.19\n"
             "LabelDef1=AVERY,5160,3,10,1,2.625,1,.13,.52,.21\nInitProductCode=5160\n"
             "InitCols=3\nInitRows=10\n",
             ".5 .19 .125"},
            {"LabelDef0=AVERY,5160,3,10,1,2.625,1,.125,.5,.19\n", ".5 .16 .19"},
            {"InitTopMargin=.3\nLabelDef0=AVERY,5163,2,5,2,4,1,.1,.2,.3\n", ".3  "},
        };
        for (const auto& row : rows) {
            p.prepare(row.lines);
            QCOMPARE(QString("%1 %2 %3")
                         .arg(defaultLayout.topMargin.c_str(), defaultLayout.leftMargin.c_str(),
                              defaultLayout.columnGap.c_str()),
                     QString(row.margins));
            QCOMPARE(QString(currentLayout.topMargin), QString(defaultLayout.topMargin));
        }
    }

    // A comma in a field is refused with the reason and what was typed stays.
    void commaKeepsWhatWasTyped() {
        p.prepare();
        label([&](HWND dlg) {
            typeDefinition(dlg, {"5163", "SMITH, JONES", "2", "4", ".19", "5", "2", ".5", ".16"});
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(messageBoxes(),
                     std::vector<std::string>{"Critical error in field...: LABEL BRAND\n\n"
                                              "This field may not hold a comma."});
            QCOMPARE(textOf(dlg, IDC_LDEF_BRAND), std::string("SMITH, JONES"));
            QCOMPARE(textOf(dlg, IDC_LDEF_LEFT), std::string(".16"));
            QCOMPARE(GetDlgCtrlID(GetFocus()), IDC_LDEF_BRAND);
            // The user takes the comma out and Adds again.
            typeInto(dlg, IDC_LDEF_BRAND, "SMITH JONES");
            clickOn(dlg, IDC_LDEF_ADD);
            clickOn(dlg, IDOK);
        });
        QCOMPARE(p.key("LabelDef0"), std::string("SMITH JONES,5163,2,5,2,4,1,.19,.5,.16"));
    }

    // Delete: none selected, answered No, answered Yes; the deleted line comes back as BLANK
    // and selecting it falls back to the layout before the selection.
    void deleteAndBlankLines() {
        p.prepare(fiveDefs);
        QByteArray before = p.file();
        label([&](HWND dlg) {
            clickOn(dlg, IDC_LDEF_DELETE);
            QCOMPARE(messageBoxes(),
                     std::vector<std::string>{"Delete Error: No Label definition chosen"});
            clickLine(dlg, indexOfLine(dlg, "ZED:7"));
            answerMessageBox(IDNO);
            clickOn(dlg, IDC_LDEF_DELETE);
            QCOMPARE(messageBoxes().back(), std::string("Delete: Confirm delete?"));
            QCOMPARE(SeamLog().back().style, UINT(MB_YESNO));
            QCOMPARE(p.key("LabelDef2"), std::string("ZED,7,1,1,1,1,1,1,1,1"));
            answerMessageBox(IDYES);
            clickOn(dlg, IDC_LDEF_DELETE);
            QCOMPARE(p.key("LabelDef2"), std::string("BLANK,BLANK,0,0,0,0,0,0,0,0"));
            int blank = indexOfLine(dlg, "BLANK:BLANK");
            QVERIFY(blank >= 0);
            QVERIFY(listLines(dlg)[blank].endsWith("-    3:"));
            QCOMPARE(helpContext, DWORD(1103));
            // The layout before this selection is ZED's (the earlier one); BLANK falls back to it
            // and shows "0" in the size fields.
            clickLine(dlg, blank);
            QCOMPARE(textOf(dlg, IDC_LDEF_BRAND) + " " + textOf(dlg, IDC_LDEF_COLUMNS) + " " +
                         textOf(dlg, IDC_LDEF_HEIGHT),
                     std::string("ZED 1 0"));
            clickOn(dlg, IDOK);
        });
        QCOMPARE(p.file(), QByteArray(before).replace("ZED,7,1,1,1,1,1,1,1,1",
                                                      "BLANK,BLANK,0,0,0,0,0,0,0,0"));
    }

    // F1 in the dialog: the focused field names the topic; on OK or Cancel the last command or
    // dialog step does; Special... does nothing.
    void contextHelp() {
        p.prepare(fiveDefs);
        std::vector<DWORD> contexts;
        std::vector<std::string> titles;
        label([&](HWND dlg) {
            pressF1(dlg, IDC_LDEF_BRAND);
            contexts.push_back(HelpLastShown().context);
            titles.push_back(HelpLastShown().title);
            pressF1(dlg, IDOK);
            contexts.push_back(HelpLastShown().context);
            QByteArray before = p.file();
            clickOn(dlg, IDC_LDEF_SPECIAL);
            QCOMPARE(p.file(), before);
            QVERIFY(IsWindow(dlg) && !dlg->dialogEnded);
            typeDefinition(dlg, {"1", "B", "1", "1", "0", "1", "1", "0", "0"});
            clickOn(dlg, IDC_LDEF_ADD);
            pressF1(dlg, IDCANCEL);
            contexts.push_back(HelpLastShown().context);
            titles.push_back(HelpLastShown().title);
            clickOn(dlg, IDOK);
        });
        QCOMPARE(contexts, (std::vector<DWORD>{307, 1103, 2117}));
        QVERIFY(HelpLastShown().found);
        QCOMPARE(titles[0], std::string("Brand"));
    }
};

QTEST_MAIN(TestLabelDefDialog)
#include "test_labeldefdlg.moc"
