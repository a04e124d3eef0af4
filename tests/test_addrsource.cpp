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

// What one file gave: its entries in callback order, and the text meant for the user. Both stay
// empty when the file can't be opened, so a missing fixture shows up as a failed comparison and
// not as a crash.
struct Read {
    QStringList entries;
    QString notice;
};

// Reads a file from disk through readAnyAddressEntries, which gets the open handle and also the
// path. The path matters to the result: the name's ending can settle the kind, and a notice about
// the decoding names the file. The callback only fills r while the call runs, so capturing r by
// reference is enough, and the handle is closed here and not by the reader.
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

// Gives the text straight to the CSV reader, without a file, a choice of kind or a decoding step
// before it, so the byte arrays in the tests must already be UTF-8. The view points into text,
// which outlives the call.
QStringList csvEntries(const QByteArray& text) {
    QStringList out;
    readCsvEntries(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                   [&out](const std::string& e) { out << QString::fromStdString(e); });
    return out;
}

// The vCard twin of csvEntries, which also hands out the count of cards left out. A caller that
// passes no pointer simply doesn't get the count.
QStringList vcardEntries(const QByteArray& text, long* skipped = nullptr) {
    QStringList out;
    SourceReport r =
        readVcardEntries(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                         [&out](const std::string& e) { out << QString::fromStdString(e); });
    if (skipped) *skipped = r.skipped;
    return out;
}

// The printed labels of a sheet of one column of four labels, 4 x 2.5 inches from .5 inch
// over and down: each label's lines, top to bottom, its words joined by one blank (ligatures
// read back as their letters). inside is cleared when a word leaves its label.
const char* kCorpusSheet = "LabelDef0=TEST,T4,1,4,2.5,4,1,0,.5,.5";

