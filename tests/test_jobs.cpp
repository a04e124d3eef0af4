// mardex --print --jobs: a long job shared among processes prints the document one process
// prints, word for word and number for number, and a worker that is killed or a job that is
// interrupted leaves no PDF, no parts and the serial numbers unused.
#include "support/profile.h"
#include "support/runmardex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

const QByteArray kProfile = "[Mardex]\nLabelDef0=TEST,T10,2,5,1,4,0,.2,.5,.15\n"
                            "SaveSerialNumberValue=1\nSerialNumberStart=100\n";

// Entries of two to four lines: the fitted font follows the fullest label so far. With
// american set, most end in a town line with a ZIP code, and some hold a line too long for
// any label.
void writeAddresses(const QString& path, int count, bool american = false) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QByteArray all;
    for (int i = 0; i < count; ++i) {
        all += "Person " + QByteArray::number(i * 7919 % count) + "\r\n" +
               QByteArray::number(i % 97 + 1) + " Some Street\r\n";
        if (i % 5 == 0) all += "Flat " + QByteArray::number(i % 13) + "\r\n";
        if (i == count / 2) all += "Far Town\r\n";
        if (american && i % 37 == 0)
            all +=
                QByteArray("The Department of Long Names and Longer Titles ").repeated(3) + "\r\n";
        if (american && i % 4 != 0)
            all += "Springfield, IL 627" + QByteArray::number(10 + i % 80) + "\r\n\r\n";
        else
            all += "Town " + QByteArray::number(i % 31) + "\r\n\r\n";
    }
    f.write(all);
}

// pdftotext -bbox of a document, without its creation date.
QByteArray wordBoxes(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    if (!p.waitForFinished(300000)) return "pdftotext did not finish";
    QByteArray out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.contains("CreationDate")) out += line + '\n';
    return out;
}

// The fonts of a document as pdffonts lists them: name and kind, without their object numbers.
QByteArrayList fontsOf(const QString& pdf) {
    QProcess p;
    p.start("pdffonts", {pdf});
    if (!p.waitForFinished(60000)) return {"pdffonts did not finish"};
    QByteArrayList out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n').mid(2))
        if (!line.trimmed().isEmpty()) out << line.left(70).simplified();
    return out;
}

// The worker processes of pid (its children).
QList<qint64> childrenOf(qint64 pid) {
    QProcess p;
    p.start("pgrep", {"-P", QString::number(pid)});
    p.waitForFinished();
    QList<qint64> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty()) out << line.trimmed().toLongLong();
    return out;
}

} // namespace

class TestJobs : public QObject {
    Q_OBJECT
    ProfileFolder files;
    QString tmp() { return files.path("tmp"); }

