// The common sheets and printer calibration dialogs on screen: typing filters the catalogue,
// choosing a sheet fills the Label dialog's nine fields, and the calibration dialog computes a
// correction from measured crosses and stores it for the printer in use.
#include "support/sheet_fixture.h"

#include "labeldefs/catalog.h"
#include "labeldefs/catalogdlg.h"
#include "labeldefs/labeldefs.h"
#include "prefs/calibrate.h"
#include "print/calibration.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace sheettest;

namespace {

QString screenshotPath(const char* name) {
    QDir().mkpath("screenshots");
    return QDir("screenshots").absoluteFilePath(name);
}

std::string text(HWND dialog, int id) {
    char t[128];
    GetDlgItemText(dialog, id, t, sizeof t);
    return t;
}

// A stand-in for the Label dialog: its nine edit fields 303 to 311.
HWND makeLabelFields() {
    HWND host = createRecorderWindow("Label");
    for (int id = 303; id <= 312; ++id)
        CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10 + 20 * (id - 303), 100,
                     18, host, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), appInstance,
                     nullptr);
    SetDlgItemText(host, 307, "OLD");
    return host;
}

void typeInto(HWND edit, const QString& keys) {
    QWidget* w = edit->client ? edit->client.data() : edit->frame.data();
    QTest::keyClicks(w, keys);
    runQueuedMessages();
}

int listCount(HWND dialog) {
    return static_cast<int>(SendDlgItemMessage(dialog, IDC_CATALOG_LIST, LB_GETCOUNT, 0, 0));
}

std::vector<std::string> messageBoxTexts() {
    std::vector<std::string> out;
    for (const SeamShown& s : SeamLog())
        if (s.kind == SeamKind::MessageBox) out.push_back(s.text);
    return out;
}

} // namespace

class TestSheetDialogs : public QObject {
    Q_OBJECT
    Profile profile;
    QTemporaryDir data;

  private slots:
    // The template database is the fixture's (one sheet file, one broken file), never the one
    // installed on the machine.
    void initTestCase() {
        const QString folder = data.filePath("libglabels-3.0/templates");
        QVERIFY(QDir().mkpath(folder));
        for (const char* f : {"sheets.xml", "broken.xml"})
            QVERIFY(QFile::copy(FIXTURES_DIR "/templates/" + QString(f), folder + "/" + f));
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", "/nonexistent");
    }
    void init() { profile.prepare(); }
    void cleanup() {
        SeamEnable(false);
        SeamReset();
    }

    void typingFiltersAndOkFillsTheLabelFields() {
        HWND host = makeLabelFields();
        int all = static_cast<int>(offeredSheets().size());
        QVERIFY(findCatalogSheet("TM-100")); // the database's sheets are offered too
        SeamAnswer a;
        a.kind = SeamKind::Dialog;
        a.onDialog = [&](HWND dlg) {
            ShowWindow(dlg, SW_SHOWNORMAL);
            QCOMPARE(listCount(dlg), all);
            QCOMPARE(text(dlg, IDC_CATALOG_COUNT),
                     std::to_string(all) + " of " + std::to_string(all) + " sheets");
            // The box's own words: brand, the code without its letter, labels and size.
            typeInto(GetDlgItem(dlg, IDC_CATALOG_FILTER), "AVERY 7160 21 63.5x38.1mm");
            QCOMPARE(listCount(dlg), 2); // L7160 and 7160, the same sheet under two codes
            QCOMPARE(text(dlg, IDC_CATALOG_COUNT), "2 of " + std::to_string(all) + " sheets");
            // The database's sheets say where they come from.
            SetDlgItemText(dlg, IDC_CATALOG_FILTER, "");
            typeInto(GetDlgItem(dlg, IDC_CATALOG_FILTER), "testmaker");
            QCOMPARE(listCount(dlg), 5);
            QVERIFY(dlg->frame->grab().save(screenshotPath("sheet_catalog_database.png")));
            SetDlgItemText(dlg, IDC_CATALOG_FILTER, "");
            typeInto(GetDlgItem(dlg, IDC_CATALOG_FILTER), "a4 j8160");
            QCOMPARE(listCount(dlg), 1);
            QVERIFY(dlg->frame->grab().save(screenshotPath("sheet_catalog.png")));
            QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
        };
        SeamQueue(a);
        QCOMPARE(chooseCatalogSheet(host), 1);
        // The broken template file was named once, at the first opening.
        QCOMPARE(int(messageBoxTexts().size()), 1);
        QVERIFY2(QString::fromStdString(messageBoxTexts()[0]).contains("/broken.xml: line "),
                 messageBoxTexts()[0].c_str());
        // J8160: 3 x 7 labels of 63.5 x 38.1 mm, rows touching.
        std::vector<std::string> fields;
        for (int id = 303; id <= 312; ++id)
            fields.push_back(text(host, id));
        // The margins with as many places as a field holds: 2.54 mm is .1, 15.15 mm .5965.
        QCOMPARE(fields, (std::vector<std::string>{"7", "3", "1.5", "2.5", "AVERY", "J8160",
                                                   ".5965", ".2839", ".10", "0"}));
        DestroyWindow(host);
    }

