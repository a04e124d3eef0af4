// Reading address files into list entries, splitting entries into lines, and the lines of a
// typed address.
#include "addresses/addredit.h"
#include "addresses/addrfile.h"
#include "common/state.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Where a row's bytes come from: a plain file, a sparse file whose tail starts at 4 GiB, or a
// FIFO that a writer fills while the reader reads.
enum Kind { PlainFile, SparseFile, Fifo };

// The result starts as ADDRESSES_FAILED, so when readBack returns early because its set-up failed,
// the row fails on the result: no row of records expects that value.
struct ReadBack {
    AddressRead result = ADDRESSES_FAILED;
    std::vector<std::string> entries;
};

// The cast comes before the shift because shifting a 32-bit int by 32 is undefined. The value is
// 4294967296, the first offset that a 32-bit position wraps to 0.
const qint64 kFourGiB = qint64(1) << 32;

// Puts the bytes on disk or in a FIFO, runs readAddressEntries over them and collects what its
// callback receives. The temporary directory is removed when the function returns, so the handle
// must be closed and the writer finished by then.
ReadBack readBack(Kind kind, const QByteArray& bytes, const QByteArray& tail = QByteArray()) {
    QTemporaryDir dir;
    QByteArray path = dir.filePath("a.lbl").toLocal8Bit();
    ReadBack out;
    std::thread writer;
    if (kind == Fifo) {
        // This return must come before the thread is started, since destroying a joinable
        // std::thread terminates the program.
        if (mkfifo(path.constData(), 0600) != 0) return out;
        // Two writes with a pause between, so the reader meets the pipe empty once.
        writer = std::thread([path, bytes] {
            // Opening a FIFO for writing blocks until the other end is open for reading. On the
            // reader's own thread it would never return, hence the separate writer.
            int fd = ::open(path.constData(), O_WRONLY);
            if (fd < 0) return;
            // The second write takes size minus half, so an odd length loses no byte. The "stream"
            // row has 37 bytes: 18 go first and 19 after the pause, which cuts "12 Main St" after
            // "12 Mai". The reader has to join the two parts into one line.
            qsizetype half = bytes.size() / 2;
            (void)!::write(fd, bytes.constData(), static_cast<size_t>(half));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            (void)!::write(fd, bytes.constData() + half, static_cast<size_t>(bytes.size() - half));
            ::close(fd);
        });
    } else {
        // The file object lives only in this block. Its destructor flushes and closes it, so the
        // bytes are on disk before _lopen opens the same path.
        QFile f(QString::fromLocal8Bit(path));
        if (!f.open(QIODevice::WriteOnly)) return out;
        f.write(bytes);
        // resize makes a hole that reads as NUL bytes up to 4 GiB, and the tail is written right
        // behind it. If any of the three steps fails, for example on a file system that can't hold
        // such a file, the result stays ADDRESSES_FAILED.
        if (kind == SparseFile &&
            !(f.resize(kFourGiB) && f.seek(kFourGiB) && f.write(tail) == tail.size()))
            return out;
    }
    // The handle isn't checked here. An HFILE_ERROR goes on to the reader, which answers
    // ADDRESSES_FAILED, as unreadableFile expects; only the close needs a valid handle.
    HFILE h = _lopen(path.constData(), OF_READ);
    out.result = readAddressEntries(h, [&](const std::string& e) { out.entries.push_back(e); });
    if (h != HFILE_ERROR) _lclose(h);
    // Only the FIFO kind has started a thread. It must be joined before writer goes out of scope.
    if (writer.joinable()) writer.join();
    return out;
}

// Drops the result, so a failed set-up shows up here as an empty vector, the same as a file
// without entries.
std::vector<std::string> entriesOf(const QByteArray& bytes) {
    return readBack(PlainFile, bytes).entries;
}

