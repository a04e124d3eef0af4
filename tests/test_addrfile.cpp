// Choosing an address file with the File Open dialog, and loading real files into the
// selection window's list: line ends, blank runs, tabs, long lines, a last line without an end,
// empty and unreadable files, a program refused, long paths.
#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "platform/commdlg_file.h"
#include "platform/testseam.h"
#include "common/state.h"
#include "support/addrwindow.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <string>
#include <vector>

namespace {

QStringList q(const std::vector<std::string>& v) {
    QStringList l;
    for (const std::string& s : v)
        l << QString::fromUtf8(s.c_str());
    return l;
}

} // namespace

class TestAddrFile : public QObject {
    Q_OBJECT
    ProfileFolder profile;
    HWND window = nullptr;

  private slots:
    void init() {
        prepareAddrTest(profile);
        SeamReset();
        SeamEnable(true);
    }
    void cleanup() {
        if (IsWindow(window)) DestroyWindow(window);
        window = nullptr;
        SeamEnable(false);
        SeamReset();
    }

    void filesIntoTheList_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("entries");
        // Blank runs, a tab, a line of blanks, UTF-8 names, lines of 99 and 150 bytes, a last
        // line without an end; the list sorts the entries without regard to case.
        QTest::newRow("crlf") << FIXTURES_DIR "/addresses_crlf.lbl"
                              << QStringList{
                                     "Ann Archer ** 1 Oak Lane ** Flat 2 ** Leeds",
                                     "Bob Baker **     ** 2 Elm Road",
                                     "Last One ** No end",
                                     QString(99, 'M') + " ** More",
                                     "Q" + QString(98, 'q') + " ** " + QString(51, 'q'),
                                     QString::fromUtf8("René Müller ** Hauptstraße 5 ** München"),
                                     "Zoe Ziegler ** 7 Harbour Road ** Dunedin"};
        // Line feeds alone: one blank line ends a record, as two do.
        QTest::newRow("lf") << FIXTURES_DIR "/addresses_lf.txt"
                            << QStringList{"Jane Doe ** 12 Main St ** Springfield",
                                           "John Roe ** 3 High St", "Mary Major ** 9 Low Rd"};
        QTest::newRow("empty") << FIXTURES_DIR "/empty.lbl" << QStringList{};
    }
    void filesIntoTheList() {
        QFETCH(QString, file);
        QFETCH(QStringList, entries);
        window = openSelectionOn(file);
        QCOMPARE(q(listEntries(window)), entries);
        QString count =
            QString("- Count=%1 label%2").arg(entries.size()).arg(entries.size() > 1 ? "s" : "");
        QCOMPARE(QString::fromStdString(windowText(mainWindow)), "Mardex - File:" + file + count);
    }

    // Files that give no labels, each with what it says; no PDF is written by any of them.
    void emptyAndMissingFilesSaySo_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty address file")
            << FIXTURES_DIR "/empty.lbl" << FIXTURES_DIR "/empty.lbl holds no addresses." << true;
        QTest::newRow("CSV with a header only") << "header.csv"
                                                << "header.csv holds no addresses." << true;
        QTest::newRow("missing file") << FIXTURES_DIR "/no-such-file.lbl"
                                      << "Cannot open the address file " FIXTURES_DIR
                                         "/no-such-file.lbl: No such file or directory"
                                      << false;
        QTest::newRow("a folder") << FIXTURES_DIR
                                  << "Cannot open the address file " FIXTURES_DIR ": it is a folder"
                                  << false;
    }
    void emptyAndMissingFilesSaySo() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(bool, opens);
        if (!file.startsWith('/')) {
            file = profile.path(file.toUtf8().constData());
            message = profile.path("") + "/" + message;
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Name,Street,City,State,Zip\r\n");
        }
        window = openSelectionOn(file);
        QCOMPARE(IsWindow(window) != FALSE, opens);
        const SeamShown* box = nullptr;
        for (const SeamShown& s : SeamLog())
            if (s.kind == SeamKind::MessageBox) box = &s;
        QVERIFY(box);
        QCOMPARE(QString::fromStdString(box->text), QDir::cleanPath(message).replace("//", "/"));
        if (opens) {
            // Print All... on it says so at once and shows no Print dialog.
            SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
            QCOMPARE(QString::fromStdString(SeamLog().back().text), QString("No addresses chosen"));
            QCOMPARE(QString::fromStdString(SeamLog().back().caption), QString("Print Error"));
            for (const SeamShown& s : SeamLog())
                QVERIFY(s.kind != SeamKind::PrintDialog && s.kind != SeamKind::SaveFileDialog);
        } else {
            QCOMPARE(static_cast<int>(addressFileOpen), 0);
        }
        QVERIFY(QDir(profile.path("")).entryList({"*.pdf"}, QDir::Files).isEmpty());
    }

    void programFileIsRefused() {
        // The program itself: named in a message, no window, nothing loaded, no file open.
        SetWindowText(mainWindow, "Mardex");
        window = openSelectionOn(MARDEX_BINARY);
        QVERIFY(!window);
        QCOMPARE(static_cast<int>(addressFileOpen), 0);
        QCOMPARE(QString::fromStdString(windowText(mainWindow)), QString("Mardex"));
        QVERIFY(!SeamLog().empty());
        const SeamShown& shown = SeamLog().back();
        QCOMPARE(shown.kind, SeamKind::MessageBox);
        QCOMPARE(QString::fromStdString(shown.caption), QString("ERROR"));
        QCOMPARE(QString::fromStdString(shown.text),
                 QString(MARDEX_BINARY " is not a text address file"));
    }

    void chooseTakesThePathAndTheFilterList() {
        SeamAnswer a;
        a.kind = SeamKind::OpenFileDialog;
        a.path = FIXTURES_DIR "/addresses_lf.txt";
        SeamQueue(a);
        addressFileOpen = 0;
        QVERIFY(chooseAddressFile(nullptr));
        QCOMPARE(QString(addressFilePath.c_str()), QString(FIXTURES_DIR "/addresses_lf.txt"));
        QCOMPARE(static_cast<int>(addressFileOpen), 1);
        const SeamShown& shown = SeamLog().back();
        QCOMPARE(shown.kind, SeamKind::OpenFileDialog);
        QCOMPARE(shown.style, static_cast<UINT>(0x1820));
        // Every address file first, then each kind (string 94's, CSV lists, vCard contacts),
        // and every file last; the first is the one chosen.
        QStringList pairs = QString::fromStdString(shown.text).split(";;", Qt::SkipEmptyParts);
        QCOMPARE(pairs.size(), 6);
        QCOMPARE(pairs[0], QString("Address files (*.lbl *.csv *.vcf) (*.lbl *.LBL *.csv *.CSV "
                                   "*.vcf *.VCF)"));
        QVERIFY2(pairs[1].startsWith("Label Files(*.LBL) (*.lbl"), qPrintable(pairs[1]));
        QVERIFY2(pairs[2].startsWith("Text Files(*.TXT) (*.txt"), qPrintable(pairs[2]));
        QVERIFY2(pairs[3].startsWith("Address lists (*.csv) (*.csv"), qPrintable(pairs[3]));
        QVERIFY2(pairs[4].startsWith("Contacts (*.vcf) (*.vcf"), qPrintable(pairs[4]));
        QCOMPARE(pairs[5], QString("ALL Files(*.*) (*)")); // every file, names without a dot too

        // Cancel: no file, the path left empty.
        a.result = 0;
        SeamQueue(a);
        QVERIFY(!chooseAddressFile(nullptr));
        QCOMPARE(static_cast<int>(addressFileOpen), 0);
        QVERIFY(addressFilePath.empty());
        // A name that is no file is not accepted.
        a.result = 1;
        a.path = FIXTURES_DIR "/no-such-file.lbl";
        SeamQueue(a);
        QVERIFY(!chooseAddressFile(nullptr));
        QCOMPARE(static_cast<int>(addressFileOpen), 0);
    }

    void hookAnswers() {
        QCOMPARE(FILEOPENHOOKPROC(nullptr, WM_INITDIALOG, 0, 0), UINT(1));
        QCOMPARE(FILEOPENHOOKPROC(nullptr, fileOkMessage, 0, 0), UINT(0));
        QVERIFY(fileOkMessage != 0);
        QCOMPARE(fileOkMessage, RegisterWindowMessage(FILEOKSTRING));
    }

    void longPathsAreTakenWhole() {
        // A path of more than 255 characters names the file it names, and it loads.
        QString deep = profile.path("");
        while (deep.size() < 300)
            deep += "/" + QString(40, 'd');
        QVERIFY(QDir().mkpath(deep));
        QString path = deep + "/addresses.lbl";
        QVERIFY(QFile::copy(FIXTURES_DIR "/addresses_lf.txt", path));
        SeamAnswer a;
        a.kind = SeamKind::OpenFileDialog;
        a.path = path.toStdString();
        SeamQueue(a);
        QVERIFY(chooseAddressFile(nullptr));
        QCOMPARE(QString(addressFilePath.c_str()), path);
        window = openSelectionOn(QString(addressFilePath.c_str()));
        QCOMPARE(listEntries(window).size(), size_t(3));
    }
};

QTEST_MAIN(TestAddrFile)
#include "test_addrfile.moc"