// Works in PDF points, 72 to the inch: the .5 inch margins are 36, a label is 180 high, and its
// right edge is at 36 + 288 = 324. Words are given a label number, sorted by label and height,
// then gathered into lines. inside is only ever cleared here, so the caller must set it to true
// first; where collects the words that stick out.
QList<QStringList> printedLabels(const QVector<PdfWord>& words, bool* inside,
                                 QString* where = nullptr) {
    struct At {
        int label;
        PdfWord w;
    };
    QList<At> all;
    for (const PdfWord& w : words) {
        // The 2 points of slack keep a word whose box starts just above its label's edge in that
        // label: yMin 215 gives (215 + 2 - 36) / 180 = 1.005, so row 1, where without the slack it
        // would fall into row 0. On page 2 the same word belongs to label 1 * 4 + 1 = 5, so
        // numbers run on across pages.
        int row = static_cast<int>((w.yMin + 2 - 36) / 180);
        all.push_back({(w.page - 1) * 4 + row, w});
        double top = 36 + row * 180.0, bottom = top + 180;
        // The sides are checked almost exactly, with .01 for rounding on the right, while top and
        // bottom allow 2 points, the same slack the row number uses. A word outside is still kept
        // in its label, so the text can be compared as well.
        if (w.xMin < 36 || w.xMax > 324 + 0.01 || w.yMin < top - 2 || w.yMax > bottom + 2) {
            *inside = false;
            if (where) *where += w.text + " ";
        }
    }
    // Only label and height are ordered here. Words on one line may come in any order from left to
    // right; flush sorts those once the lines are known.
    std::stable_sort(all.begin(), all.end(), [](const At& a, const At& b) {
        return a.label != b.label ? a.label < b.label : a.w.yMin < b.w.yMin - 0.01;
    });
    QList<QStringList> labels;
    int label = -1;
    // Top and height of the first word of the current line. They aren't moved by later words of
    // that line, so small differences in height can't add up and pull the next line in.
    double lineY = 0, lineH = 0;
    QList<QList<PdfWord>> lines;
    // Closes the label gathered so far: sorts each line from left to right, joins its words and
    // empties lines for the next label. With nothing gathered it adds no label, which makes the
    // call before the very first label harmless.
    auto flush = [&] {
        QStringList out;
        for (QList<PdfWord>& l : lines) {
            std::sort(l.begin(), l.end(),
                      [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
            QStringList ws;
            // The compatibility form also folds characters other than ligatures, a no-break space
            // into a plain blank for example, so the expected labels have to be written in that
            // form.
            for (const PdfWord& w : l)
                ws << w.text.normalized(QString::NormalizationForm_KC);
            out << ws.join(' ');
        }
        if (!out.isEmpty()) labels << out;
        lines.clear();
    };
    for (const At& a : all) {
        // Resetting lineY far above the page forces the next word to open a line. Without it, the
        // first word of a label at the top of the next page would lie above the old lineY, open no
        // line, and be added to the last of an empty list.
        if (a.label != label) {
            flush();
            label = a.label;
            lineY = -1000;
        }
        // A word more than half a line height below the line's first word starts a new line. With
        // a height of 12, a word 3 points lower still joins the line and one 14 points lower
        // doesn't.
        if (a.w.yMin - lineY > lineH / 2) {
            lines.push_back({});
            lineY = a.w.yMin;
            lineH = a.w.yMax - a.w.yMin;
        }
        lines.back().push_back(a.w);
    }
    // No change of label follows the last one, so it has to be closed here.
    flush();
    return labels;
}

// Puts both sides of a comparison into the same order, so a test checks what is on each label and
// not the position the print job gave it on the sheet. The lines within a label keep their order.
QList<QStringList> sortedLabels(QList<QStringList> labels) {
    std::sort(labels.begin(), labels.end(),
              [](const QStringList& a, const QStringList& b) { return a.join('|') < b.join('|'); });
    return labels;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name with _data
// exists. The tests go from the readers called on bytes, through files on disk and the selection
// window with its message boxes logged by the seam, to whole runs of the program whose PDF is read
// back.
class TestAddrSource : public QObject {
    Q_OBJECT
    ProfileFolder profile;
    // Held as a member and not in the test, because a failed QCOMPARE or QVERIFY returns from the
    // test at once and only cleanup is then left to destroy the window. Null means that none is
    // open.
    HWND window = nullptr;

  private slots:
    // Qt Test calls this after each test and each row, passed or failed. The IsWindow check covers
    // tests that opened no window or whose window is already gone, and the seam is left off and
    // empty so that no logged box reaches the next test.
    void cleanup() {
        if (IsWindow(window)) DestroyWindow(window);
        window = nullptr;
        SeamEnable(false);
        SeamReset();
    }

    // Exports as spreadsheets and address books write them, entries in file order.
    void exportsIntoEntries_data() {
        // In an entry " ** " stands between two lines of the label. The notice is compared as a
        // whole, so an empty one means that the user must be told nothing.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("notice");
        QTest::newRow("spreadsheet csv")
            << FIXTURES_DIR "/contacts_spreadsheet.csv"
            << QStringList{"Jane Doe ** 12 Main St, Apt 4 ** Springfield, IL 62704 ** USA",
                           "John O'Brien \"Jack\" ** Acme Corp. ** 1 Industrial Way ** Building 7 "
                           "** Dayton, OH 45402",
                           "Globex ** 500 Oak Ave ** Cypress Creek",
                           "Ann Lee ** 9 Elm Rd ** Portland, OR 97201 ** USA"}
            << "1 row without an address was skipped.";
        // The two contacts differ in the order of town and postcode: the one with Deutschland gets
        // \"80331 München\", the one without a country \"Dresden 01067\", as in the countryOrder
        // row without a territory.
        QTest::newRow("german csv in windows-1252")
            << FIXTURES_DIR "/contacts_de_1252.csv"
            << QStringList{QString::fromUtf8(
                               "Jürgen Müller ** Hauptstraße 5 ** 80331 München ** Deutschland"),
                           QString::fromUtf8(
                               "Zoë Weiß ** Bäckerei „Süß“ ** Kirchweg 2 ** Dresden 01067")}
            << "contacts_de_1252.csv is not in UTF-8; it was read as Windows-1252 (Western "
               "European).";
        // Other tests lean on this fixture: selectionWindowTellsTheSkippedOnce expects two
        // entries, the second of five lines, and printFromTheCommandLine looks for single words of
        // it. Changing the file means changing all three.
        QTest::newRow("address book vcard 3.0")
            << FIXTURES_DIR "/addressbook_30.vcf"
            << QStringList{"Dr. Jane Q. Doe ** Example, Inc., Research ** 100 Work Plaza ** East "
                           "Wing ** Suite 300 ** "
                           "Chicago, IL 60601 ** USA",
                           "John Smith ** 22 Baker St ** London ** NW1 6XE ** United Kingdom"}
            << "1 contact without an address was skipped.";
        QTest::newRow("phone vcard 2.1 quoted-printable")
            << FIXTURES_DIR "/card_21_qp.vcf"
            << QStringList{QString::fromUtf8("Jürgen Müller ** Hauptstraße 5 ** Hinterhaus ** "
                                             "80331 München ** Bayern ** Deutschland"),
                           QString::fromUtf8(
                               "Renée Chérie ** 12 rue de l'Église ** 75004 Paris ** France")}
            << "";
        QTest::newRow("vcard 4.0 pref and quoted parameter")
            << FIXTURES_DIR "/card_40.vcf"
            << QStringList{"Globex Corporation ** 500 Oak Ave ** Cypress Creek, CA 90211 ** USA",
                           "Initech ** 4120 Freidrich Ln ** Austin, TX 78744"}
            << "";
        // The empty list is a marker and not an expected result: exportsIntoEntries then takes
        // what readAddressEntries gives for the same file as the entries to compare with.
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
            // Without this check a fixture that can't be opened would give two empty lists, and
            // the comparison below would pass without having tested anything.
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
            << QStringList{"Jane Doe ** 1 Oak Lane ** Leeds LS1 1AA"};
        // Outside the quotes there are only commas, so the comma is the delimiter and \"Doe;
        // Jane\" stays one field. The column headed \"Street; No.\" isn't taken as a street, which
        // is why \"1; 2 Way\" is not in the entry.
        QTest::newRow("semicolons inside quotes do not pick the delimiter")
            << QByteArray("Name,\"Street; No.\",City\r\n\"Doe; Jane\",\"1; 2 Way\",Leeds\r\n")
            << QStringList{"Doe; Jane ** Leeds"};
        // \"Nom\" beside \"Prénom\" is the family name, so the two are joined in the order given
        // name, family name. The country then puts the postcode before the town.
        QTest::newRow("french header")
            << QByteArray("Prénom;Nom;Adresse;Code postal;Ville;Pays\nRené;Dupont;3 rue "
                          "Haute;69001;Lyon;France\n")
            << QStringList{QString::fromUtf8("René Dupont ** 3 rue Haute ** 69001 Lyon ** France")};
        QTest::newRow("spanish header")
            << QByteArray("Nombre,Apellidos,Dirección,Código Postal,Ciudad,Provincia,País\n"
                          "Ana,García López,Calle Mayor 1,28013,Madrid,Madrid,España\n")
            << QStringList{QString::fromUtf8(
                   "Ana García López ** Calle Mayor 1 ** 28013 Madrid ** Madrid ** España")};
        // The full name and its two parts are all filled in, yet the name line must be \"Jane
        // Doe\" once and not twice. The numbered prefixes are no hindrance to telling the columns.
        QTest::newRow("address book prefixes and full name beside given name")
            << QByteArray("Name,Given Name,Family Name,Organization 1 - Name,Address 1 - "
                          "Street,Address 1 - City,"
                          "Address 1 - Region,Address 1 - Postal Code,Address 1 - Country\n"
                          "Jane Doe,Jane,Doe,Initech,4120 Freidrich Ln,Austin,TX,78744,USA\n")
            << QStringList{"Jane Doe ** Initech ** 4120 Freidrich Ln ** Austin, TX 78744 ** USA"};
        // The business address is empty: the home one is used, with the town of no group.
        QTest::newRow("attention first, one address group, columns of no group fill in")
            << QByteArray("Attention,Company,Business Street,Home Street,City\n"
                          "Sales,Acme,,5 Home Rd,Leeds\n")
            << QStringList{"Attn: Sales ** Acme ** 5 Home Rd ** Leeds"};
        // Ola's home group holds nothing but a country, so the work address is used with its own
        // country, Austria and not Poland. Jan has a home street, so the home group wins; it has
        // no postcode column, and 1010 must not be borrowed from the work group.
        QTest::newRow("the country of the group whose street is used")
            << QByteArray("Name,Home Street,Home City,Home Country,Work Street,Work City,Work "
                          "Postcode,Work Country\n"
                          "Ola,,,Poland,Am Ring 2,Wien,1010,Austria\n"
                          "Jan,ul. Długa 5,Gdańsk,Poland,Am Ring 2,Wien,1010,Austria\n")
            << QStringList{"Ola ** Am Ring 2 ** 1010 Wien ** Austria",
                           QString::fromUtf8("Jan ** ul. Długa 5 ** Gdańsk ** Poland")};
        // A name and an e-mail address alone make no label, so Ann is left out; a town is enough
        // for Bob.
        QTest::newRow("rows without an address part are no labels")
            << QByteArray("Name,E-mail,City\nAnn,ann@example.org,\nBob,,York\n")
            << QStringList{"Bob ** York"};
        // The first row is still known as a header, so the second row must not be taken for data
        // of a file without one and printed as a label.
        QTest::newRow("a header of other columns gives nothing")
            << QByteArray("E-mail Address\nann@example.org\n") << QStringList();
        // With no header there are no columns to put in order: empty fields drop out, a row of
        // nothing but empty fields gives no entry, and a line feed inside quotes splits the field
        // into two lines of the label.
        QTest::newRow("no header: one line per non-empty column")
            << QByteArray("Jane Doe,,\"1 Oak Lane\nFlat 2\",Leeds\n,,,\nBob,2 Elm Road,,\n")
            << QStringList{"Jane Doe ** 1 Oak Lane ** Flat 2 ** Leeds", "Bob ** 2 Elm Road"};
        QTest::newRow("header only")
            << QByteArray("First Name,Last Name,City\r\n") << QStringList();
        // The rest of the file becomes Jane's town, so Bob gets no entry. In a file with a header
        // the line feed inside a field turns into a blank, giving \"Leeds Bob,York\" on one line,
        // unlike the row without a header above.
        QTest::newRow("an unclosed quote runs to the end")
            << QByteArray("Name,City\nJane,\"Leeds\nBob,York\n")
            << QStringList{"Jane ** Leeds Bob,York"};
        // The print job fits or cuts a line by its printed width.
        QTest::newRow("a long field stays one line")
            << QByteArray("Name,City\n" + QByteArray(120, 'x') + ",York\n")
            << QStringList{QString(120, 'x') + " ** York"};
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
        // The parts of ADR are post office box, extended address, street, town, region, postcode
        // and country, parted by semicolons. An escaped semicolon must not part them: the file's
        // 1\\;2 Way\\\\3 is a single street, read as 1;2 Way\\3.
        QTest::newRow("lower case, line feeds, escapes in the street")
            << QByteArray(
                   "begin:vcard\nversion:3.0\nfn:A\\, B\nadr:;;1\\;2 Way\\\\3;Town;;;\nend:vcard\n")
            << QStringList{"A, B ** 1;2 Way\\3 ** Town"} << 0;
        // The inner END:VCARD must not end the outer card, whose own address comes after it. The
        // assistant gives no entry and isn't counted as skipped either.
        QTest::newRow("a card inside a card is not an address of its own")
            << QByteArray(
                   "BEGIN:VCARD\nVERSION:2.1\nFN:Boss\nAGENT:\nBEGIN:VCARD\nFN:Assistant\n"
                   "ADR:;;9 Side St;Leeds;;;\nEND:VCARD\nADR;WORK:;;1 Main St;York;;;\nEND:VCARD\n")
            << QStringList{"Boss ** 1 Main St ** York"} << 0;
        // An ADR line is there, but all its parts are empty. The card is counted as skipped
        // although it has a name.
        QTest::newRow("an empty address counts as none")
            << QByteArray("BEGIN:VCARD\nFN:Nobody\nADR;TYPE=home:;;;;;;\nEND:VCARD\n")
            << QStringList() << 1;
        // Of PREF 3, no PREF and PREF 2 the last is taken, so neither the order in the card nor a
        // missing PREF may win over a lower number.
        QTest::newRow("a lower PREF wins over an earlier one")
            << QByteArray("BEGIN:VCARD\nFN:P\nADR;PREF=3:;;Third;X;;;\nADR;TYPE=home:;;None;X;;;\n"
                          "ADR;PREF=2:;;Second;X;;;\nEND:VCARD\n")
            << QStringList{"P ** Second ** X"} << 0;
    }
    void vcardCases() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, entries);
        QFETCH(int, skipped);
        // No count of cards can be -1, so a count that was never handed out can't pass for the 0
        // most rows expect. The reader has to run before s is compared.
        long s = -1;
        QCOMPARE(vcardEntries(text, &s), entries);
        QCOMPARE(s, static_cast<long>(skipped));
    }

    void kindFromContentThenName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("kind");
        // A byte-order mark and an empty line before the card must not hide it, and the content
        // wins over the .txt ending.
        QTest::newRow("vcard in a .txt")
            << "book.txt" << QByteArray("\xEF\xBB\xBF\r\nBEGIN:VCARD\r\n")
            << int(ADDRESS_KIND_VCARD);
        // With no content to go by the name decides, and its ending counts in capitals too.
        QTest::newRow("empty .vcf") << "book.VCF" << QByteArray() << int(ADDRESS_KIND_VCARD);
        QTest::newRow("csv header in a .lbl")
            << "list.lbl" << QByteArray("Name;Street;PLZ;Ort\r\nJane;...") << int(ADDRESS_KIND_CSV);
        QTest::newRow(".csv without a header")
            << "list.csv" << QByteArray("Jane Doe,1 Oak Lane\n") << int(ADDRESS_KIND_CSV);
        // A list of lines may well begin with the word Name, so a single header word in a file not
        // called .csv isn't enough to make it CSV.
        QTest::newRow("one header word in a file of lines")
            << "a.lbl" << QByteArray("Name\r\nJane Doe\r\n") << int(ADDRESS_KIND_LINES);
        // Commas alone don't make a CSV file either. The row named .csv above has much the same
        // content, and there the ending decides.
        QTest::newRow("an address with commas")
            << "a.txt" << QByteArray("Jane Doe, Leeds, UK\r\n1 Oak Lane\r\n")
            << int(ADDRESS_KIND_LINES);
        // The length is given because the text holds zero bytes and would otherwise end at the
        // first: 2 bytes of mark and 11 characters of 2 bytes make 24. The literal is split after
        // the mark since the B that follows would be read as another hex digit.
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

    // The town line in the order of the address's country (the ISO code or the name), empty
    // parts leaving no separator; without a country, the order of the locale's territory.
    void countryOrder_data() {
        QTest::addColumn<QStringList>("fields"); // street, city, state, postcode, country
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("germany") << QStringList{"Elbchaussee 5", "Hamburg", "", "99999",
                                                "Deutschland"}
                                 << ""
                                 << QStringList{"Elbchaussee 5", "99999 Hamburg", "Deutschland"};
        QTest::newRow("switzerland by code")
            << QStringList{"Industriestrasse 7", "Wallisellen-Zürich", "", "8304", "CH"} << ""
            << QStringList{"Industriestrasse 7", "8304 Wallisellen-Zürich", "CH"};
        QTest::newRow("netherlands, a province on its own line")
            << QStringList{"Damrak 1", "Amsterdam", "Noord-Holland", "1012 LG", "Nederland"} << ""
            << QStringList{"Damrak 1", "1012 LG Amsterdam", "Noord-Holland", "Nederland"};
        QTest::newRow("britain: town and postcode on lines of their own")
            << QStringList{"22 Baker St", "London", "", "NW1 6XE", "United Kingdom"} << ""
            << QStringList{"22 Baker St", "London", "NW1 6XE", "United Kingdom"};
        QTest::newRow("united states")
            << QStringList{"1 Main St", "Springfield", "IL", "62704", "U.S.A."} << ""
            << QStringList{"1 Main St", "Springfield, IL 62704", "U.S.A."};
        // A state without a town or postcode stands bare, with no comma before it. The editor's
        // own pattern differs on just this point; see editorKeepsItsPattern.
        QTest::newRow("united states, the state alone")
            << QStringList{"", "", "IL", "", "USA"} << "" << QStringList{"IL", "USA"};
        QTest::newRow("australia")
            << QStringList{"1 George St", "Sydney", "NSW", "2000", "Australia"} << ""
            << QStringList{"1 George St", "Sydney NSW 2000", "Australia"};
        QTest::newRow("japan in latin letters")
            << QStringList{"1-1 Chiyoda", "Chiyoda-ku", "Tokyo", "100-8111", "Japan"} << ""
            << QStringList{"1-1 Chiyoda", "Chiyoda-ku, Tokyo 100-8111", "Japan"};
        // The only row that lists the name, because here it comes last. Prefecture and town are
        // joined without a blank, and the postcode gets its mark and a line of its own. The same
        // country written in Latin letters, one row up, keeps the western order.
        QTest::newRow("japan in japanese: from the prefecture down, the name last")
            << QStringList{"丸の内2-7-2", "千代田区", "東京都", "100-8994", "JP"} << ""
            << QStringList{"JP", "〒100-8994", "東京都千代田区", "丸の内2-7-2", "Name"};
        QTest::newRow("a country not in the table")
            << QStringList{"1 Castle Rd", "Cair Paravel", "", "12345", "Narnia"} << ""
            << QStringList{"1 Castle Rd", "Cair Paravel 12345", "Narnia"};
        // The locale only matters in this row and the next, where the address has no country. The
        // same fields give \"80331 München\" for de_DE and \"München 80331\" for a locale without
        // a territory.
        QTest::newRow("no country: the locale's territory")
            << QStringList{"Hauptstraße 5", "München", "", "80331", ""} << "de_DE.UTF-8"
            << QStringList{"Hauptstraße 5", "80331 München"};
        QTest::newRow("no country, no territory")
            << QStringList{"Hauptstraße 5", "München", "", "80331", ""} << "C.UTF-8"
            << QStringList{"Hauptstraße 5", "München 80331"};
    }
    void countryOrder() {
        QFETCH(QStringList, fields);
        QFETCH(QString, locale);
        QFETCH(QStringList, lines);
        // LC_ALL belongs to the whole process, so it is changed only around the call and put back
        // before the comparison: a failed QCOMPARE returns at once and would otherwise leave the
        // row's locale to the tests that follow.
        QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", locale.toUtf8());
        AddressFields a;
        a.name = "Name";
        a.address1 = fields[0].toStdString(), a.city = fields[1].toStdString();
        a.state = fields[2].toStdString(), a.postalCode = fields[3].toStdString();
        a.country = fields[4].toStdString();
        QStringList got;
        for (const std::string& l : addressFieldLines(a))
            got << QString::fromStdString(l);
        qputenv("LC_ALL", saved);
        // All rows but the Japanese one leave out the name, which then belongs on the first line;
        // adding it here keeps the table short.
        if (lines.last() != "Name") lines.prepend("Name");
        QCOMPARE(got, lines);
    }

    // The editor keeps its own pattern for what the user types: the state alone is ", IL ".
    void editorKeepsItsPattern() {
        // formatAddressLines works on the shared addressRecord and writes to addressLines. The
        // record is emptied first so that fields left by something else can't add lines to the one
        // expected here.
        addressRecord = AddressRecord();
        addressRecord.state = "IL";
        QCOMPARE(formatAddressLines(), 1);
        QCOMPARE(QString(addressLines[0]), QString(", IL "));
    }

    void decodings() {
        // UTF-16 with its mark (a spreadsheet's "Unicode text"), converted.
        QString csv = QString::fromUtf8("Name\tCity\r\nRené\tMünchen\r\n");
        QByteArray utf16("\xFF\xFE", 2);
        // The low byte goes first, to match the FF FE mark: ü, U+00FC, becomes FC 00.
        for (QChar c : csv)
            utf16.append(static_cast<char>(c.unicode() & 0xFF))
                .append(static_cast<char>(c.unicode() >> 8));
        std::string data = utf16.toStdString();
        // decodeAddressText replaces the text in data with its UTF-8 form and returns the encoding
        // it found, so the return value is compared first and data afterwards.
        QCOMPARE(int(decodeAddressText(data)), int(TEXT_UTF16));
        QCOMPARE(QString::fromStdString(data), csv);
        // NUL bytes without a UTF-16 mark: not text.
        data = std::string("Name,City\n\0\0\x01", 13);
        QCOMPARE(int(decodeAddressText(data)), int(TEXT_NOT_TEXT));
        // A UTF-8 mark goes; text with a broken sequence is read as Windows-1252, every byte kept.
        data = "\xEF\xBB\xBFK\xC3\xB6ln";
        QCOMPARE(int(decodeAddressText(data)), int(TEXT_UTF8));
        QCOMPARE(QString::fromStdString(data), QString::fromUtf8("Köln"));
        // The bytes 80 and 96 are the euro sign and the en dash in Windows-1252 but control codes
        // in Latin-1, so this tells the two encodings apart. F6 and E9 alone would not.
        data = "\x80 5\x96 K\xF6ln \xE9";
        QCOMPARE(int(decodeAddressText(data)), int(TEXT_WINDOWS1252));
        QCOMPARE(QString::fromStdString(data), QString::fromUtf8("€ 5– Köln é"));
        // UTF-16 without a mark is told by its zero bytes; zeros on both sides are no text.
        QByteArray le("N\0a\0m\0e\0,\0C\0i\0t\0y\0\n\0", 20), be = '\0' + le.left(19);
        // The result is 2 for low byte first, 1 for high byte first and 0 for neither. be is the
        // same text with a zero put in front and the last one dropped, which moves the zeros from
        // the odd to the even places.
        QCOMPARE(DetectUtf16Order(le.constData(), le.size()), 2);
        QCOMPARE(DetectUtf16Order(be.constData(), be.size()), 1);
        QByteArray zeros(64, '\0'), text("Name,City\nJane,Leeds\n");
        QCOMPARE(DetectUtf16Order(zeros.constData(), zeros.size()), 0);
        QCOMPARE(DetectUtf16Order(text.constData(), text.size()), 0);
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
        // The seam has to be on before the window opens, because the box is looked up in its log
        // afterwards.
        SeamEnable(true);
        window = openSelectionOn(FIXTURES_DIR "/addressbook_30.vcf");
        std::vector<std::string> list = listEntries(window);
        QCOMPARE(list.size(), size_t(2));
        QVERIFY(QString::fromStdString(list[0]).startsWith("Dr. Jane Q. Doe ** "));
        // Counted and not just noted, since a second box with the same text would be a failure
        // too.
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
        QCOMPARE(lines.size(), size_t(5));
        QCOMPARE(QString::fromStdString(lines.back()), QString("United Kingdom"));
    }

    // Exports as address books and mail programs write them, printed with --print and read
    // back from the PDF label by label, line by line; what the user is told on standard error.
    void corpusPrintsAsWritten_data() {
        // The labels may be listed in any order, as both sides are sorted before the comparison,
        // but the lines of each must be in printed order. On the command line the notice starts
        // with \"mardex: \" and has no full stop.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QStringList>>("labels");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString dir = FIXTURES_DIR "/exports/";
        QTest::newRow("mail program csv: one address group per row, each country's order")
            << dir + "outlook.csv"
            << QList<QStringList>{{"Anna Kowalska", "Nowak Logistik GmbH", "Friedrichstraße 12",
                                   "10117 Berlin", "Germany"},
                                  {"Sarah Wallace", "62 West Wallaby Street", "Wigan", "Lancashire",
                                   "WN1 2XY", "United Kingdom"},
                                  {"John Q Public", "Acme Corp", "1600 Amphitheatre Pkwy",
                                   "Suite 4", "Mountain View, CA 94043",
                                   "United States of America"},
                                  {"Mary Poppins", "Banks & Co", "17 Cherry Tree Lane", "London",
                                   "NW1 6XE", "UK"},
                                  {"Urs Meier", "Meier Treuhand AG", "Industriestrasse 7",
                                   "8304 Wallisellen-Zürich", "Switzerland"},
                                  // Thirteen lines: the street's last lines go onto one, the town
                                  // stays.
                                  {"Klaus Becker", "Stadtwerke", "Abteilung Netze", "Gebäude C",
                                   "Eingang Nord", "Treppenhaus 2", "3. Etage",
                                   "Zimmer 301, Postfach 1234, Hauptstraße 1, Hinterhof",
                                   "50667 Köln", "Germany"}}
            << 0 << "mardex: 1 row without an address was skipped";
        QTest::newRow("mail program csv, home first: the country of the group used")
            << dir + "thunderbird.csv"
            << QList<QStringList>{{"Piotr Nowak", "Hafen Consult", "Elbchaussee 5", "22763 Hamburg",
                                   "Germany"},
                                  {"Pieter de Vries", "Keizersgracht 123", "2e verdieping",
                                   "1015 CJ Amsterdam", "Netherlands"},
                                  {"Jean Tremblay", "24 Sussex Drive", "Ottawa ON K1M 1M4",
                                   "Canada"}}
            << 0 << "mardex: 1 row without an address was skipped";
        // Grace Hopper has a state but no postcode, so her town line must end at \"VA\" with
        // nothing after it.
        QTest::newRow("address book csv: numbered addresses")
            << dir + "google.csv"
            << QList<QStringList>{{"Taro Yamada", "1-1 Chiyoda", "Chiyoda-ku, Tokyo 100-8111",
                                   "Japan"},
                                  {"Ada Lovelace", "Analytical Engines Ltd", "12 St James's Square",
                                   "Flat 3", "London", "SW1Y 4JH", "United Kingdom"},
                                  {"Grace Hopper", "1 Navy Yard", "Arlington, VA", "US"}}
            << 0 << "";
        QTest::newRow("vcard in utf-16 without a byte-order mark")
            << dir + "apple_utf16be.vcf"
            << QList<QStringList>{{"Jürgen Müller", "Bäckerei Süß", "Hauptstraße 5",
                                   "80331 München", "Deutschland"},
                                  {"Femke Jansen", "Damrak 1", "1012 LG Amsterdam", "Nederland"}}
            << 0 << "";
        QTest::newRow("vcard 2.1 in shift_jis, the japanese order")
            << dir + "docomo_sjis.vcf"
            << QList<QStringList>{{"日本", "〒100-8994", "東京都千代田区", "丸の内2-7-2",
                                   "株式会社サンプル", "山田 太郎"}}
            << 0 << "";
        // Marcus Webb's address has twelve lines and the label takes ten, so the last three before
        // the town are joined by commas: 12 - 3 + 1 = 10. Nothing is lost, so no message is
        // expected.
        QTest::newRow("vcard 4.0: the name for everyone, the label parameter, a long address")
            << dir + "vcard40.vcf"
            << QList<QStringList>{{"Hiroshi Tanaka", "4-2-8 Shibakoen", "Minato-ku, Tokyo 105-0011",
                                   "Japan"},
                                  {"Mr Schmidt", "Unter den Linden 77", "10117 Berlin", "Germany"},
                                  {"Marcus Webb", "Webb & Partners, Litigation", "500 Main Street",
                                   "Back entrance", "Loading dock 2", "Gate 4", "Building A",
                                   "Floor 3, Room 301, PO Box 7", "Springfield, IL 62704", "USA"}}
            << 0 << "";
        QTest::newRow("vcard 2.1 with only a label")
            << dir + "vcard21_label.vcf"
            << QList<QStringList>{{"Claire Dubois", "Rue de la Loi 16", "1000 Bruxelles",
                                   "Belgique"}}
            << 0 << "mardex: 1 contact without an address was skipped";
        QTest::newRow("plain text in windows-1252")
            << dir + "windows1252.txt"
            << QList<QStringList>{{"Müller Hans", "Straße 5", "8000 München"},
                                  {"René François", "12 rue de l'Église", "75004 Paris"}}
            << 0
            << "mardex: windows1252.txt is not in UTF-8; it was read as Windows-1252 (Western "
               "European)";
        // Here nothing is joined: the lines after the tenth are dropped, and the message names the
        // label by its first line.
        QTest::newRow("fifteen columns without a header: ten lines, and said")
            << dir + "headerless15.csv"
            << QList<QStringList>{{"Dr. Eleanor Vance", "Hill House Foundation",
                                   "Archive Department", "Building 4", "Room 12", "Shelf 7",
                                   "Box 3", "Folder 9", "Item 27", "Sheet 2"}}
            << 0 << "mardex: 1 label had lines cut: Dr. Eleanor Vance";
        // A refusal ends with status 1 and no labels. This message carries the path as it was
        // given to --print, while the one about the encoding has only the file's name.
        QTest::newRow("a header of e-mail columns is refused")
            << dir + "roundcube.csv" << QList<QStringList>{} << 1
            << "mardex: no column of " + dir +
                   "roundcube.csv is a name or an address (columns: Primary Email, Secondary "
                   "Email, Nickname)";
    }
    void corpusPrintsAsWritten() {
        QFETCH(QString, file);
        QFETCH(QList<QStringList>, labels);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile ini(dir.filePath("Mardex.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The sheet is written as definition 0, the one that --label-def 0 picks below.
        // printedLabels has the measures of this sheet built in, so the two must be changed
        // together.
        ini.write(QByteArray("[Mardex]\n") + kCorpusSheet +
                  "\nSaveSerialNumberValue=0\nSerialNumber=0\n");
        // Closing writes out what is still buffered; the program started below must find the
        // settings complete.
        ini.close();
        QString pdf = dir.filePath("labels.pdf");
        MardexRun r = runMardex(dir.path(), {"--print", file, "--output", pdf, "--label-def", "0"});
        QCOMPARE(r.status, status);
        // An empty message asks for a silent run. Otherwise the line feed is part of the search,
        // so the text must reach the end of its line, though other lines may stand beside it.
        if (message.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        else
            QVERIFY2(r.err.contains(message + "\n"), qPrintable(r.err));
        // A refused file must leave no PDF behind, not even an empty one, and there is nothing to
        // read back.
        if (status != 0) {
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        QVector<PdfWord> words;
        QVERIFY(readPdfWords(pdf, words));
        bool inside = true;
        QString where;
        // printedLabels runs inside this comparison and sets inside and where, so the check of
        // inside has to come after it.
        QCOMPARE(sortedLabels(printedLabels(words, &inside, &where)), sortedLabels(labels));
        QVERIFY2(inside, qPrintable(where));
    }

    // A line wider than its label: the font is made smaller until it fits (a company name of
    // 58 characters), and at the floor of 6 points a line of 200 characters is cut after its
    // last whole word that fits, the label counted; every word stays inside its label.
    void widthFittedThenCutAtAWord() {
        QTemporaryDir dir;
        QFile ini(dir.filePath("Mardex.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[Mardex]\n") + kCorpusSheet +
                  "\nSaveSerialNumberValue=0\nSerialNumber=0\n");
        ini.close();
        // Prints one export into a PDF named after it and reads the words back. It is true only
        // when the run ended with status 0 and the PDF could be read; err is filled either way, so
        // the caller can look at the messages.
        auto print = [&](const char* name, QVector<PdfWord>& words, QString& err) {
            QString pdf = dir.filePath(QString(name) + ".pdf");
            MardexRun r =
                runMardex(dir.path(), {"--print", FIXTURES_DIR "/exports/" + QString(name),
                                       "--output", pdf, "--label-def", "0"});
            err = r.err;
            return r.status == 0 && readPdfWords(pdf, words);
        };
        QVector<PdfWord> plain, wide, longest;
        QString err;
        // The baseline, a label printed at full size. Its messages aren't checked because this
        // file also holds a contact without an address, which is reported.
        QVERIFY(print("vcard21_label.vcf", plain, err));
        QVERIFY(print("wide_company.vcf", wide, err));
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY(print("long_org.vcf", longest, err));
        QCOMPARE(err, QString("mardex: 1 label had lines cut: Morag Wallace\n"));
        // Takes the box of the first word read from the PDF as the measure of the font size, so it
        // needs at least one word.
        auto height = [](const QVector<PdfWord>& w) { return w.first().yMax - w.first().yMin; };
        // Font sizes as the word boxes show them: smaller for the wider line, 6 points last.
        QVERIFY2(height(wide) < height(plain) * 0.9, qPrintable(QString::number(height(wide))));
        QVERIFY(height(longest) < height(wide));
        // The baseline is taken as 12 points, so the floor of 6 must show boxes half as high. If
        // the plain box is 14 high, 7 is expected and anything between 6.4 and 7.6 passes.
        QVERIFY2(qAbs(height(longest) - height(plain) * 6 / 12) < 0.6,
                 qPrintable(QString("%1 %2").arg(height(longest)).arg(height(plain))));
        bool inside = true;
        QString where;
        // inside isn't checked straight after this call. It is never set back to true, so the
        // check after the next call covers both sheets.
        QList<QStringList> labels = printedLabels(wide, &inside, &where);
        QCOMPARE(labels, (QList<QStringList>{{"Otto Brandt",
                                              "Consolidated Widget Manufacturing and Distribution "
                                              "Company",
                                              "Am Markt 3", "28195 Bremen", "Deutschland"}}));
        labels = printedLabels(longest, &inside, &where);
        QVERIFY2(inside, qPrintable(where));
        QCOMPARE(labels.size(), 1);
        const QStringList& l = labels.first();
        QCOMPARE(l.size(), 6);
        const QString org = "The Honourable Society of Free Lighthouse Keepers, Harbour Pilots, "
                            "Coastal Wardens, Lifeboat Volunteers and Assorted Seafaring Folk of "
                            "the Northern Islands and Outer Skerries, Net Menders, Fish keeper";
        // The blank after l[1] proves that the cut fell at the end of a word: \"The Honourable
        // Soc\" would fail, as an \"i\" follows it in org. The sizes make sure that something was
        // cut, but not nearly everything.
        QVERIFY2(l[1].size() > 40 && l[1].size() < org.size() && org.startsWith(l[1] + " "),
                 qPrintable(l[1]));
        // Only the organisation may lose text; the address lines below it must come out whole.
        QCOMPARE(l.mid(2), (QStringList{"1 Pier Road", "Kirkwall", "KW15 1HU", "United Kingdom"}));
    }

    // In the window program the refused file is a message box, and no window opens.
    void refusedHeaderInTheWindowProgram() {
        prepareAddrTest(profile);
        SeamReset();
        SeamEnable(true);
        window = openSelectionOn(FIXTURES_DIR "/exports/roundcube.csv");
        QVERIFY(!window);
        // The refused file must not stay marked as open.
        QCOMPARE(int(addressFileOpen), 0);
        // The loop checks each message box but passes if there is none, so this flag proves that
        // one was shown.
        bool shown = false;
        for (const SeamShown& s : SeamLog())
            if (s.kind == SeamKind::MessageBox) {
                shown = true;
                QCOMPARE(QString::fromStdString(s.caption), QString("ERROR"));
                // Only the part from the file's name on is compared, which leaves the folder
                // before it open.
                QVERIFY2(QString::fromStdString(s.text).contains(
                             "roundcube.csv is a name or an address (columns: Primary Email"),
                         s.text.c_str());
            }
        QVERIFY(shown);
    }
    // --print takes CSV and vCard files; the skipped card is said on standard error.
    void printFromTheCommandLine() {
        QTemporaryDir dir;
        QFile ini(dir.filePath("Mardex.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A different sheet from kCorpusSheet, so the measures in printedLabels don't fit it. The
        // test therefore looks only for words, wherever they stand on the page.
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
        // The list is searched for whole words: \"Chicago,\" must be found with its comma, and
        // \"No\" is missing even if some longer word begins with it.
        QVERIFY2(texts.contains("Baker") && texts.contains("Chicago,") && !texts.contains("No"),
                 qPrintable(texts.join(' ')));

        // The second run uses the same settings but its own output file, so words of the first PDF
        // can't be mistaken for its result.
        pdf = dir.filePath("rows.pdf");
        r = runMardex(dir.path(), {"--print", FIXTURES_DIR "/contacts_spreadsheet.csv", "--output",
                                   pdf, "--label-def", "0"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        words.clear();
        QVERIFY(readPdfWords(pdf, words));
        // The loop below appends, so without this the words of the vCard run would still be in the
        // list.
        texts.clear();
        for (const PdfWord& w : words)
            texts << w.text;
        // 555-0100 is in none of the entries exportsIntoEntries expects from this file, so finding
        // it would mean that a column outside the address was printed.
        QVERIFY2(texts.contains("Globex") && texts.contains("Portland,") &&
                     !texts.contains("555-0100"),
                 qPrintable(texts.join(' ')));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it; without that the meta-object, through which Qt Test finds the slots, would not be built in.
QTEST_MAIN(TestAddrSource)
#include "test_addrsource.moc"