    void cancelAndEmptyChoiceChangeNothing() {
        HWND host = makeLabelFields();
        SeamAnswer a;
        a.kind = SeamKind::Dialog;
        a.onDialog = [&](HWND dlg) {
            ShowWindow(dlg, SW_SHOWNORMAL);
            typeInto(GetDlgItem(dlg, IDC_CATALOG_FILTER), "no such sheet");
            QCOMPARE(listCount(dlg), 0);
            SeamAnswer box; // the message says what to do; the dialog stays open
            box.kind = SeamKind::MessageBox;
            box.result = IDOK;
            SeamQueue(box);
            QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
            runQueuedMessages();
            QVERIFY(IsWindow(dlg) && !dlg->dialogEnded);
            QTest::mouseClick(GetDlgItem(dlg, IDCANCEL)->frame.data(), Qt::LeftButton);
        };
        SeamQueue(a);
        QCOMPARE(chooseCatalogSheet(host), 0);
        QCOMPARE(messageBoxTexts(),
                 (std::vector<std::string>{"Choose a sheet in the list, or Cancel."}));
        QCOMPARE(text(host, 307), std::string("OLD"));
        QCOMPARE(text(host, 308), std::string(""));
        DestroyWindow(host);
    }

    // Special... in the real Label dialog: the chosen sheet fills its fields, and Add stores it
    // as a label definition with exactly those figures.
    void specialFillsTheLabelDialogAndAddStoresIt() {
        HWND owner = createRecorderWindow("Mardex");
        SeamAnswer label;
        label.kind = SeamKind::Dialog;
        label.onDialog = [&](HWND dlg) {
            ShowWindow(dlg, SW_SHOWNORMAL);
            QTest::mouseClick(GetDlgItem(dlg, IDC_LDEF_SPECIAL)->frame.data(), Qt::LeftButton);
            runQueuedMessages();
            QCOMPARE(text(dlg, IDC_LDEF_PRODUCT), std::string("5160"));
            QCOMPARE(text(dlg, IDC_LDEF_COLUMNS), std::string("3"));
            QTest::mouseClick(GetDlgItem(dlg, IDC_LDEF_ADD)->frame.data(), Qt::LeftButton);
            runQueuedMessages();
            QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
        };
        SeamQueue(label);
        SeamAnswer catalog;
        catalog.kind = SeamKind::Dialog;
        catalog.onDialog = [&](HWND dlg) {
            ShowWindow(dlg, SW_SHOWNORMAL);
            typeInto(GetDlgItem(dlg, IDC_CATALOG_FILTER), "5160");
            QVERIFY(listCount(dlg) > 1); // 5160, then 15160, 25160: the first is chosen
            QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
        };
        SeamQueue(catalog);
        DialogBox(appInstance, DLG_LABEL_DEF, owner, reinterpret_cast<DLGPROC_T>(LABELDEFMSGPROC));
        QVERIFY2(
            profile.files.contents().contains("LabelDef0=AVERY,5160,3,10,1,2.625,1,.125,.50,.1875"),
            profile.files.contents().constData());
        DestroyWindow(owner);
    }

