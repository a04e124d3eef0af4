// CSV and vCard address files: exports of spreadsheets and address books read into the same
// list entries a file of records of lines gives, the kind told from the content, the text
// decodings, what the user is told, and --print on such files.
#include "addresses/addredit.h"
#include "addresses/addrfile.h"
#include "addresses/addrsource.h"
#include "platform/testseam.h"
#include "common/state.h"
#include "support/addrwindow.h"
#include "support/pdfwords.h"
#include "support/runmardex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <string>
#include <vector>

namespace {

struct Read {
    QStringList entries;
    QString notice;
};

Read readFile(const QString& path) {
    Read r;
    HFILE f = _lopen(path.toUtf8().constData(), OF_READ);
    if (f == HFILE_ERROR) return r;
    std::string notice;
    readAnyAddressEntries(
        f, path.toUtf8().constData(),
        [&r](const std::string& e) { r.entries << QString::fromStdString(e); }, notice);
    _lclose(f);
    r.notice = QString::fromStdString(notice);
    return r;
}

QStringList csvEntries(const QByteArray& text) {
    QStringList out;
    readCsvEntries(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                   [&out](const std::string& e) { out << QString::fromStdString(e); });
    return out;
}

QStringList vcardEntries(const QByteArray& text, long* skipped = nullptr) {
    QStringList out;
    SourceReport r =
        readVcardEntries(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                         [&out](const std::string& e) { out << QString::fromStdString(e); });
    if (skipped) *skipped = r.skipped;
    return out;
}

} // namespace

class TestAddrSource : public QObject {
    Q_OBJECT
    ProfileFolder profile;
    HWND window = nullptr;

  private slots:
    void cleanup() {
        if (IsWindow(window)) DestroyWindow(window);
        window = nullptr;
        SeamEnable(false);
        SeamReset();
    }