// Entries are decoded as UTF-8, so expected texts compare as characters whatever encoding the file
// had. As string lists, QCOMPARE can name the first index that differs.
QStringList q(const std::vector<std::string>& v) {
    QStringList l;
    for (const std::string& s : v)
        l << QString::fromStdString(s);
    return l;
}

} // namespace

// Lets the enum be a column type for addColumn and QFETCH. The macro specialises a Qt template, so
// it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(AddressRead)

class TestAddrText : public QObject {
    Q_OBJECT
  private slots:
    // Pins down the return value of readTextLine, which isn't the number of bytes consumed. "Jane
    // Doe" with CR LF gives 8 + 2 = 10 and "Ann" with CR gives 3 + 1 = 4. Three tabs give 1, and a
    // final "x" without an end gives 2. That keeps 1 for an empty read and 0 for the end of the
    // file.
    void readLineCounts() {
        QTemporaryDir dir;
        QFile f(dir.filePath("l.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Jane Doe\r\nAnn\rBob\n\t\t\tx");
        // Closing flushes the buffered text, which has to happen before the file is opened again
        // for reading.
        f.close();
        HFILE h = _lopen(dir.filePath("l.txt").toLocal8Bit().constData(), OF_READ);
        AddressSource source;
        openAddressSource(source, h);
        // One byte more than the limit of 99 passed below, to leave room for the terminating NUL
        // that QString(buf) relies on.
        char buf[100];
        LineEnd end;
        QCOMPARE(readTextLine(source, buf, 99, &end), 10); // CR LF is one line end
        QCOMPARE(QString(buf), QString("Jane Doe"));
        QCOMPARE(end, LINE_END_NEWLINE);
        QCOMPARE(readTextLine(source, buf, 99, &end), 4);
        QCOMPARE(QString(buf), QString("Ann"));
        QCOMPARE(readTextLine(source, buf, 99, &end), 4);
        QCOMPARE(QString(buf), QString("Bob"));
        QCOMPARE(readTextLine(source, buf, 99, &end), 1); // the run of tabs, one empty read
        QCOMPARE(end, LINE_END_CONTROL);
        QCOMPARE(readTextLine(source, buf, 99, &end), 2); // "x" without an end is still a line
        QCOMPARE(QString(buf), QString("x"));
        QCOMPARE(end, LINE_END_FILE);
        // A read at the end of the file also empties the buffer, so the "x" of the previous read
        // doesn't linger.
        QCOMPARE(readTextLine(source, buf, 99, &end), 0);
        QCOMPARE(QString(buf), QString());
        QCOMPARE(end, LINE_END_FILE);
        _lclose(h);
    }

    void records_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("tail"); // of a sparse file, at 4 GiB
        QTest::addColumn<AddressRead>("result");
        QTest::addColumn<QStringList>("entries");
        const QByteArray none;
        // Shared by the line-end rows: the same two records must come out whichever line ends are
        // used. Lines of a record are joined by a blank, two asterisks and a blank.
        const QStringList two{"Jane Doe ** 12 Main St", "Bob ** Elm Rd"};
        // Line ends: CR LF, LF CR, LF and CR each end one line; one blank line ends a record.
        QTest::newRow("crlf, one blank line")
            << PlainFile << QByteArray("Jane Doe\r\n12 Main St\r\n\r\nBob\r\nElm Rd\r\n") << none
            << ADDRESSES_READ << two;
        QTest::newRow("lf, one blank line")
            << PlainFile << QByteArray("Jane Doe\n12 Main St\n\nBob\nElm Rd\n") << none
            << ADDRESSES_READ << two;
        QTest::newRow("cr, one blank line")
            << PlainFile << QByteArray("Jane Doe\r12 Main St\r\rBob\rElm Rd\r") << none
            << ADDRESSES_READ << two;
        // LF CR after "Bob" has to count as one end. Taken as two, it would make a blank line and
        // split "Elm Rd" off into a third entry.
        QTest::newRow("mixed line ends")
            << PlainFile << QByteArray("Jane Doe\r\n12 Main St\r\rBob\n\rElm Rd\n") << none
            << ADDRESSES_READ << two;
        QTest::newRow("lf cr, one blank line")
            << PlainFile << QByteArray("Jane Doe\n\r12 Main St\n\r\n\rBob\n\rElm Rd\n\r") << none
            << ADDRESSES_READ << two;
        QTest::newRow("lf, two blank lines")
            << PlainFile << QByteArray("Jane Doe\n12 Main St\n\n\nBob\nElm Rd\n") << none
            << ADDRESSES_READ << two;
        QTest::newRow("blank runs add nothing")
            << PlainFile << QByteArray("\r\n\r\n\r\nJane\r\n\r\n\n\n\r\rBob\r\n\r\n\r\n") << none
            << ADDRESSES_READ << QStringList{"Jane", "Bob"};
        // Three blanks are content, unlike an empty line, so the record goes on. The five blanks
        // between the asterisks are the line's three plus one from each joiner.
        QTest::newRow("line of blanks is a line")
            << PlainFile << QByteArray("Jane\r\n   \r\nBob\r\n") << none << ADDRESSES_READ
            << QStringList{"Jane **     ** Bob"};
        // The two tabs make one split, not an empty line between. The tab before CR LF adds no
        // line either, while a line holding just a tab ends the record.
        QTest::newRow("tabs split a line, a line of tabs is blank")
            << PlainFile << QByteArray("Jane\t\tDoe\t\r\n\t\nBob\n") << none << ADDRESSES_READ
            << QStringList{"Jane ** Doe", "Bob"};
        QTest::newRow("last line without end kept")
            << PlainFile << QByteArray("Jane\r\nMain") << none << ADDRESSES_READ
            << QStringList{"Jane ** Main"};
        // A last line of one letter must not be mistaken for an empty read, which would lose "B".
        QTest::newRow("one-letter last line without end")
            << PlainFile << QByteArray("Jane\n\nB") << none << ADDRESSES_READ
            << QStringList{"Jane", "B"};
        // The text fills the 99-byte limit exactly, with its CR LF still to come. If the next read
        // took that CR LF for an empty line, the record would end and "Bob" would become an entry
        // of its own.
        QTest::newRow("99 bytes then crlf end only the line")
            << PlainFile << QByteArray(99, 'a') + "\r\nBob\r\n"
            << none << ADDRESSES_READ << QStringList{QString(99, 'a') + " ** Bob"};
        // 150 bytes are cut into 99 and 51. The cut starts a new line, not a new record.
        QTest::newRow("150 bytes make two lines")
            << PlainFile << QByteArray(150, 'b') + "\n"
            << none << ADDRESSES_READ << QStringList{QString(99, 'b') + " ** " + QString(51, 'b')};
        // Eleven lines, L0 to L10, with no blank line among them: the first ten fill one entry and
        // L10 opens the next.
        QByteArray eleven;
        for (int i = 0; i < 11; ++i)
            eleven += "L" + QByteArray::number(i) + "\n";
        QTest::newRow("more than ten lines go on in a new entry")
            << PlainFile << eleven << none << ADDRESSES_READ
            << QStringList{"L0 ** L1 ** L2 ** L3 ** L4 ** L5 ** L6 ** L7 ** L8 ** L9", "L10"};
        // No content is a successful read with no entries, not a failure.
        QTest::newRow("empty file")
            << PlainFile << QByteArray() << none << ADDRESSES_READ << QStringList{};
        // A byte-order mark is skipped at the start only.
        QTest::newRow("byte-order mark")
            << PlainFile << QByteArray("\xEF\xBB\xBFZoe\n\nAnn \xEF\xBB\xBF\n") << none
            << ADDRESSES_READ << QStringList{"Zoe", QString::fromUtf8("Ann \xEF\xBB\xBF")};
        // UTF-16 (a spreadsheet's "Unicode text"), with or without its mark, is decoded.
        const QString u16 = QString::fromUtf8("Jürgen\r\n1 Oak Lane\r\n\r\nBob\r\n");
        // The bytes are taken in the machine's own order, two per UTF-16 unit. The length is
        // passed explicitly because each ASCII character has a NUL as one of its bytes. Those NULs
        // must not make the file count as binary, as the NUL in the "nul byte" row does.
        const QByteArray le(reinterpret_cast<const char*>(u16.utf16()), u16.size() * 2);
        QTest::newRow("utf-16 without a mark")
            << PlainFile << le << none << ADDRESSES_READ
            << QStringList{QString::fromUtf8("Jürgen ** 1 Oak Lane"), "Bob"};
        QTest::newRow("utf-16 with its mark")
            << PlainFile << QByteArray("\xFF\xFE", 2) + le << none << ADDRESSES_READ
            << QStringList{QString::fromUtf8("Jürgen ** 1 Oak Lane"), "Bob"};
        // Not text: a NUL byte in the first block, or mostly bytes that are no UTF-8.
        QTest::newRow("nul byte") << PlainFile << QByteArray("Jane\r\n\r\nBob\0\r\n", 15) << none
                                  << ADDRESSES_NOT_TEXT << QStringList{};
        // Forty bytes from 0x80 to 0xF5 in steps of 3. From 0xC2 up, each lead byte is followed by
        // a still higher byte, never by a continuation byte, so no valid sequence arises. They
        // outweigh the four ASCII bytes around them, whereas the next row has just three such
        // bytes and passes as text.
        QByteArray noUtf8;
        for (int i = 0; i < 40; ++i)
            noUtf8 += static_cast<char>(0x80 + i * 3);
        QTest::newRow("mostly not utf-8") << PlainFile << "ab\n" + noUtf8 + "\n"
                                          << none << ADDRESSES_NOT_TEXT << QStringList{};
        // A line that is not UTF-8 is Windows-1252, as files written on Windows are.
        QTest::newRow("a few windows-1252 bytes are text")
            << PlainFile << QByteArray("Ren\xe9 M\xfcller\r\nParis \x80 5\r\n") << none
            << ADDRESSES_READ << QStringList{QString::fromUtf8("René Müller ** Paris € 5")};
        // Bytes from 0x80 up are text; a cut at 99 bytes keeps a character whole.
        QTest::newRow("utf-8 names")
            << PlainFile << QByteArray("Ren\xc3\xa9 M\xc3\xbcller\r\n") << none << ADDRESSES_READ
            << QStringList{QString::fromUtf8("René Müller")};
        // The two bytes of the accented letter would be bytes 99 and 100, so the line is cut after
        // 98 and the letter moves whole to the next. The "d" is a separate literal because it is a
        // hex digit and would otherwise be read as part of the escape.
        QTest::newRow("utf-8 at the cut")
            << PlainFile << QByteArray(98, 'c') + "\xc3\xa9" + "d\r\n"
            << none << ADDRESSES_READ
            << QStringList{QString(98, 'c') + " ** " + QString::fromUtf8("éd")};
        // An asterisk is text, in the entry and in the lines split back out of it.
        QTest::newRow("asterisks")
            << PlainFile << QByteArray("Apt *5 B\n**Gate 2\nLeeds *\n") << none << ADDRESSES_READ
            << QStringList{"Apt *5 B ** **Gate 2 ** Leeds *"};
        // A file over 4 GiB is read to its end (its first record ends at its size modulo 2^32;
        // blank lines fill the first block, the hole of NUL bytes starts after it).
        QTest::newRow("over 4 GiB")
            << SparseFile << QByteArray("Ann Archy\n\n") + QByteArray(70000, '\n')
            << QByteArray("Bob Baker\n\n") << ADDRESSES_READ
            << QStringList{"Ann Archy", "Bob Baker"};
        // A FIFO is read as a stream with the same rules, to its writer's end.
        QTest::newRow("stream") << Fifo
                                << QByteArray(
                                       "\xEF\xBB\xBFJane Doe\n12 Main St\n\nBob\r\nElm Rd\r\n")
                                << none << ADDRESSES_READ << two;
    }
    void records() {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, tail);
        QFETCH(AddressRead, result);
        QFETCH(QStringList, entries);
        ReadBack got = readBack(kind, file, tail);
        QCOMPARE(got.result, result);
        QCOMPARE(q(got.entries), entries);
        // The page fill gives back the lines the record had.
        for (const std::string& e : got.entries) {
            // The expected lines come from the entry text through Qt's own split, so
            // splitEntryLines is checked against an independent result. Rows that yield no entries
            // skip this loop.
            QStringList lines = QString::fromStdString(e).split(" ** ").mid(0, CELL_LINES);
            QCOMPARE(q(splitEntryLines(e.c_str())), lines);
        }
    }

    // Ten lines of the full 99 bytes and nine joiners of 4 bytes make 990 + 36 = 1026 bytes, which
    // must arrive as one uncut entry. The extra CRs at the end add nothing.
    void longEntriesKeptWhole() {
        QByteArray file;
        for (int i = 0; i < 10; ++i)
            file += QByteArray(99, char('a' + i)) + "\r";
        file += "\r\r";
        std::vector<std::string> e = entriesOf(file);
        // A failed QCOMPARE leaves the function, so e[0] is reached only when it exists.
        QCOMPARE(e.size(), size_t(1));
        QCOMPARE(e[0].size(), size_t(10 * 99 + 9 * 4));
    }

    // The failed handle is handed over on purpose: the reader must report the failure itself and
    // not call the callback.
    void unreadableFile() {
        HFILE h = _lopen("/nonexistent/file.lbl", OF_READ);
        QCOMPARE(h, HFILE_ERROR);
        std::vector<std::string> out;
        QCOMPARE(readAddressEntries(h, [&](const std::string& e) { out.push_back(e); }),
                 ADDRESSES_FAILED);
        QVERIFY(out.empty());
    }

    void splitting_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("three lines") << "Jane Doe ** 12 Main St ** Springfield"
                                     << QStringList{"Jane Doe", "12 Main St", "Springfield"};
        QTest::newRow("one line") << "Bob" << QStringList{"Bob"};
        QTest::newRow("asterisk in a line") << "Unit *7B Street" << QStringList{"Unit *7B Street"};
        // Only two asterisks with a blank on both sides join lines. The single one after "Bob" and
        // the pair attached to "x" remain text.
        QTest::newRow("asterisks next to a joiner")
            << "Bob * ** **x" << QStringList{"Bob *", "**x"};
        // A joiner with nothing behind it still yields a last, empty line.
        QTest::newRow("joiner at the end") << "Bob ** " << QStringList{"Bob", ""};
        // Each joiner takes one of the five blanks, which leaves a line of three.
        QTest::newRow("line of blanks") << "a **     ** b" << QStringList{"a", "   ", "b"};
        // Every line is split off; the page fill gives a cell the first ten and says so.
        QTest::newRow("more than ten lines")
            << "a ** b ** c ** d ** e ** f ** g ** h ** i ** j ** k ** l"
            << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    }
    void splitting() {
        QFETCH(QString, entry);
        QFETCH(QStringList, lines);
        QCOMPARE(q(splitEntryLines(entry.toUtf8().constData())), lines);
    }

    void formatting_data() {
        QTest::addColumn<QStringList>("fields"); // name a1 a2 city state country postal attn
        QTest::addColumn<QStringList>("lines");
        // Attention moves from last field to first line, and city, state and postal code share a
        // line. The empty second address gives no line, so eight fields become five lines.
        QTest::newRow("five lines")
            << QStringList{"J. Smith", "Main Street 1", "",      "Springfield",
                           "IL",       "USA",           "12345", "Sales"}
            << QStringList{"Attn: Sales", "J. Smith", "Main Street 1", "Springfield, IL 12345",
                           "USA"};
        QTest::newRow("all empty") << QStringList{"", "", "", "", "", "", "", ""} << QStringList{};
        QTest::newRow("attention only")
            << QStringList{"", "", "", "", "", "", "", "Bob"} << QStringList{"Attn: Bob"};
        // The separators are fixed: city, comma and blank, state, blank, postal code. With only
        // the state set, the line keeps the leading ", " and the trailing blank.
        QTest::newRow("state only")
            << QStringList{"", "", "", "", "IL", "", "", ""} << QStringList{", IL "};
        QTest::newRow("city alone keeps separators")
            << QStringList{"", "", "", "Rome", "", "", "", ""} << QStringList{"Rome,  "};
        // With city, state and postal code all empty, the line is left out instead of showing bare
        // separators.
        QTest::newRow("no city line")
            << QStringList{"N", "A1", "", "", "", "Peru", "", ""} << QStringList{"N", "A1", "Peru"};
        // 49 + 2 + 34 + 1 + 19 = 105 characters, so the cut to 99 drops the last six of the postal
        // code and keeps 13.
        QString longCity = QString(49, 'c') + ", " + QString(34, 's') + " " + QString(19, 'p');
        QTest::newRow("city line cut to 99")
            << QStringList{"", "", "", QString(49, 'c'), QString(34, 's'), "", QString(19, 'p'), ""}
            << QStringList{longCity.left(99)};
    }
    void formatting() {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, lines);
        // The record is a global shared by all rows, so it is reset before the fields are set.
        addressRecord = AddressRecord();
        addressRecord.name = fields[0].toUtf8().constData();
        addressRecord.address1 = fields[1].toUtf8().constData();
        addressRecord.address2 = fields[2].toUtf8().constData();
        addressRecord.city = fields[3].toUtf8().constData();
        addressRecord.state = fields[4].toUtf8().constData();
        addressRecord.country = fields[5].toUtf8().constData();
        addressRecord.postalCode = fields[6].toUtf8().constData();
        addressRecord.attention = fields[7].toUtf8().constData();
        // Filling the output with 'x' shows up a missing terminator or an untouched line. The '\0'
        // expected at index n below can then only come from formatAddressLines.
        std::memset(addressLines, 'x', sizeof addressLines);
        int n = formatAddressLines();
        QStringList got;
        for (int i = 0; i < n; ++i)
            got << QString(addressLines[i]);
        QCOMPARE(got, lines);
        QCOMPARE(addressLines[n][0], '\0');
    }

    // A null return means nothing is missing. The flags are a global, so they are cleared before
    // the first check, and again between cases so that one case doesn't answer for another.
    void requiredFieldMessages() {
        int empty[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int filled[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        for (int16_t& f : requiredFields)
            f = 0;
        QVERIFY(!requiredFieldMessage(empty));
        // Two required fields are empty at once, yet a single message comes back, the one for
        // index 0.
        requiredFields[0] = requiredFields[6] = 1;
        QCOMPARE(QString(requiredFieldMessage(empty)), QString("Name not entered"));
        QVERIFY(!requiredFieldMessage(filled));
        for (int16_t& f : requiredFields)
            f = 0;
        requiredFields[5] = 1;
        QCOMPARE(QString(requiredFieldMessage(empty)), QString("Street not entered"));
        // Index 5 is cleared first, so that 7 is the only required field and the message must be
        // its own.
        requiredFields[5] = 0;
        requiredFields[7] = 1;
        QCOMPARE(QString(requiredFieldMessage(empty)), QString("Postal code not entered"));
        for (int16_t& f : requiredFields)
            f = 0;
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAddrText)
#include "test_addrtext.moc"
