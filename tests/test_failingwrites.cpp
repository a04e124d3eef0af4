// Writes that cannot succeed lose nothing and say so: a full disk, a read-only folder, links
// that belong to someone else and paths the system refuses, for the profile and for the PDF;
// runs killed half-way through "use as default", two runs at once, and files left by killed
// jobs. The cases that need root (mounting a small tmpfs, handing a file to another user) are
// skipped with a message where that is not permitted.
#include "support/pdfwords.h"
#include "support/runmardex.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kFile25 = FIXTURES_DIR "/addresses_25.lbl";
// Two sheets; the start-up default is sheet A.
const QByteArray kProfile =
    "[Mardex]\n"
    "LabelDef0=AAA,A1,2,5,1,4,1,.2,.5,.15\n"
    "LabelDef1=BBB,B2,3,7,1.5,2.5,1,.1,.4,.2\n"
    "InitProductCode=A1\nInitBrand=AAA\nInitCols=2\nInitRows=5\nInitType=0\n"
    "FE=nnnnnnnnnn;\nInitWidth=4\nInitHeight=1\n";
const char* const kInitKeys[] = {"InitProductCode", "InitBrand", "InitCols",  "InitRows",
                                 "InitType",        "InitWidth", "InitHeight"};
const QStringList kSheetA = {"A1", "AAA", "2", "5", "0", "4", "1"};
const QStringList kSheetB = {"B2", "BBB", "3", "7", "0", "2.5", "1.5"};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList initValues(const QByteArray& ini) {
    QStringList out;
    for (const char* key : kInitKeys) {
        QRegularExpression re(QString("^%1=(.*)$").arg(key), QRegularExpression::MultilineOption);
        QRegularExpressionMatch m = re.match(QString::fromUtf8(ini));
        out << (m.hasMatch() ? m.captured(1) : QString("<missing>"));
    }
    return out;
}

QStringList parts(const QString& dir) {
    return QDir(dir).entryList({".*.part"}, QDir::Files | QDir::Hidden);
}

bool run(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args) == 0;
}

// A tmpfs of 64 KB mounted on dir, or an empty string with the reason when mounting is not
// permitted here.
QString mountSmall(const QString& dir, bool* mounted) {
    *mounted = false;
    QProcess p;
    p.start("mount", {"-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", dir});
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "mounting a tmpfs is not permitted here: " +
               QString::fromUtf8(p.readAllStandardError()).trimmed();
    *mounted = true;
    return QString();
}

// Fills what is left of the filesystem of dir.
void fillUp(const QString& dir) {
    int fd = ::open(QFile::encodeName(dir + "/filler").constData(), O_WRONLY | O_CREAT, 0600);
    static char block[4096];
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0) ::close(fd);
}

struct Nobody {
    uid_t uid = 65534;
    gid_t gid = 65534;
    Nobody() {
        if (const passwd* pw = ::getpwnam("nobody")) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
        }
    }
};

} // namespace

class TestFailingWrites : public QObject {
    Q_OBJECT
    QTemporaryDir* dir = nullptr;
    QString small; // a 64 KB tmpfs when it could be mounted
    bool mounted = false;
    QString whyNotMounted;

    QString path(const QString& name) const { return dir->filePath(name); }