    // Exports as spreadsheets and address books write them, entries in file order.
    void exportsIntoEntries_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("notice");
        QTest::newRow("spreadsheet csv")
            << FIXTURES_DIR "/contacts_spreadsheet.csv"
            << QStringList{"Jane Doe ** 12 Main St, Apt 4 ** Springfield, IL 62704 ** USA",
                           "John O'Brien \"Jack\" ** Acme Corp. ** 1 Industrial Way ** Building 7 "
                           "** Dayton, OH 45402",
                           "Globex ** 500 Oak Ave ** Cypress Creek,  ",
                           "Ann Lee ** 9 Elm Rd ** Portland, OR 97201 ** USA"}
            << "1 row without an address was skipped.";
        QTest::newRow("german csv in windows-1252")
            << FIXTURES_DIR "/contacts_de_1252.csv"
            << QStringList{QString::fromUtf8(
                               "Jürgen Müller ** Hauptstraße 5 ** München,  80331 ** Deutschland"),
                           QString::fromUtf8(
                               "Zoë Weiß ** Bäckerei „Süß“ ** Kirchweg 2 ** Dresden,  01067")}
            << "contacts_de_1252.csv is not in UTF-8; it was read as Windows-1252 (Western "
               "European).";
        QTest::newRow("address book vcard 3.0")
            << FIXTURES_DIR "/addressbook_30.vcf"
            << QStringList{"Dr. Jane Q. Doe ** Example, Inc., Research ** 100 Work Plaza ** East "
                           "Wing ** Suite 300 ** "
                           "Chicago, IL 60601 ** USA",
                           "John Smith ** 22 Baker St ** London,  NW1 6XE ** United Kingdom"}
            << "1 contact without an address was skipped.";
        QTest::newRow("phone vcard 2.1 quoted-printable")
            << FIXTURES_DIR "/card_21_qp.vcf"
            << QStringList{QString::fromUtf8("Jürgen Müller ** Hauptstraße 5 ** Hinterhaus ** "
                                             "München, Bayern 80331 ** "
                                             "Deutschland"),
                           QString::fromUtf8(
                               "Renée Chérie ** 12 rue de l'Église ** Paris,  75004 ** France")}
            << "";
        QTest::newRow("vcard 4.0 pref and quoted parameter")
            << FIXTURES_DIR "/card_40.vcf"
            << QStringList{"Globex Corporation ** 500 Oak Ave ** Cypress Creek, CA 90211 ** USA",
                           "Initech ** 4120 Freidrich Ln ** Austin, TX 78744"}
            << "";
        QTest::newRow("record of lines unchanged")
            << FIXTURES_DIR "/addresses_lf.txt" << QStringList() << "";
    }
    void exportsIntoEntries() {
        QFETCH(QString, file);
        QFETCH(QStringList, entries);
        QFETCH(QString, notice);
        Read r = readFile(file);
        if (entries.isEmpty()) {
            // A file of lines goes to its own reader, entry for entry.
            QStringList lines;
            HFILE f = _lopen(file.toUtf8().constData(), OF_READ);
            readAddressEntries(
                f, [&lines](const std::string& e) { lines << QString::fromStdString(e); });
            _lclose(f);
            QVERIFY(!lines.isEmpty());
            entries = lines;
        }
        QCOMPARE(r.entries, entries);
        QCOMPARE(r.notice, notice);
    }

    // Short CSV cases: delimiters, header languages, quoting, rows without a header.
    void csvCases_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("tab separated")
            << QByteArray(
                   "Name\tAddress\tCity\tPostal Code\nJane Doe\t1 Oak Lane\tLeeds\tLS1 1AA\n")
            << QStringList{"Jane Doe ** 1 Oak Lane ** Leeds,  LS1 1AA"};
        QTest::newRow("semicolons inside quotes do not pick the delimiter")
            << QByteArray("Name,\"Street; No.\",City\r\n\"Doe; Jane\",\"1; 2 Way\",Leeds\r\n")
            << QStringList{"Doe; Jane ** Leeds,  "};
        QTest::newRow("french header")
            << QByteArray("Prénom;Nom;Adresse;Code postal;Ville;Pays\nRené;Dupont;3 rue "
                          "Haute;69001;Lyon;France\n")
            << QStringList{
                   QString::fromUtf8("René Dupont ** 3 rue Haute ** Lyon,  69001 ** France")};
        QTest::newRow("spanish header")
            << QByteArray("Nombre,Apellidos,Dirección,Código Postal,Ciudad,Provincia,País\n"
                          "Ana,García López,Calle Mayor 1,28013,Madrid,Madrid,España\n")
            << QStringList{QString::fromUtf8(
                   "Ana García López ** Calle Mayor 1 ** Madrid, Madrid 28013 ** España")};
        QTest::newRow("address book prefixes and full name beside given name")
            << QByteArray("Name,Given Name,Family Name,Organization 1 - Name,Address 1 - "
                          "Street,Address 1 - City,"
                          "Address 1 - Region,Address 1 - Postal Code,Address 1 - Country\n"
                          "Jane Doe,Jane,Doe,Initech,4120 Freidrich Ln,Austin,TX,78744,USA\n")
            << QStringList{"Jane Doe ** Initech ** 4120 Freidrich Ln ** Austin, TX 78744 ** USA"};
        QTest::newRow("attention first, the first filled column of a field wins")
            << QByteArray("Attention,Company,Business Street,Home Street,City\n"
                          "Sales,Acme,,5 Home Rd,Leeds\n")
            << QStringList{"Attn: Sales ** Acme ** 5 Home Rd ** Leeds,  "};
        QTest::newRow("no header: one line per non-empty column")
            << QByteArray("Jane Doe,,\"1 Oak Lane\nFlat 2\",Leeds\n,,,\nBob,2 Elm Road,,\n")
            << QStringList{"Jane Doe ** 1 Oak Lane ** Flat 2 ** Leeds", "Bob ** 2 Elm Road"};
        QTest::newRow("header only")
            << QByteArray("First Name,Last Name,City\r\n") << QStringList();
        QTest::newRow("an unclosed quote runs to the end")
            << QByteArray("Name,City\nJane,\"Leeds\nBob,York\n")
            << QStringList{"Jane ** Leeds Bob,York,  "};
        QTest::newRow("a long field goes on in the next line")
            << QByteArray("Name\n" + QByteArray(120, 'x') + "\n")
            << QStringList{QString(99, 'x') + " ** " + QString(21, 'x')};
    }
    void csvCases() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, entries);
        QCOMPARE(csvEntries(text), entries);
    }

    void vcardCases_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("skipped");
        QTest::newRow("lower case, line feeds, escapes in the street")
            << QByteArray(
                   "begin:vcard\nversion:3.0\nfn:A\\, B\nadr:;;1\\;2 Way\\\\3;Town;;;\nend:vcard\n")
            << QStringList{"A, B ** 1;2 Way\\3 ** Town,  "} << 0;
        QTest::newRow("a card inside a card is not an address of its own")
            << QByteArray(
                   "BEGIN:VCARD\nVERSION:2.1\nFN:Boss\nAGENT:\nBEGIN:VCARD\nFN:Assistant\n"
                   "ADR:;;9 Side St;Leeds;;;\nEND:VCARD\nADR;WORK:;;1 Main St;York;;;\nEND:VCARD\n")
            << QStringList{"Boss ** 1 Main St ** York,  "} << 0;
        QTest::newRow("an empty address counts as none")
            << QByteArray("BEGIN:VCARD\nFN:Nobody\nADR;TYPE=home:;;;;;;\nEND:VCARD\n")
            << QStringList() << 1;
        QTest::newRow("a lower PREF wins over an earlier one")
            << QByteArray("BEGIN:VCARD\nFN:P\nADR;PREF=3:;;Third;X;;;\nADR;TYPE=home:;;None;X;;;\n"
                          "ADR;PREF=2:;;Second;X;;;\nEND:VCARD\n")
            << QStringList{"P ** Second ** X,  "} << 0;
    }
    void vcardCases() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, entries);
        QFETCH(int, skipped);
        long s = -1;
        QCOMPARE(vcardEntries(text, &s), entries);
        QCOMPARE(s, static_cast<long>(skipped));
    }

    void kindFromContentThenName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("kind");
        QTest::newRow("vcard in a .txt")
            << "book.txt" << QByteArray("\xEF\xBB\xBF\r\nBEGIN:VCARD\r\n")
            << int(ADDRESS_KIND_VCARD);
        QTest::newRow("empty .vcf") << "book.VCF" << QByteArray() << int(ADDRESS_KIND_VCARD);
        QTest::newRow("csv header in a .lbl")
            << "list.lbl" << QByteArray("Name;Street;PLZ;Ort\r\nJane;...") << int(ADDRESS_KIND_CSV);
        QTest::newRow(".csv without a header")
            << "list.csv" << QByteArray("Jane Doe,1 Oak Lane\n") << int(ADDRESS_KIND_CSV);
        QTest::newRow("one header word in a file of lines")
            << "a.lbl" << QByteArray("Name\r\nJane Doe\r\n") << int(ADDRESS_KIND_LINES);
        QTest::newRow("an address with commas")
            << "a.txt" << QByteArray("Jane Doe, Leeds, UK\r\n1 Oak Lane\r\n")
            << int(ADDRESS_KIND_LINES);
        QTest::newRow("utf-16 vcard") << "a.dat"
                                      << QByteArray("\xFF\xFE"
                                                    "B\0E\0G\0I\0N\0:\0V\0C\0A\0R\0D\0",
                                                    24)
                                      << int(ADDRESS_KIND_VCARD);
    }
    void kindFromContentThenName() {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(int, kind);
        QCOMPARE(int(addressFileKind(name.toUtf8().constData(),
                                     std::string_view(head.constData(), head.size()))),
                 kind);
    }

    // The lines of a row are the lines the editor makes of the same fields.
    void fieldLinesAreTheEditorsLines_data() {
        QTest::addColumn<QStringList>(
            "fields"); // attention, name, address1, address2, city, state, postal, country
        QTest::newRow("full") << QStringList{"Sales",       "J. Smith", "Main Street 1", "",
                                             "Springfield", "IL",       "12345",         "USA"};
        QTest::newRow("state only") << QStringList{"", "", "", "", "", "IL", "", ""};
        QTest::newRow("no city line")
            << QStringList{"", "Ann", "1 Oak", "Flat 2", "", "", "", "UK"};
        QTest::newRow("attention only") << QStringList{"Accounts", "", "", "", "", "", "", ""};
        QTest::newRow("empty") << QStringList{"", "", "", "", "", "", "", ""};
    }
    void fieldLinesAreTheEditorsLines() {
        QFETCH(QStringList, fields);
        auto s = [&](int i) { return fields[i].toStdString(); };
        addressRecord = AddressRecord();
        addressRecord.attention = s(0).c_str();
        addressRecord.name = s(1).c_str();
        addressRecord.address1 = s(2).c_str();
        addressRecord.address2 = s(3).c_str();
        addressRecord.city = s(4).c_str();
        addressRecord.state = s(5).c_str();
        addressRecord.postalCode = s(6).c_str();
        addressRecord.country = s(7).c_str();
        int n = formatAddressLines();
        QStringList editor;
        for (int i = 0; i < n; ++i)
            editor << addressLines[i];
        AddressFields a;
        a.attention = s(0), a.name = s(1), a.address1 = s(2), a.address2 = s(3);
        a.city = s(4), a.state = s(5), a.postalCode = s(6), a.country = s(7);
        QStringList ours;
        for (const std::string& l : addressFieldLines(a))
            ours << QString::fromStdString(l);
        QCOMPARE(ours, editor);
    }

    void decodings() {
        // UTF-16 with its mark (a spreadsheet's "Unicode text"), converted.
        QString csv = QString::fromUtf8("Name\tCity\r\nRené\tMünchen\r\n");
        QByteArray utf16("\xFF\xFE", 2);
        for (QChar c : csv)
            utf16.append(static_cast<char>(c.unicode() & 0xFF))
                .append(static_cast<char>(c.unicode() >> 8));
        std::string data = utf16.toStdString();
        QCOMPARE(int(decodeAddressText(data)), int(TEXT_UTF16));
        QCOMPARE(QString::fromStdString(data), csv);
        // NUL bytes without a UTF-16 mark: not text.
        data = std::string("Name,City\n\0\0\x01", 13);
        QCOMPARE(int(decodeAddressText(data)), int(TEXT_NOT_TEXT));
        // A UTF-8 mark goes; text with a broken sequence is read as Windows-1252, every byte kept.
        data = "\xEF\xBB\xBFK\xC3\xB6ln";
        QCOMPARE(int(decodeAddressText(data)), int(TEXT_UTF8));
        QCOMPARE(QString::fromStdString(data), QString::fromUtf8("Köln"));
        data = "\x80 5\x96 K\xF6ln \xE9";
        QCOMPARE(int(decodeAddressText(data)), int(TEXT_WINDOWS1252));
        QCOMPARE(QString::fromStdString(data), QString::fromUtf8("€ 5– Köln é"));
        QVERIFY(!isValidUtf8("\xC0\xAF"));     // overlong
        QVERIFY(!isValidUtf8("\xED\xA0\x80")); // a surrogate
        QVERIFY(!isValidUtf8("ab\xE2\x82"));   // cut at the end
        QVERIFY(isValidUtf8("\xF0\x9F\x93\xAE"));
    }

    // In the window program: the list holds the cards in its order, and the skipped card is
    // said once, in a message box.
    void selectionWindowTellsTheSkippedOnce() {
        prepareAddrTest(profile);
        SeamReset();
        SeamEnable(true);
        window = openSelectionOn(FIXTURES_DIR "/addressbook_30.vcf");
        std::vector<std::string> list = listEntries(window);
        QCOMPARE(list.size(), size_t(2));
        QVERIFY(QString::fromStdString(list[0]).startsWith("Dr. Jane Q. Doe ** "));
        int boxes = 0;
        for (const SeamShown& s : SeamLog())
            if (s.kind == SeamKind::MessageBox) {
                ++boxes;
                QCOMPARE(QString::fromStdString(s.text),
                         QString("1 contact without an address was skipped."));
            }
        QCOMPARE(boxes, 1);
        // The page fill splits a card's entry into its lines, as for a record of lines.
        std::vector<std::string> lines = splitEntryLines(list[1].c_str());
        QCOMPARE(lines.size(), size_t(4));
        QCOMPARE(QString::fromStdString(lines.back()), QString("United Kingdom"));
    }

    // --print takes CSV and vCard files; the skipped card is said on standard error.
    void printFromTheCommandLine() {
        QTemporaryDir dir;
        QFile ini(dir.filePath("Mardex.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Mardex]\nLabelDef0=TEST,T10,2,5,1,4,0,.2,.5,.15\nSaveSerialNumberValue=0\n");
        ini.close();
        QString pdf = dir.filePath("cards.pdf");
        MardexRun r = runMardex(dir.path(), {"--print", FIXTURES_DIR "/addressbook_30.vcf",
                                             "--output", pdf, "--label-def", "0"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains("mardex: 1 contact without an address was skipped\n"),
                 qPrintable(r.err));
        QVector<PdfWord> words;
        QVERIFY(readPdfWords(pdf, words));
        QStringList texts;
        for (const PdfWord& w : words)
            texts << w.text;
        QVERIFY2(texts.contains("Baker") && texts.contains("Chicago,") && !texts.contains("No"),
                 qPrintable(texts.join(' ')));

        pdf = dir.filePath("rows.pdf");
        r = runMardex(dir.path(), {"--print", FIXTURES_DIR "/contacts_spreadsheet.csv", "--output",
                                   pdf, "--label-def", "0"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        words.clear();
        QVERIFY(readPdfWords(pdf, words));
        texts.clear();
        for (const PdfWord& w : words)
            texts << w.text;
        QVERIFY2(texts.contains("Globex") && texts.contains("Portland,") &&
                     !texts.contains("555-0100"),
                 qPrintable(texts.join(' ')));
    }
};

QTEST_MAIN(TestAddrSource)
#include "test_addrsource.moc"
