// mardex --print, run as a user runs it: PDFs read back, copies, replication, the progress line
// on a terminal, the saved serial number, and every refusal with its exit status.
#include "support/pdfwords.h"
#include "support/profile.h"
#include "support/runmardex.h"
#include "support/sheetprint.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <sys/stat.h>

namespace {

const QString kFile25 = FIXTURES_DIR "/addresses_25.lbl";
const QByteArray kProfile = "[Mardex]\nLabelDef0=TEST,T10,2,5,1,4,0,.2,.5,.15\n";

using Run = MardexRun;

QProcessEnvironment environment(const QString& dir) { return mardexEnvironment(dir, true); }

Run mardex(const QString& dir, const QStringList& args) { return runMardex(dir, args, true, dir); }

// Words of a PDF per page whose text starts with prefix.
std::map<int, QStringList> wordsByPage(const QString& pdf, const QString& prefix,
                                       int* pages = nullptr) {
    QVector<PdfWord> words;
    QVector<PdfPage> pp;
    std::map<int, QStringList> out;
    if (!readPdfWords(pdf, words, &pp)) return out;
    for (const PdfWord& w : words)
        if (w.text.startsWith(prefix)) out[w.page] << w.text;
    if (pages) *pages = pp.size();
    return out;
}

QStringList names(int from, int to) {
    QStringList l;
    for (int n = from; n <= to; ++n)
        l << QString("Name%1").arg(n, 2, 10, QChar('0'));
    return l;
}

} // namespace

class TestBatch : public QObject {
    Q_OBJECT
    ProfileFolder files;
    void profile(const QByteArray& text) { QVERIFY(files.put("Mardex.ini", text)); }
    QByteArray contents(const char* name = "Mardex.ini") { return files.contents(name); }
    QStringList leftovers() {
        return QDir(files.dir()).entryList({"*.pdf", "*.part"}, QDir::Files | QDir::Hidden);
    }

  private slots:
    void init() {
        files.fresh();
        profile(kProfile);
    }

    void printsEveryAddressPageByPage() {
        Run r =
            mardex(files.dir(), {"--print", kFile25, "--output", "labels.pdf", "--label-def", "0"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err)); // no progress line: not a terminal
        int pages = 0;
        std::map<int, QStringList> got = wordsByPage(files.path("labels.pdf"), "Name", &pages);
        QCOMPARE(pages, 3);
        QCOMPARE(got[1], names(1, 10));
        QCOMPARE(got[2], names(11, 20));
        QCOMPARE(got[3], names(21, 25));
        // 25 serial numbers from 12, and the next one kept for the next run.
        std::map<int, QStringList> serials = wordsByPage(files.path("labels.pdf"), "QuillSW");
        QCOMPARE(serials[1].first(), QString("QuillSW12"));
        QCOMPARE(serials[3].last(), QString("QuillSW36"));
        QVERIFY2(contents().contains("SerialNumberStart=37\n"), contents().constData());
    }

    void copiesAndReplication() {
        Run r = mardex(files.dir(), {"--print", kFile25, "--output", "copies.pdf", "--label-def",
                                     "0", "--copies", "2"});
        QCOMPARE(r.status, 0);
        int pages = 0;
        std::map<int, QStringList> got = wordsByPage(files.path("copies.pdf"), "Name", &pages);
        QCOMPARE(pages, 6);
        QCOMPARE(got[4], got[1]);
        QCOMPARE(got[6], names(21, 25));

        r = mardex(files.dir(),
                   {"--print", kFile25, "--output", "one.pdf", "--label-def", "0", "--replicate"});
        QCOMPARE(r.status, 0);
        got = wordsByPage(files.path("one.pdf"), "Name", &pages);
        QCOMPARE(pages, 1);
        QCOMPARE(got[1], QStringList(QVector<QString>(10, "Name01").toList()));
    }