    // A run of --print on a profile of its own; the serial number start it left.
    MardexRun print(const QString& name, const QStringList& extra, QByteArray* serialAfter) {
        QString dir = files.path(name.toUtf8().constData());
        QDir().mkpath(dir);
        QFile ini(dir + "/Mardex.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(kProfile);
        ini.close();
        QStringList args{"--print",     files.path("addresses.lbl"),
                         "--output",    dir + "/labels.pdf",
                         "--label-def", "0"};
        MardexRun r = runMardex(dir, args + extra, true, dir);
        QFile back(dir + "/Mardex.ini");
        back.open(QIODevice::ReadOnly);
        for (const QByteArray& line : back.readAll().split('\n'))
            if (line.startsWith("SerialNumberStart=")) *serialAfter = line;
        return r;
    }

    // Starts a shared job of 25,000 labels that takes some seconds; waits for its workers.
    void startLongJob(QProcess& p, QList<qint64>& workers) {
        writeAddresses(files.path("addresses.lbl"), 25000);
        QProcessEnvironment env = mardexEnvironment(files.dir(), true);
        env.insert("TMPDIR", tmp());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(files.dir());
        p.start(MARDEX_BINARY, {"--print", files.path("addresses.lbl"), "--output", "labels.pdf",
                                "--label-def", "0", "--jobs", "4", "--copies", "3"});
        QVERIFY(p.waitForStarted());
        QElapsedTimer t;
        t.start();
        while (workers.size() < 4 && t.elapsed() < 20000 && p.state() == QProcess::Running) {
            QTest::qWait(50);
            workers = childrenOf(p.processId());
        }
        QCOMPARE(workers.size(), 4);
    }

    void expectNothingLeft(QProcess& p, int status) {
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        QVERIFY(!QFile::exists(files.path("labels.pdf")));
        QDir leftovers(files.dir());
        QCOMPARE(leftovers.entryList({"*.part", ".*.part"}, QDir::Files | QDir::Hidden),
                 QStringList());
        QStringList left = QDir(tmp()).entryList({"mardex-*"}, QDir::AllEntries | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(",")));
        // Nothing was delivered: the serial numbers the job claimed are given back.
        QFile ini(files.path("Mardex.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY2(ini.readAll().contains("SerialNumberStart=100\n"), "serial start unchanged");
    }

  private slots:
    void init() {
        QVERIFY(files.fresh());
        QVERIFY(files.put("Mardex.ini", kProfile));
        QDir().mkpath(tmp());
    }

    void sharedJobPrintsWhatOneProcessPrints_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("american");
        QTest::newRow("2,000, collated copies, start label")
            << 2000 << QStringList{"--copies", "2", "--start-at", "3"} << false;
        QTest::newRow("25,000, start label") << 25000 << QStringList{"--start-at", "4"} << false;
        // What the workers count (labels without a ZIP code, lines cut) is said as one process
        // says it.
        QTest::newRow("2,000, bar codes")
            << 2000 << QStringList{"--barcode", "imb", "--imb", "123456,040,00"} << true;
        QTest::newRow("2,000, lines cut") << 2000 << QStringList{} << true;
    }

    void sharedJobPrintsWhatOneProcessPrints() {
        QFETCH(int, entries);
        QFETCH(QStringList, options);
        QFETCH(bool, american);
        writeAddresses(files.path("addresses.lbl"), entries, american);
        QByteArray serialOne, serialShared;
        MardexRun one = print("one", options + QStringList{"--jobs", "1"}, &serialOne);
        QCOMPARE(one.status, 0);
        MardexRun shared = print("shared", options + QStringList{"--jobs", "7"}, &serialShared);
        QVERIFY2(shared.status == 0, qPrintable(shared.err));
        QByteArray a = wordBoxes(files.path("one/labels.pdf")),
                   b = wordBoxes(files.path("shared/labels.pdf"));
        QVERIFY(a.count("<page ") > 40);
        QVERIFY(a.contains(">QuillSW100<"));
        QVERIFY2(a == b, "the shared job's words and boxes equal the one process's");
        // Each font once, as in one process's document (not once for every worker).
        QByteArrayList fonts = fontsOf(files.path("one/labels.pdf"));
        QVERIFY(!fonts.isEmpty());
        QCOMPARE(fontsOf(files.path("shared/labels.pdf")), fonts);
        QVERIFY(!serialOne.isEmpty());
        QCOMPARE(serialShared, serialOne);
        QCOMPARE(shared.err, one.err);
        if (american)
            QVERIFY2(one.err.contains(options.isEmpty() ? "labels had lines cut: Person"
                                                        : "labels had no ZIP code"),
                     qPrintable(one.err));
    }

    void killedWorkerSpoilsTheWholeDocument() {
        QProcess p;
        QList<qint64> workers;
        startLongJob(p, workers);
        ::kill(static_cast<pid_t>(workers[1]), SIGKILL);
        expectNothingLeft(p, 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("nothing was printed"));
        // The other workers were stopped too.
        for (qint64 w : workers)
            QVERIFY2(::kill(static_cast<pid_t>(w), 0) != 0, "worker still running");
    }

    void killedJobLeavesNothingRunningAndItsPartsGoWithTheNext() {
        QProcess p;
        QList<qint64> workers;
        startLongJob(p, workers);
        p.kill();
        QVERIFY(p.waitForFinished(30000));
        // The workers end with the job.
        QElapsedTimer t;
        t.start();
        auto running = [&] {
            for (qint64 w : workers)
                if (::kill(static_cast<pid_t>(w), 0) == 0) return true;
            return false;
        };
        while (running() && t.elapsed() < 10000)
            QTest::qWait(50);
        QVERIFY2(!running(), "a worker outlived its job");
        QCOMPARE(QDir(tmp()).entryList({"mardex-parts-*"}, QDir::Dirs).size(), 1);
        // The next shared job sweeps the folder the killed one left.
        writeAddresses(files.path("small.lbl"), 1300);
        QProcessEnvironment env = mardexEnvironment(files.dir(), true);
        env.insert("TMPDIR", tmp());
        QProcess next;
        next.setProcessEnvironment(env);
        next.setWorkingDirectory(files.dir());
        next.start(MARDEX_BINARY, {"--print", files.path("small.lbl"), "--output", "small.pdf",
                                   "--label-def", "0", "--jobs", "2"});
        QVERIFY(next.waitForFinished(120000));
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(QDir(tmp()).entryList({"mardex-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void interruptAbandonsTheSharedDocument() {
        QProcess p;
        QList<qint64> workers;
        startLongJob(p, workers);
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        expectNothingLeft(p, 130);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("interrupted"));
    }
};

QTEST_GUILESS_MAIN(TestJobs)
#include "test_jobs.moc"
