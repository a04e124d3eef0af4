// Reading address files into list entries, splitting entries into lines, and the lines of a
// typed address.
#include "addresses/addredit.h"
#include "addresses/addrfile.h"
#include "common/state.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace {

std::vector<std::string> entriesOf(const QByteArray& bytes) {
    QTemporaryDir dir;
    QString path = dir.filePath("a.lbl");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {"cannot write fixture"};
    f.write(bytes);
    f.close();
    std::vector<std::string> out;
    HFILE h = _lopen(path.toLocal8Bit().constData(), OF_READ);
    if (h == HFILE_ERROR) return {"cannot open fixture"};
    readAddressEntries(h, [&](const std::string& e) { out.push_back(e); });
    _lclose(h);
    return out;
}

QStringList q(const std::vector<std::string>& v) {
    QStringList l;
    for (const std::string& s : v) l << QString::fromStdString(s);
    return l;
}

} // namespace

class TestAddrText : public QObject {
    Q_OBJECT
private slots:
    void readLineCounts() {
        QTemporaryDir dir;
        QFile f(dir.filePath("l.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Jane Doe\r\n\tx");
        f.close();
        HFILE h = _lopen(dir.filePath("l.txt").toLocal8Bit().constData(), OF_READ);
        char buf[100];
        QCOMPARE(readTextLine(h, buf, 99), 9);
        QCOMPARE(QString(buf), QString("Jane Doe"));
        QCOMPARE(readTextLine(h, buf, 99), 1); // the line feed
        QCOMPARE(readTextLine(h, buf, 99), 1); // the tab
        QCOMPARE(readTextLine(h, buf, 99), 0); // "x" without an end is dropped
        QCOMPARE(QString(buf), QString());
        _lclose(h);
    }

    void records_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("crlf, one blank line")
            << QByteArray("Jane Doe\r\n12 Main St\r\nSpringfield\r\n\r\nBob\r\nElm Rd\r\n")
            << QStringList{"Jane Doe ** 12 Main St ** Springfield", "Bob ** Elm Rd"};
        QTest::newRow("lf, one blank line joins")
            << QByteArray("Jane\nMain\n\nBob\nElm\n")
            << QStringList{"Jane ** Main ** Bob ** Elm"};
        QTest::newRow("lf, two blank lines")
            << QByteArray("Jane\nMain\n\n\nBob\nElm\n") << QStringList{"Jane ** Main", "Bob ** Elm"};
        QTest::newRow("blank runs add nothing")
            << QByteArray("\r\n\r\n\r\nJane\r\n\r\n\r\n\r\n\r\nBob\r\n\r\n\r\n")
            << QStringList{"Jane", "Bob"};
        QTest::newRow("line of blanks is a line")
            << QByteArray("Jane\r\n   \r\nBob\r\n") << QStringList{"Jane **     ** Bob"};
        QTest::newRow("tab splits a line") << QByteArray("Jane\tDoe\r\n")
                                           << QStringList{"Jane ** Doe"};
        QTest::newRow("last line without end dropped")
            << QByteArray("Jane\r\nMain") << QStringList{"Jane"};
        QTest::newRow("99 bytes then crlf ends the record")
            << QByteArray(99, 'a') + "\r\nBob\r\n" << QStringList{QString(99, 'a'), "Bob"};
        QTest::newRow("150 bytes make two lines")
            << QByteArray(150, 'b') + "\r\n" << QStringList{QString(99, 'b') + " ** " + QString(51, 'b')};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("binary")
            << QByteArray("\x00\x01\x02\x03\x00\x00\x00\xff\xfe", 9) << QStringList{};
        // Bytes from 0x80 up are text; a cut at 99 bytes keeps a character whole.
        QTest::newRow("utf-8 names") << QByteArray("Ren\xc3\xa9 M\xc3\xbcller\r\n")
                                     << QStringList{QString::fromUtf8("René Müller")};
        QTest::newRow("utf-8 at the cut")
            << QByteArray(98, 'c') + "\xc3\xa9" + "d\r\n"
            << QStringList{QString(98, 'c') + " ** " + QString::fromUtf8("éd")};
        QByteArray eleven;
        for (int i = 0; i < 11; ++i) eleven += "L" + QByteArray::number(i) + "\r\n";
        QTest::newRow("more than ten lines go on in a new entry")
            << eleven
            << QStringList{"L0 ** L1 ** L2 ** L3 ** L4 ** L5 ** L6 ** L7 ** L8 ** L9", "L10"};
    }
    void records() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QCOMPARE(q(entriesOf(file)), entries);
    }

    void longEntriesKeptWhole() {
        QByteArray file;
        for (int i = 0; i < 10; ++i) file += QByteArray(99, char('a' + i)) + "\r";
        file += "\r\r";
        std::vector<std::string> e = entriesOf(file);
        QCOMPARE(e.size(), size_t(1));
        QCOMPARE(e[0].size(), size_t(10 * 99 + 9 * 4));
    }

    void unreadableFile() {
        HFILE h = _lopen("/nonexistent/file.lbl", OF_READ);
        QCOMPARE(h, HFILE_ERROR);
        std::vector<std::string> out;
        readAddressEntries(h, [&](const std::string& e) { out.push_back(e); });
        QVERIFY(out.empty());
    }

    void splitting_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("three lines") << "Jane Doe ** 12 Main St ** Springfield"
                                     << QStringList{"Jane Doe ", "12 Main St ", "Springfield"};
        QTest::newRow("one line") << "Bob" << QStringList{"Bob"};
        QTest::newRow("asterisk in a line") << "Unit *7B Street"
                                            << QStringList{"Unit ", " Street"};
        QTest::newRow("asterisk at the end") << "Bob *" << QStringList{"Bob ", ""};
        QTest::newRow("at most ten lines") << "a*  b*  c*  d*  e*  f*  g*  h*  i*  j*  k*  l"
                                           << QStringList{"a", "b", "c", "d", "e", "f", "g", "h",
                                                          "i", "j"};
    }
    void splitting() {
        QFETCH(QString, entry);
        QFETCH(QStringList, lines);
        QCOMPARE(q(splitEntryLines(entry.toUtf8().constData())), lines);
    }

    void formatting_data() {
        QTest::addColumn<QStringList>("fields"); // name a1 a2 city state country postal attn
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("five lines")
            << QStringList{"J. Smith", "Main Street 1", "", "Springfield", "IL", "USA", "12345", "Sales"}
            << QStringList{"Attn: Sales", "J. Smith", "Main Street 1", "Springfield, IL 12345", "USA"};
        QTest::newRow("all empty") << QStringList{"", "", "", "", "", "", "", ""} << QStringList{};
        QTest::newRow("attention only") << QStringList{"", "", "", "", "", "", "", "Bob"}
                                        << QStringList{"Attn: Bob"};
        QTest::newRow("state only") << QStringList{"", "", "", "", "IL", "", "", ""}
                                    << QStringList{", IL "};
        QTest::newRow("city alone keeps separators") << QStringList{"", "", "", "Rome", "", "", "", ""}
                                                     << QStringList{"Rome,  "};
        QTest::newRow("no city line") << QStringList{"N", "A1", "", "", "", "Peru", "", ""}
                                      << QStringList{"N", "A1", "Peru"};
        QString longCity = QString(49, 'c') + ", " + QString(34, 's') + " " + QString(19, 'p');
        QTest::newRow("city line cut to 99")
            << QStringList{"", "", "", QString(49, 'c'), QString(34, 's'), "", QString(19, 'p'), ""}
            << QStringList{longCity.left(99)};
    }
    void formatting() {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, lines);
        addressRecord = AddressRecord();
        addressRecord.name = fields[0].toUtf8().constData();
        addressRecord.address1 = fields[1].toUtf8().constData();
        addressRecord.address2 = fields[2].toUtf8().constData();
        addressRecord.city = fields[3].toUtf8().constData();
        addressRecord.state = fields[4].toUtf8().constData();
        addressRecord.country = fields[5].toUtf8().constData();
        addressRecord.postalCode = fields[6].toUtf8().constData();
        addressRecord.attention = fields[7].toUtf8().constData();
        std::memset(addressLines, 'x', sizeof addressLines);
        int n = formatAddressLines();
        QStringList got;
        for (int i = 0; i < n; ++i) got << QString(addressLines[i]);
        QCOMPARE(got, lines);
        QCOMPARE(addressLines[n][0], '\0');
    }

    void requiredFieldMessages() {
        int empty[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int filled[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        for (int16_t& f : requiredFields) f = 0;
        QVERIFY(!requiredFieldMessage(empty));
        requiredFields[0] = requiredFields[6] = 1;
        QCOMPARE(QString(requiredFieldMessage(empty)), QString("Name not entered"));
        QVERIFY(!requiredFieldMessage(filled));
        for (int16_t& f : requiredFields) f = 0;
        requiredFields[5] = 1;
        QCOMPARE(QString(requiredFieldMessage(empty)), QString("Street not entered"));
        requiredFields[5] = 0;
        requiredFields[7] = 1;
        QCOMPARE(QString(requiredFieldMessage(empty)), QString("Postal code not entered"));
        for (int16_t& f : requiredFields) f = 0;
    }
};

QTEST_GUILESS_MAIN(TestAddrText)
#include "test_addrtext.moc"