    void defaultPrinterWithoutOptions() {
        // The default printer of win.ini is the PDF printer: the document lands in the home
        // folder, named after the address file, and the run says where.
        QVERIFY(files.putDefaultPrinter(kPdfPrinter));
        Run r = mardex(files.dir(), {"--print", kFile25, "--label-def", "0"});
        QCOMPARE(r.status, 0);
        QCOMPARE(wordsByPage(files.path("addresses_25.lbl.pdf"), "Name")[3], names(21, 25));
        QCOMPARE(r.err, "mardex: printed on the PDF printer into " +
                            files.path("addresses_25.lbl.pdf") + "\n");
    }

    void progressLineOnATerminal() {
        // script(1) gives the program a terminal; its output is the terminal's.
        QProcess p;
        p.setProcessEnvironment(environment(files.dir()));
        p.setWorkingDirectory(files.dir());
        QString command =
            QString("'%1' --print '%2' --output tty.pdf --label-def 0").arg(MARDEX_BINARY, kFile25);
        p.start("script", {"-qec", command, "/dev/null"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        QString tty = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(
            tty.contains(
                "\rmardex: 0 of 3 pages done\rmardex: 1 of 3 pages done\rmardex: 2 of 3 pages done"
                "\rmardex: 3 of 3 pages done"),
            qPrintable(tty));
        QVERIFY(QFile::exists(files.path("tty.pdf")));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QByteArray ok = kProfile;
        QTest::newRow("missing file")
            << QStringList{"--print", "/no/such.lbl", "--output", "x.pdf"} << ok << 1
            << "cannot read the address file /no/such.lbl: No such file or directory";
        QTest::newRow("a folder") << QStringList{"--print", "/tmp", "--output", "x.pdf"} << ok << 1
                                  << "it is a folder";
        // Not text: refused at once, named, for devices that never end as for a program.
        QTest::newRow("a program") << QStringList{"--print", MARDEX_BINARY, "--output", "x.pdf"}
                                   << ok << 1 << MARDEX_BINARY " is not a text address file";
        QTest::newRow("/dev/zero") << QStringList{"--print", "/dev/zero", "--output", "x.pdf"} << ok
                                   << 1 << "mardex: /dev/zero is not a text address file";
        QTest::newRow("/dev/urandom")
            << QStringList{"--print", "/dev/urandom", "--output", "x.pdf"} << ok << 1
            << "mardex: /dev/urandom is not a text address file";
        QTest::newRow("no addresses")
            << QStringList{"--print", FIXTURES_DIR "/empty.lbl", "--output", "x.pdf"} << ok << 1
            << "holds no addresses; nothing was printed";
        QTest::newRow("unknown queue")
            << QStringList{"--print", kFile25, "--printer", "no-such-queue"} << ok << 1
            << "mardex: cannot open printer no-such-queue: there is no such print queue (lpstat -p "
               "lists them)\nmardex: the print job failed";
        QTest::newRow("output folder missing")
            << QStringList{"--print", kFile25, "--output", "/no/such/dir/x.pdf", "--label-def", "0"}
            << ok << 1 << "mardex: cannot write /no/such/dir/x.pdf: No such file or directory";
        QTest::newRow("layout without labels")
            << QStringList{"--print", kFile25, "--output", "x.pdf"}
            << QByteArray("[Mardex]\nInitRows=0\n") << 1 << "has no labels";
        QTest::newRow("definition not listed")
            << QStringList{"--print", kFile25, "--output", "x.pdf", "--label-def", "4"} << ok << 2
            << "not in the list";
        QTest::newRow("output and printer")
            << QStringList{"--print", kFile25, "--output", "x.pdf", "--printer", "q"} << ok << 2
            << "--output and --printer go separately";
        QTest::newRow("no copies")
            << QStringList{"--print", kFile25, "--copies", "0"} << ok << 2 << "from 1 to 9999";
        QTest::newRow("output without print")
            << QStringList{"--output", "x.pdf"} << ok << 2 << "go with --print FILE";
        QTest::newRow("print without file")
            << QStringList{"--print"} << ok << 2 << "--print needs a value";
        QTest::newRow("with show-settings")
            << QStringList{"--print", kFile25, "--show-settings"} << ok << 2 << "go separately";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, ini);
        QFETCH(int, status);
        QFETCH(QString, message);
        profile(ini);
        QByteArray before = contents();
        Run r = mardex(files.dir(), args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(",")));
        QCOMPARE(contents(), before); // no serial number saved when nothing was printed
    }