    // On the PDF printer (no hardware margins, Letter): crosses measured 0.04 in right and
    // 0.03 in low of their places on a printer that also stretches 0.2 % across.
    void calibrationFromMeasuredCrosses() {
        HWND owner = createRecorderWindow("Preferences");
        SeamAnswer a;
        a.kind = SeamKind::Dialog;
        a.onDialog = [&](HWND dlg) {
            ShowWindow(dlg, SW_SHOWNORMAL);
            QCOMPARE(text(dlg, IDC_CAL_PRINTER), std::string("Printer: PDF"));
            QCOMPARE(
                text(dlg, IDC_CAL_EXPECTED),
                std::string("On exact paper A lands at 1.000, 1.000 in, B at 7.500, 10.000 in."));
            QCOMPARE(text(dlg, IDC_CAL_RIGHT), std::string("0"));
            QCOMPARE(text(dlg, IDC_CAL_SCALEX), std::string("1"));
            SetDlgItemText(dlg, IDC_CAL_AX, "1.042");
            SetDlgItemText(dlg, IDC_CAL_AY, "1.03");
            SetDlgItemText(dlg, IDC_CAL_BX, "7.555");
            SetDlgItemText(dlg, IDC_CAL_BY, "254.762 mm"); // 10.03 in
            QTest::mouseClick(GetDlgItem(dlg, IDC_CAL_COMPUTE)->frame.data(), Qt::LeftButton);
            runQueuedMessages();
            QVERIFY(dlg->frame->grab().save(screenshotPath("calibrate.png")));
            QCOMPARE(text(dlg, IDC_CAL_DOWN), std::string("-.03"));
            QCOMPARE(text(dlg, IDC_CAL_SCALEY), std::string("1"));
            QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
        };
        SeamQueue(a);
        QCOMPARE(openCalibrationDialog(owner), 1);
        Calibration c = readCalibration("PDF");
        // A printer at e + k q: k = (7.555 - 1.042) / 6.5, e = 1.042 - k; the correction undoes it.
        double k = (7.555 - 1.042) / 6.5, e = 1.042 - k;
        QVERIFY(std::fabs(c.sx - 1 / k) < 1e-6);
        QVERIFY(std::fabs(c.dx + e / k) < 1e-6);
        QVERIFY(std::fabs(c.dy + 0.03) < 1e-6);
        QCOMPARE(c.sy, 1.0);
        DestroyWindow(owner);
    }

    void calibrationRefusalsKeepTheDialogOpen() {
        writeCalibration("PDF", Calibration{.02, .01, 1, 1});
        HWND owner = createRecorderWindow("Preferences");
        SeamAnswer a;
        a.kind = SeamKind::Dialog;
        a.onDialog = [&](HWND dlg) {
            ShowWindow(dlg, SW_SHOWNORMAL);
            QCOMPARE(text(dlg, IDC_CAL_RIGHT), std::string(".02"));
            QCOMPARE(text(dlg, IDC_CAL_DOWN), std::string(".01"));
            SeamAnswer box;
            box.kind = SeamKind::MessageBox;
            box.result = IDOK;
            SeamQueue(box);
            SetDlgItemText(dlg, IDC_CAL_AX, "one inch");
            QTest::mouseClick(GetDlgItem(dlg, IDC_CAL_COMPUTE)->frame.data(), Qt::LeftButton);
            runQueuedMessages();
            SeamQueue(box);
            SetDlgItemText(dlg, IDC_CAL_SCALEX, "4");
            QTest::mouseClick(GetDlgItem(dlg, IDOK)->frame.data(), Qt::LeftButton);
            runQueuedMessages();
            QVERIFY(IsWindow(dlg) && !dlg->dialogEnded);
            QTest::mouseClick(GetDlgItem(dlg, IDCANCEL)->frame.data(), Qt::LeftButton);
        };
        SeamQueue(a);
        QCOMPARE(openCalibrationDialog(owner), 0);
        std::vector<std::string> boxes = messageBoxTexts();
        QCOMPARE(int(boxes.size()), 2);
        QVERIFY(QString::fromStdString(boxes[0]).startsWith("Type each distance in inches"));
        QVERIFY(QString::fromStdString(boxes[1]).startsWith("Moves are at most 2 inches"));
        QCOMPARE(formatCalibration(readCalibration("PDF")), std::string(".02,.01,1,1"));
        DestroyWindow(owner);
    }

    void measuredDistances_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("inches"); // -1: refused
        QTest::newRow("inches") << "1.22" << 1.22;
        QTest::newRow("in") << " 1.5 in" << 1.5;
        QTest::newRow("mm") << "25.4mm" << 1.0;
        QTest::newRow("MM with blank") << "50.8 MM" << 2.0;
        QTest::newRow("cm") << "3 cm" << -1.0;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
    }
    void measuredDistances() {
        QFETCH(QString, text);
        QFETCH(double, inches);
        double got = -1;
        bool ok = parseMeasuredDistance(text.toUtf8().constData(), got);
        QCOMPARE(ok, inches >= 0);
        if (ok) QVERIFY(std::fabs(got - inches) < 1e-9);
    }
};

QTEST_MAIN(TestSheetDialogs)
#include "test_sheetdialogs.moc"
