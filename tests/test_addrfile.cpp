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
        QTest::newRow("missing") << FIXTURES_DIR "/no-such-file.lbl" << QStringList{};
        QTest::newRow("a folder") << FIXTURES_DIR << QStringList{};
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
        // The three pairs of string 94, in its order, then CSV lists and vCard contacts.
        QStringList pairs = QString::fromStdString(shown.text).split(";;", Qt::SkipEmptyParts);
        QCOMPARE(pairs.size(), 5);
        QVERIFY2(pairs[0].startsWith("Label Files(*.LBL) (*.lbl"), qPrintable(pairs[0]));
        QVERIFY2(pairs[1].startsWith("Text Files(*.TXT) (*.txt"), qPrintable(pairs[1]));
        QCOMPARE(pairs[2], QString("ALL Files(*.*) (*)")); // every file, names without a dot too
        QVERIFY2(pairs[3].startsWith("Address lists (*.csv) (*.csv"), qPrintable(pairs[3]));
        QVERIFY2(pairs[4].startsWith("Contacts (*.vcf) (*.vcf"), qPrintable(pairs[4]));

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