    void interruptAbandonsTheDocument() {
        QFile big(files.path("big.lbl"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        for (int i = 0; i < 20000; ++i)
            big.write("Person " + QByteArray::number(i) + "\r\nSome Street\r\nTown\r\n\r\n");
        big.close();
        QProcess p;
        p.setProcessEnvironment(environment(files.dir()));
        p.setWorkingDirectory(files.dir());
        profile(kProfile + "SerialNumberStart=100\n");
        p.start(MARDEX_BINARY, {"--print", files.path("big.lbl"), "--output", "big.pdf",
                                "--label-def", "0", "--jobs", "1"});
        QVERIFY(p.waitForStarted());
        QTest::qWait(700);
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("interrupted"));
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(",")));
        // Nothing was delivered, so no serial number was used up.
        QVERIFY2(contents().contains("SerialNumberStart=100\n") ||
                     !contents().contains("SerialNumberStart"),
                 contents().constData());
    }

    void concurrentJobsPrintDisjointSerialRanges() {
        // Two jobs on one profile at the same time: each takes a range of its own.
        profile(kProfile + "SerialNumberStart=32760\n");
        QFile big(files.path("many.lbl"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        for (int i = 0; i < 400; ++i)
            big.write("Person " + QByteArray::number(i) + "\r\nStreet\r\n\r\n");
        big.close();
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            p->setProcessEnvironment(environment(files.dir()));
            p->setWorkingDirectory(files.dir());
        }
        a.start(MARDEX_BINARY,
                {"--print", files.path("many.lbl"), "--output", "a.pdf", "--label-def", "0"});
        b.start(MARDEX_BINARY,
                {"--print", files.path("many.lbl"), "--output", "b.pdf", "--label-def", "0"});
        QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        QSet<int> seen;
        for (const char* pdf : {"a.pdf", "b.pdf"}) {
            QVector<PdfWord> words;
            QVERIFY(readPdfWords(files.path(pdf), words));
            int numbers = 0;
            for (const PdfWord& w : words) {
                int at = w.text.indexOf("QuillSW");
                if (at < 0) continue;
                int n = w.text.mid(at + 7).toInt();
                QVERIFY2(!seen.contains(n), qPrintable(QString("%1 printed twice").arg(n)));
                seen.insert(n);
                ++numbers;
            }
            QCOMPARE(numbers, 400);
        }
        // Past 32,767 without wrapping; together the two ranges are one run of 800 numbers.
        QCOMPARE(*std::min_element(seen.begin(), seen.end()), 32760);
        QCOMPARE(*std::max_element(seen.begin(), seen.end()), 32760 + 799);
        QVERIFY2(contents().contains("SerialNumberStart=33560"), contents().constData());
    }

    void paperByName() {
        Run r = mardex(files.dir(), {"--print", kFile25, "--output", "a5.pdf", "--label-def", "0",
                                     "--paper", "a5"});
        QCOMPARE(r.status, 0);
        QVector<PdfWord> words;
        QVector<PdfPage> pages;
        QVERIFY(readPdfWords(files.path("a5.pdf"), words, &pages));
        QVERIFY(!pages.isEmpty());
        QVERIFY2(std::abs(pages[0].width - 419.5) < 1 && std::abs(pages[0].height - 595.3) < 1,
                 qPrintable(QString("%1 x %2").arg(pages[0].width).arg(pages[0].height)));
        // Without --paper the PDF printer prints on Letter.
        r = mardex(files.dir(), {"--print", kFile25, "--output", "letter.pdf", "--label-def", "0"});
        words.clear();
        pages.clear();
        QVERIFY(readPdfWords(files.path("letter.pdf"), words, &pages));
        QVERIFY(std::abs(pages[0].width - 612) < 1 && std::abs(pages[0].height - 792) < 1);
        r = mardex(files.dir(), {"--print", kFile25, "--output", "x.pdf", "--paper", "Napkin"});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("unknown paper Napkin"), qPrintable(r.err));
    }

    void signalEndsAStreamThatWaits_data() {
        QTest::addColumn<bool>("writer");
        QTest::addColumn<int>("signal");
        // Waiting in the first open for a writer that never comes.
        QTest::newRow("fifo with no writer") << false << int(SIGTERM);
        // Reading a stream that never ends, slowly.
        QTest::newRow("endless stream") << true << int(SIGINT);
    }
    void signalEndsAStreamThatWaits() {
        QFETCH(bool, writer);
        QFETCH(int, signal);
        QByteArray fifo = files.path("fifo.lbl").toLocal8Bit();
        QVERIFY(mkfifo(fifo.constData(), 0600) == 0);
        QProcess p, feed;
        p.setProcessEnvironment(environment(files.dir()));
        p.setWorkingDirectory(files.dir());
        p.start(MARDEX_BINARY, {"--print", fifo, "--output", "fifo.pdf", "--label-def", "0"});
        QVERIFY(p.waitForStarted());
        if (writer) {
            feed.start("sh",
                       {"-c", "while :; do printf 'Name\\nStreet\\n\\n'; sleep 0.01; done > \"$0\"",
                        fifo});
            QVERIFY(feed.waitForStarted());
        }
        QTest::qWait(700);
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(p.processId()), signal);
        bool ended = p.waitForFinished(20000);
        if (writer) {
            feed.kill();
            feed.waitForFinished();
        }
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        QVERIFY2(ended, "the job went on after the signal");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        QVERIFY(QString::fromUtf8(p.readAllStandardError())
                    .contains("interrupted; nothing was printed"));
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(",")));
    }

    void usageNamesThePrintOptions() {
        Run r = mardex(files.dir(), {"--help"});
        QCOMPARE(r.status, 0);
        for (const char* o :
             {"--print FILE", "--output OUT.pdf", "--printer QUEUE", "--copies N", "--replicate"})
            QVERIFY2(r.out.contains(o), o);
    }

    // --start-at 4 on a sheet of ten: the first page holds seven labels from label 4 on, at the
    // places labels 4 to 10 take on a full page; the next pages start at label 1; the serial
    // numbers count the 25 labels printed.
    void startsOnAPartlyUsedSheet() {
        CliFolder f;
        MardexRun r = f.mardex({"--print", kFile25, "--sheet", "5163", "--output", "full.pdf"});
        QCOMPARE(r.status, 0);
        QVERIFY(f.contents().contains("SerialNumberStart=125"));
        r = f.mardex(
            {"--print", kFile25, "--sheet", "5163", "--start-at", "4", "--output", "part.pdf"});
        QCOMPARE(r.status, 0);
        QVERIFY(f.contents().contains("SerialNumberStart=150"));
        std::map<QString, At> full = positions(f.dir.filePath("full.pdf")),
                              part = positions(f.dir.filePath("part.pdf"));
        QCOMPARE(int(part.size()), 25);
        for (int n = 1; n <= 7; ++n) {
            QCOMPARE(part[name(n)].page, 1);
            QCOMPARE(part[name(n)].x, full[name(n + 3)].x);
            QCOMPARE(part[name(n)].y, full[name(n + 3)].y);
        }
        for (int n = 8; n <= 25; ++n) {
            QCOMPARE(part[name(n)].page, n <= 17 ? 2 : 3);
            int onFullPage = (n - 8) % 10 + 1; // label of the page it is on
            QCOMPARE(part[name(n)].x, full[name(onFullPage)].x);
            QCOMPARE(part[name(n)].y, full[name(onFullPage)].y);
        }
        // Serial numbers go on from where the first job left them, seven on the first page.
        std::map<QString, At> serials = positions(f.dir.filePath("part.pdf"), "QuillSW");
        QCOMPARE(int(serials.size()), 25);
        QCOMPARE(serials["QuillSW125"].page, 1);
        QCOMPARE(serials["QuillSW131"].page, 1);
        QCOMPARE(serials["QuillSW132"].page, 2);
        QCOMPARE(serials["QuillSW125"].x > part[name(1)].x, true);
    }
};

QTEST_GUILESS_MAIN(TestBatch)
#include "test_batch.moc"