    MardexRun mardex(const QString& profileDir, const QStringList& args,
                     const QStringList& extraEnv = {}) {
        QProcess p;
        QProcessEnvironment env = mardexEnvironment(profileDir, true);
        for (const QString& e : extraEnv)
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir->path());
        p.start(MARDEX_BINARY, args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QStringList hook() const {
        // The hook is not built with the sanitizers; ASan need not come first for it.
        return {"LD_PRELOAD=" RENAMEHOOK_LIB,
                "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    }

  private slots:
    void init() {
        dir = new QTemporaryDir;
        QVERIFY(writeAll(path("Mardex.ini"), kProfile));
        small = path("small");
        QDir().mkpath(small);
        whyNotMounted = mountSmall(small, &mounted);
    }
    void cleanup() {
        if (mounted) run("umount", {"-l", small});
        delete dir;
    }

    // Each case: what is set up, the command, and what it must say; the earlier file must stay
    // byte for byte, nothing half-written may remain, and the exit status is 1.
    void refusedWrites_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("kind"); // "profile" or "pdf"
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("profile on a full disk")
            << "full"
            << "profile" << QStringList{"No space left on device"};
        QTest::newRow("profile in a read-only folder")
            << "readonly"
            << "profile" << QStringList{"Read-only file system"};
        QTest::newRow("profile through a link of another user")
            << "foreign link"
            << "profile" << QStringList{"a link that belongs to another user"};
        QTest::newRow("profile through a link to a file of another user")
            << "foreign target"
            << "profile" << QStringList{"a file that belongs to another user"};
        QTest::newRow("PDF on a full disk")
            << "full"
            << "pdf" << QStringList{"mardex: cannot write ", "No space left on device"};
        QTest::newRow("PDF into a read-only folder")
            << "readonly"
            << "pdf" << QStringList{"mardex: cannot write ", "Read-only file system"};
        QTest::newRow("PDF into a missing folder")
            << "missing"
            << "pdf" << QStringList{"mardex: cannot write ", "No such file or directory"};
        QTest::newRow("PDF name longer than the system allows")
            << "long name"
            << "pdf" << QStringList{"mardex: cannot write ", "File name too long"};
    }
    void refusedWrites() {
        QFETCH(QString, setup);
        QFETCH(QString, kind);
        QFETCH(QStringList, messages);
        const bool needsMount = setup == "full" || setup == "readonly";
        const bool needsRoot = setup.startsWith("foreign");
        if (needsMount && !mounted) QSKIP(qPrintable(whyNotMounted));
        if (needsRoot && ::geteuid() != 0) QSKIP("handing a file to another user needs root");

        // The file that must survive: the profile, or an earlier good PDF.
        QString profileDir = dir->path();
        QString keep;
        QString output;
        if (kind == "profile") {
            profileDir = needsMount ? small : dir->path();
            keep = profileDir + "/Mardex.ini";
            QVERIFY(writeAll(keep, kProfile));
        } else {
            output = (setup == "missing" ? path("no/such/folder")
                      : needsMount       ? small
                                         : dir->path()) +
                     "/out.pdf";
            if (setup == "long name") output = path(QString(300, 'n') + ".pdf");
            keep = output;
            if (setup != "missing" && setup != "long name")
                QVERIFY(writeAll(keep, "%PDF-1.4 an earlier good file\n"));
        }
        if (setup == "full") fillUp(small);
        if (setup == "readonly") QVERIFY(run("mount", {"-o", "remount,ro", small}));
        if (needsRoot) {
            Nobody nobody;
            QVERIFY(writeAll(path("target.ini"), kProfile));
            QFile::remove(keep);
            QVERIFY(QFile::link(path("target.ini"), keep));
            if (setup == "foreign link")
                QCOMPARE(::lchown(QFile::encodeName(keep).constData(), nobody.uid, nobody.gid), 0);
            else
                QCOMPARE(::chown(QFile::encodeName(path("target.ini")).constData(), nobody.uid,
                                 nobody.gid),
                         0);
        }
        const QByteArray before = readAll(keep);
        const QByteArray profileBefore = readAll(profileDir + "/Mardex.ini");

        MardexRun r =
            kind == "profile"
                ? mardex(profileDir, {"--show-settings", "--label-def", "1", "--as-default"})
                : mardex(profileDir, {"--print", kFile25, "--output", output, "--label-def", "0"});
        QCOMPARE(r.status, 1);
        for (const QString& m : messages)
            QVERIFY2(r.err.contains(m), qPrintable(r.err));
        QCOMPARE(readAll(keep), before);
        if (needsRoot) QVERIFY(QFileInfo(keep).isSymLink());
        // A failed job keeps no serial number; the profile is as it was.
        QCOMPARE(readAll(profileDir + "/Mardex.ini"), profileBefore);
        const QString folder = QFileInfo(keep).absolutePath();
        QVERIFY2(parts(folder).isEmpty(), qPrintable(parts(folder).join(",")));
    }

    // A write through the user's own link replaces the target and keeps the link; a replaced
    // file keeps its owner and mode.
    void ownLinkAndOwnerKept() {
        QVERIFY(writeAll(path("real.ini"), kProfile));
        QFile::remove(path("Mardex.ini"));
        QVERIFY(QFile::link("real.ini", path("Mardex.ini")));
        QVERIFY(::chmod(QFile::encodeName(path("real.ini")).constData(), 0640) == 0);
        MardexRun r = mardex(dir->path(), {"--show-settings", "--label-def", "1", "--as-default"});
        QCOMPARE(r.status, 0);
        QVERIFY(QFileInfo(path("Mardex.ini")).isSymLink());
        QCOMPARE(initValues(readAll(path("real.ini"))), kSheetB);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path("real.ini")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, 0640u);

        if (::geteuid() != 0) QSKIP("keeping another owner needs root");
        Nobody nobody;
        QFile::remove(path("Mardex.ini"));
        QVERIFY(writeAll(path("Mardex.ini"), kProfile));
        QCOMPARE(::chown(QFile::encodeName(path("Mardex.ini")).constData(), nobody.uid, nobody.gid),
                 0);
        QCOMPARE(::chmod(QFile::encodeName(path("Mardex.ini")).constData(), 0604), 0);
        r = mardex(dir->path(), {"--show-settings", "--label-def", "1", "--as-default"});
        QCOMPARE(r.status, 0);
        QCOMPARE(::stat(QFile::encodeName(path("Mardex.ini")).constData(), &st), 0);
        QCOMPARE(st.st_uid, nobody.uid);
        QCOMPARE(st.st_gid, nobody.gid);
        QCOMPARE(st.st_mode & 07777, 0604u);
        QCOMPARE(initValues(readAll(path("Mardex.ini"))), kSheetB);
    }

    // An output path of well over 1,024 bytes, with a file name as long as the system allows,
    // is used whole.
    void longOutputPathTakenWhole() {
        QString deep = dir->path();
        while (deep.size() < 1500)
            deep += "/" + QString(120, QChar('d'));
        QVERIFY(QDir().mkpath(deep));
        const QString output = deep + "/" + QString(251, QChar('n')) + ".pdf";
        MardexRun r =
            mardex(dir->path(), {"--print", kFile25, "--output", output, "--label-def", "0"});
        QCOMPARE(r.status, 0);
        QVERIFY2(output.toUtf8().size() > 1500, "the path is long");
        QVector<PdfWord> words;
        QVERIFY2(readPdfWords(output, words), qPrintable(r.err));
        QVERIFY(!words.isEmpty());
        QVERIFY(parts(deep).isEmpty());
    }

    // "Use as default" killed after each file replacement it makes: the start-up default is
    // always one whole sheet, the old one or the new one.
    void killDuringTheDefaults() {
        for (int k = 1; k <= 8; ++k) {
            QVERIFY(writeAll(path("Mardex.ini"), kProfile));
            MardexRun r =
                mardex(dir->path(), {"--show-settings", "--label-def", "1", "--as-default"},
                       hook() << QString("MARDEX_TEST_KILL_AT_RENAME=%1").arg(k));
            QStringList now = initValues(readAll(path("Mardex.ini")));
            QVERIFY2(now == kSheetA || now == kSheetB,
                     qPrintable(QString("killed after rename %1: %2").arg(k).arg(now.join(","))));
            if (r.status == 0) QCOMPARE(now, kSheetB);
        }
        QVERIFY(parts(dir->path()).isEmpty());
    }

    // Two runs at once, one slowed down in each file replacement, the other started while the
    // first is half-way: the default ends up one whole sheet.
    void twoDefaultsAtOnce() {
        QProcess slow;
        QProcessEnvironment env = mardexEnvironment(dir->path(), true);
        for (const QString& e : hook())
            env.insert(e.section('=', 0, 0), e.section('=', 1));
        env.insert("MARDEX_TEST_RENAME_DELAY_MS", "60");
        slow.setProcessEnvironment(env);
        slow.start(MARDEX_BINARY, {"--show-settings", "--label-def", "0", "--as-default"});
        QVERIFY(slow.waitForStarted());
        QTest::qWait(180);
        MardexRun fast =
            mardex(dir->path(), {"--show-settings", "--label-def", "1", "--as-default"});
        if (slow.state() != QProcess::NotRunning) QVERIFY(slow.waitForFinished(60000));
        QCOMPARE(slow.exitStatus(), QProcess::NormalExit);
        QCOMPARE(slow.exitCode(), 0);
        QCOMPARE(fast.status, 0);
        QStringList now = initValues(readAll(path("Mardex.ini")));
        QVERIFY2(now == kSheetA || now == kSheetB, qPrintable(now.join(",")));
    }

    // Spool files left by killed jobs go with the next job into that folder; the spool file of
    // a job still running stays.
    void staleSpoolFilesSwept() {
        // A job killed half-way leaves its spool file behind.
        QFile big(path("big.lbl"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        for (int i = 0; i < 20000; ++i)
            big.write("Person " + QByteArray::number(i) + "\nSome Street\nTown\n\n");
        big.close();
        QProcess killed;
        killed.setProcessEnvironment(mardexEnvironment(dir->path(), true));
        killed.start(MARDEX_BINARY, {"--print", path("big.lbl"), "--output", path("big.pdf"),
                                     "--label-def", "0", "--jobs", "1"});
        QVERIFY(killed.waitForStarted());
        for (int i = 0; i < 300 && parts(dir->path()).isEmpty(); ++i)
            QTest::qWait(100);
        killed.kill();
        QVERIFY(killed.waitForFinished(30000));
        const QStringList left = parts(dir->path());
        QCOMPARE(left.size(), 1);

        const QString stale = path(".old.pdf.Ab12Cd.part");
        const QString live = path(".other.pdf.Zz99Yy.part");
        QVERIFY(writeAll(stale, "%PDF half"));
        QVERIFY(writeAll(live, "%PDF writing"));
        int held = ::open(QFile::encodeName(live).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        QVERIFY(writeAll(path("keep.part"), "not ours")); // another name pattern: left alone
        MardexRun r = mardex(dir->path(),
                             {"--print", kFile25, "--output", path("new.pdf"), "--label-def", "0"});
        ::close(held);
        QCOMPARE(r.status, 0);
        QVERIFY(!QFile::exists(path(left.first())));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(live));
        QVERIFY(QFile::exists(path("keep.part")));
        QVERIFY(QFile::exists(path("new.pdf")));
    }
};

QTEST_GUILESS_MAIN(TestFailingWrites)
#include "test_failingwrites.moc"
