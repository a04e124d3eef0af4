// The Define Label Style dialog driven as a user drives it, through the main window's Label
// command: typing, Add, Clear, Delete, selection with and without "Use as default", OK and
// Cancel, the field errors, context help, and the profile read back after each step.
#include "support/dialog_fixture.h"

#include "labeldefs/labeldefs.h"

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

// A real click on list line index.
void clickLine(HWND dlg, int index) {
    HWND list = GetDlgItem(dlg, IDC_LDEF_LIST);
    auto* area = qobject_cast<QAbstractScrollArea*>(list->frame.data());
    QVERIFY(area);
    for (int y = 0; y < area->viewport()->height(); ++y)
        if (listboxIndexAt(list, y) == index) {
            QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, y + 2));
            pump(dlg);
            return;
        }
    QFAIL("line not shown");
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
            QCOMPARE(currentDefNumber, int16_t(3)); // kept from before the opening
            QVERIFY(!IsDlgButtonChecked(dlg, IDC_LDEF_AS_DEFAULT));
            QVERIFY(!(GetDlgItem(dlg, IDC_LDEF_LIST)->style & WS_TABSTOP));
            // Listed in alphabetical order, each with its display number.
            QStringList lines = listLines(dlg);
            QCOMPARE(lines.size(), 5);
            QVERIFY(lines[0].startsWith("ACME:100") && lines[0].endsWith("-    2:"));
            QVERIFY(lines[4].startsWith("ZED:7") && lines[4].endsWith("-    3:"));
            // Typing limits: the counts take 4, the sizes 5, brand and product 49; fields
            // marked upper case give capitals.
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
            };
            for (const Case& c : cases) {
                typeInto(dlg, c.id, c.typed);
                QCOMPARE(QString::fromStdString(textOf(dlg, c.id)), c.kept);
            }
            QVERIFY2(textsThatDoNotFit(dlg).isEmpty(),
                     qPrintable(textsThatDoNotFit(dlg).join(", ")));
            saveScreenshot(dlg, "label_def.png");
            clickOn(dlg, IDOK);
        });
        QCOMPARE(p.file(), QByteArray("[Mardex]\n") + fiveDefs); // opening and typing store nothing
    }

    // Add on an empty profile makes LabelDef0; the next Add without Clear replaces it; Clear
    // then Add on a profile with five definitions makes LabelDef5.
    void addReplacesOrMakesNew() {
        p.prepare();
        label([&](HWND dlg) {
            typeDefinition(dlg, {"5163", "avery", "2", "4", ".19", "5", "2", ".5", ".16"});
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(p.key("LabelDef0"), std::string("AVERY,5163,2,5,2,4,1,.19,.5,.16"));
            QCOMPARE(listLines(dlg),
                     QStringList({"AVERY:5163\t-\t2\t5           \t\t\t\t\t-    1:"}));
            QCOMPARE(helpContext, DWORD(2117));
            for (int id : addOrder)
                QCOMPARE(textOf(dlg, id), std::string()); // emptied
            QCOMPARE(GetDlgCtrlID(GetFocus()), IDC_LDEF_BRAND);
            typeDefinition(dlg, {"5160", "AVERY", "1", "2.63", ".12", "10", "3", ".5", ".19"});
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(p.key("LabelDef0"), std::string("AVERY,5160,3,10,1,2.63,1,.12,.5,.19"));
            QCOMPARE(p.key("LabelDef1"), std::string("<none>"));
            clickOn(dlg, IDOK);
        });

        p.prepare(fiveDefs);
        label([&](HWND dlg) {
            clickOn(dlg, IDC_LDEF_CLEAR);
            QCOMPARE(helpContext, DWORD(1102));
            QCOMPARE(currentDefNumber, int16_t(-1));
            typeDefinition(dlg, {"77", "NEW", "1", "1", "0", "2", "2", "0", "0"});
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(p.key("LabelDef5"), std::string("NEW,77,2,2,1,1,1,0,0,0"));
            QVERIFY(indexOfLine(dlg, "NEW:77") >= 0);
            QVERIFY(listLines(dlg)[indexOfLine(dlg, "NEW:77")].endsWith("-    6:"));
            QCOMPARE(labelDefCount, int16_t(6));
            clickOn(dlg, IDOK);
        });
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
                QCOMPARE(messageBoxes().back(),
                         std::string("Critical error in field...: MARGINS BETWEEN ROWS"));
                QCOMPARE(p.key("LabelDef7"), std::string("<none>"));
            }
            clickOn(dlg, IDCANCEL);
        });
        QVERIFY(p.file().startsWith(before)); // the ten-field lines stay as they were
    }

    // The field error names the first field, in the Add order, that is empty or holds a comma;
    // nothing is stored and the fields are emptied.
    void fieldErrors_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("message");
        QTest::newRow("height empty")
            << QStringList{"5163", "AVERY", "", "4", ".19", "5", "2", ".5", ".16"}
            << "LABEL HEIGHT";
        QTest::newRow("everything empty") << QStringList{} << "LABEL PRODUCT CODE";
        QTest::newRow("product empty, height empty")
            << QStringList{"", "AVERY", "", "4", ".19", "5", "2", ".5", ".16"}
            << "LABEL PRODUCT CODE";
        QTest::newRow("left margin empty")
            << QStringList{"5163", "AVERY", "2", "4", ".19", "5", "2", ".5", ""} << "LEFT MARGIN";
        QTest::newRow("comma in the brand")
            << QStringList{"5163", "SMITH, JONES", "2", "4", ".19", "5", "2", ".5", ".16"}
            << "LABEL BRAND";
        QTest::newRow("comma in the gap")
            << QStringList{"5163", "AVERY", "2", "4", ".1,9", "5", "2", ".5", ".16"}
            << "MARGINS BETWEEN COLUMNS";
    }
    void fieldErrors() {
        QFETCH(QStringList, values);
        QFETCH(QString, message);
        p.prepare(fiveDefs);
        QByteArray before = p.file();
        label([&](HWND dlg) {
            typeDefinition(dlg, values);
            clickOn(dlg, IDC_LDEF_ADD);
            QCOMPARE(messageBoxes(), std::vector<std::string>{"Critical error in field...: " +
                                                              message.toStdString()});
            QCOMPARE(SeamLog().back().style, UINT(MB_OK));
            for (int id : addOrder)
                QCOMPARE(textOf(dlg, id), std::string());
            QCOMPARE(helpContext, DWORD(2117));
            QCOMPARE(listLines(dlg).size(), 5);
            clickOn(dlg, IDOK);
        });
        QCOMPARE(p.file(), before);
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
