// What must fail, fails, and says so: output targets that are not files, locks that cannot be
// taken, reads that break off, rows and lines too long to be addresses, profile folders that
// lead elsewhere, serial numbers past 32 bits and printer names that cannot be keys. Each
// case runs the real program; the cases that need root (device nodes, links of another user)
// skip with a message otherwise.
#include "support/runmardex.h"

#include "addresses/addrsource.h"
#include "labeldefs/catalog.h"
#include "platform/safefile.h"
#include "print/calibration.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Each print of this file moves SerialNumberStart on by 25, and the serial number figures in the
// tests below are built on that: 4711 becomes 4736, and 2147483622 becomes 2147483647.
const QString kFile25 = FIXTURES_DIR "/addresses_25.lbl";

// Gives empty bytes both for an empty file and for one that cannot be opened, so a check that some
// text is absent also holds when the file was never made.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. The folder must exist already, and a short write counts as failure.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool isRoot() { return ::geteuid() == 0; }

// Only a user id other than the caller's is needed. lchown takes a bare number, so 65534 serves
// where no account is called nobody.
uid_t otherUser() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}

// A file of addresses of kind "lines", "csv" or "vcard", of about size bytes.
QByteArray addressFile(const QString& kind, int size) {
    // Whole records are added until the size is reached, so the result ends on a record boundary
    // and may run past size by part of one record. The counter k makes each address different.
    QByteArray out;
    if (kind == "csv") out = "Name,Street,City,State,ZIP\n";
    for (int k = 0; out.size() < size; ++k) {
        QByteArray n = QByteArray::number(k);
        if (kind == "lines")
            out += "Name " + n + "\n" + n + " Main Street\nSpringfield, IL 62704\n\n";
        else if (kind == "csv")
            out += "Name " + n + "," + n + " Main Street,Springfield,IL,62704\n";
        else
            out += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Name " + n + "\r\nADR:;;" + n +
                   " Main Street;Springfield;IL;62704;\r\nEND:VCARD\r\n";
    }
    return out;
}

// What is left of a finished run. A status of -1 stands for a crash or death by signal, so it can
// never pass for the 0, 1 or 2 that the tests expect.
struct Run {
    int status = -1;
    QString err;
};

} // namespace

// The slots share only dir, which is renewed around each data row, so no row sees another's
// profile, lock or output. Most slots prepare files there, run the program through mardex(), then
// check its exit status, its error text and what is left on disk. The last few call the program's
// own functions directly.
class RefusalsTest : public QObject {
    Q_OBJECT

    QTemporaryDir* dir = nullptr;
    QString path(const QString& name) const { return dir->filePath(name); }
    QString profile() const { return path("profile"); }

    // Runs the program to its end and blocks meanwhile. The profile folder is the test's own
    // unless profileDir names another, and extraEnv is applied last, so it overrides what
    // mardexEnvironment() set.
    Run mardex(const QStringList& args, const QStringList& extraEnv = {},
               const QString& profileDir = QString()) {
        QProcess p;
        QProcessEnvironment env =
            mardexEnvironment(profileDir.isEmpty() ? profile() : profileDir, false);
        // An entry "-NAME" removes a variable and "NAME=value" sets one. Only the first equals
        // sign divides: "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0" sets ASAN_OPTIONS
        // to everything after the first sign.
        for (const QString& e : extraEnv) {
            if (e.startsWith('-'))
                env.remove(e.mid(1));
            else
                env.insert(e.section('=', 0, 0), e.section('=', 1));
        }
        p.setProcessEnvironment(env);
        // The relative XDG_CONFIG_HOME case depends on this: "attacker" resolves against the test
        // folder.
        p.setWorkingDirectory(dir->path());
        p.start(MARDEX_BINARY, args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardError())};
    }
    QByteArray ini() const { return readAll(profile() + "/Mardex.ini"); }
    // Finds temporary output files left beside out.pdf. Their names begin with a dot, so without
    // QDir::Hidden the list would be empty whatever was there.
    QStringList parts() const {
        return QDir(dir->path()).entryList({".*.part"}, QDir::Files | QDir::Hidden);
    }

  private slots:
    // Qt Test calls this before each data row, not just once for each slot, and calls cleanup()
    // after the row even when a check in it failed.
    void init() {
        dir = new QTemporaryDir;
        QDir().mkpath(profile());
    }
    void cleanup() {
        delete dir;
        dir = nullptr;
    }

    // --output: what is at the path decides how it is written, and nothing else is replaced.
    void outputTargets_data() {
        // The word in this column picks both the setup and the checks. "new" has no setup branch,
        // because there nothing may exist at the path.
        QTest::addColumn<QString>("target");
        QTest::newRow("character device") << "device";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("socket") << "socket";
        QTest::newRow("private PDF keeps its mode") << "private";
        QTest::newRow("new file takes the umask") << "new";
        QTest::newRow("link of another user") << "foreign link";
    }
    void outputTargets() {
        QFETCH(QString, target);
        const QString out = path("out.pdf");
        // Skips this row alone; the other targets still run without root.
        if ((target == "device" || target == "foreign link") && !isRoot())
            QSKIP("making a device node or another user's link needs root");
        QProcess reader;
        if (target == "device") {
            // The null device, made here: the system's own is never touched.
            QCOMPARE(::mknod(out.toLocal8Bit(), S_IFCHR | 0666, makedev(1, 3)), 0);
        } else if (target == "fifo") {
            // Opening a FIFO for writing waits until somebody reads it, so cat has to be running
            // before the program starts.
            QCOMPARE(::mkfifo(out.toLocal8Bit(), 0600), 0);
            reader.start("cat", {out});
            QVERIFY(reader.waitForStarted());
        } else if (target == "folder") {
            QVERIFY(QDir().mkpath(out));
        } else if (target == "socket") {
            int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            QByteArray p = out.toLocal8Bit();
            // The strict comparison leaves room for the closing zero, which a{} has already put
            // there.
            QVERIFY(p.size() < static_cast<int>(sizeof a.sun_path));
            std::memcpy(a.sun_path, p.constData(), static_cast<size_t>(p.size()));
            // bind() is what creates the socket's entry in the folder. The entry stays after the
            // descriptor is closed, so the program meets a socket with nobody listening.
            QCOMPARE(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            ::close(s);
        } else if (target == "private") {
            QVERIFY(writeAll(out, "old"));
            // Set explicitly because the umask decides the mode of a newly written file. 0600
            // differs from the 0644 that a new output file gets below, so a lost mode shows.
            QCOMPARE(::chmod(out.toLocal8Bit(), 0600), 0);
        } else if (target == "foreign link") {
            QVERIFY(writeAll(path("victim.pdf"), "victim"));
            QCOMPARE(::symlink(path("victim.pdf").toLocal8Bit(), out.toLocal8Bit()), 0);
            // lchown changes the link itself, where chown would change victim.pdf. A group of -1
            // leaves the group as it is.
            QCOMPARE(::lchown(out.toLocal8Bit(), otherUser(), static_cast<gid_t>(-1)), 0);
        }
        // The child inherits this mask, which turns 0666 into 0644 for the "new" row. It is put
        // back before the first check, since a failing QCOMPARE leaves the function at once.
        mode_t mask = ::umask(022);
        Run r = mardex({"--print", kFile25, "--output", out});
        ::umask(mask);
        struct stat st;
        // lstat does not follow links, so the last branch can see that the link is still a link
        // and was not replaced by a PDF.
        QCOMPARE(::lstat(out.toLocal8Bit(), &st), 0);
        if (target == "device") {
            QCOMPARE(r.status, 0);
            QVERIFY(S_ISCHR(st.st_mode));
        } else if (target == "fifo") {
            QCOMPARE(r.status, 0);
            // cat ends when the program closes its end of the FIFO, so this also shows that the
            // output was closed.
            QVERIFY(reader.waitForFinished(20000));
            QVERIFY(reader.readAllStandardOutput().startsWith("%PDF"));
            QVERIFY(S_ISFIFO(st.st_mode));
        } else if (target == "folder" || target == "socket") {
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(out + " is not a regular file"), qPrintable(r.err));
            QVERIFY(target == "folder" ? S_ISDIR(st.st_mode) : S_ISSOCK(st.st_mode));
        } else if (target == "private") {
            QCOMPARE(r.status, 0);
            // The mask 07777 drops the file type bits and keeps the permissions with the setuid,
            // setgid and sticky bits.
            QCOMPARE(st.st_mode & 07777, 0600u);
            QVERIFY(readAll(out).startsWith("%PDF"));
        } else if (target == "new") {
            QCOMPARE(r.status, 0);
            QCOMPARE(st.st_mode & 07777, 0644u);
        } else {
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains("belongs to another user"), qPrintable(r.err));
            QCOMPARE(readAll(path("victim.pdf")), QByteArray("victim"));
            QVERIFY(S_ISLNK(st.st_mode));
        }
        // In the other rows cat was never started, so the state is NotRunning and the wait returns
        // at once.
        if (reader.state() != QProcess::NotRunning) reader.kill();
        reader.waitForFinished();
        QVERIFY(parts().isEmpty());
    }

    // A job that cannot claim its serial numbers prints nothing and says why.
    void serialClaims_data() {
        QTest::addColumn<QString>("profileText");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // An empty profileText means that no Mardex.ini is written, so the job starts without a
        // profile file.
        QTest::newRow("lock is a folder") << ""
                                          << "lock folder"
                                          << "mardex.ini.lock cannot be taken";
        QTest::newRow("profile cannot be written") << ""
                                                   << "ini folder"
                                                   << "serial numbers could not be claimed";
        // 25 labels from 2147483630 would bring the next start to 2147483655, which is 8 past the
        // limit.
        QTest::newRow("numbers would pass 2^31 - 1") << "[Mardex]\nSerialNumberStart=2147483630\n"
                                                     << ""
                                                     << "would pass 2147483647";
        // With a step of -1, 25 labels from -2147483630 lead to -2147483655, which is 7 below the
        // lower limit.
        QTest::newRow("counting down past -2^31")
            << "[Mardex]\nSerialNumberStart=-2147483630\nIncrementSerial=-1\n"
            << ""
            << "would pass -2147483648";
    }
    void serialClaims() {
        QFETCH(QString, profileText);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        if (!profileText.isEmpty())
            QVERIFY(writeAll(profile() + "/Mardex.ini", profileText.toUtf8()));
        // A folder standing where a file is wanted blocks the program even when the tests run as
        // root, whom permission bits would not stop.
        if (setup == "lock folder") QVERIFY(QDir().mkpath(profile() + "/mardex.ini.lock"));
        if (setup == "ini folder") QVERIFY(QDir().mkpath(profile() + "/Mardex.ini"));
        // A folder cannot be read as a file, so there is nothing to compare in that row. In the
        // "lock folder" row both readings are empty, which shows that no profile was created.
        QByteArray before = setup == "ini folder" ? QByteArray() : ini();
        Run r = mardex({"--print", kFile25, "--output", path("out.pdf")});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(path("out.pdf")));
        if (setup != "ini folder") QCOMPARE(ini(), before);
    }

    // The largest numbers that still fit print once each; the next job is refused.
    void serialNumbersUpToTheLimit() {
        // 2147483622 plus 25 is exactly 2147483647, the highest start that can be stored. One more
        // would be refused.
        QVERIFY(writeAll(profile() + "/Mardex.ini", "[Mardex]\nSerialNumberStart=2147483622\n"));
        Run r = mardex({"--print", kFile25, "--output", path("out.pdf")});
        QCOMPARE(r.status, 0);
        QVERIFY(ini().contains("SerialNumberStart=2147483647"));
        // This job would have to store 2147483672, so it is refused before any output appears.
        r = mardex({"--print", kFile25, "--output", path("again.pdf")});
        QCOMPARE(r.status, 1);
        QVERIFY(!QFile::exists(path("again.pdf")));
    }

    // A file that cannot be read to its end prints nothing: EIO part-way, a row or a line over
    // the limit, an endless source of zeros.
    void failedReads_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        for (const char* kind : {"lines", "csv", "vcard"})
            QTest::newRow(qPrintable(QString("EIO in a file of %1").arg(kind)))
                << kind << "eio"
                << "could not be read: Input/output error";
        QTest::newRow("CSV field of 2 MB") << "csv"
                                           << "long"
                                           << "longer than 1048576 bytes";
        QTest::newRow("vCard line of 2 MB") << "vcard"
                                            << "long"
                                            << "longer than 1048576 bytes";
        QTest::newRow("CSV name on the zero device") << "csv"
                                                     << "zero"
                                                     << "not a text address file";
    }
    void failedReads() {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(QString, message);
        // The command line does not say which kind of file it is, so the name's ending and the
        // content are all the program has to go by.
        const QString file = path(kind == "lines" ? "a.lbl" : kind == "csv" ? "a.csv" : "a.vcf");
        QStringList env;
        if (how == "eio") {
            // At 2 MB the file is about ten times the 204800 set below, so many whole addresses
            // come before the error and a partial print would be possible.
            QVERIFY(writeAll(file, addressFile(kind, 2 << 20)));
            // The preloaded library comes ahead of the AddressSanitizer runtime, which a sanitized
            // program refuses unless verify_asan_link_order is 0. Leak detection is off so that a
            // leak report cannot change the exit status.
            env = {"LD_PRELOAD=" EIOHOOK_LIB, "MARDEX_TEST_EIO_FILE=" + file,
                   "MARDEX_TEST_EIO_AFTER=204800",
                   "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
        } else if (how == "long") {
            // The field is 2097152 bytes against a limit of 1048576. Its quotes are closed and a
            // good row follows, so length is the only thing wrong with it.
            QByteArray big(2 << 20, 'x');
            QVERIFY(writeAll(file, kind == "csv"
                                       ? "Name,City\nAnn,\"" + big + "\"\nBo,Rome\n"
                                       : "BEGIN:VCARD\r\nFN:Ann\r\nNOTE:" + big +
                                             "\r\nADR:;;1 Main St;Rome;;;\r\nEND:VCARD\r\n"));
        } else {
            // The link gives the endless device a name ending in .csv, and making it needs no
            // root.
            QCOMPARE(::symlink("/dev/zero", file.toLocal8Bit()), 0);
        }
        QElapsedTimer t;
        t.start();
        Run r = mardex({"--print", file, "--output", path("out.pdf")}, env);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(path("out.pdf")));
        // Bounds the whole run: the program has to give up on the zeros by itself, long before the
        // two minutes that mardex() would wait.
        QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
        // No number was used up.
        QVERIFY(!ini().contains("SerialNumberStart"));
    }

    // SIGHUP, SIGINT and SIGTERM end a job waiting on its address file: nothing left, no
    // number used.
    void signalsDuringALoad_data() {
        QTest::addColumn<int>("sig");
        QTest::addColumn<int>("status");
        // 129 and 130 are 128 plus the signal number, 1 for SIGHUP and 2 for SIGINT. SIGTERM is 15
        // but shares 130 with SIGINT, not the usual 143.
        QTest::newRow("SIGHUP") << int(SIGHUP) << 129;
        QTest::newRow("SIGINT") << int(SIGINT) << 130;
        QTest::newRow("SIGTERM") << int(SIGTERM) << 130;
    }
    void signalsDuringALoad() {
        QFETCH(int, sig);
        QFETCH(int, status);
        const QString fifo = path("feed.csv");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit(), 0600), 0);
        QProcess p;
        // mardex() returns only after the program has ended, and here its process id is needed
        // while it runs.
        p.setProcessEnvironment(mardexEnvironment(profile(), false));
        p.start(MARDEX_BINARY, {"--print", fifo, "--output", path("out.pdf")});
        QVERIFY(p.waitForStarted());
        // Half a file: the writer stays, so the reader waits for more.
        int w = ::open(fifo.toLocal8Bit(), O_WRONLY);
        // Opening the write end returns only once the program has opened the FIFO for reading, so
        // from here on the load is under way.
        QVERIFY(w >= 0);
        QByteArray head = addressFile("csv", 100000);
        // A Linux pipe holds 64 KB by default, so this write of some 100000 bytes completes only
        // after the program has read part of it.
        QCOMPARE(::write(w, head.constData(), static_cast<size_t>(head.size())),
                 static_cast<ssize_t>(head.size()));
        // Time for the program to take the rest and block in its next read, which is the state the
        // signal has to break into.
        QTest::qWait(300);
        QElapsedTimer t;
        t.start();
        ::kill(static_cast<pid_t>(p.processId()), sig);
        // The write end is still open at this point, so the exit comes from the signal and not
        // from reaching the end of the file.
        QVERIFY(p.waitForFinished(5000));
        qint64 ms = t.elapsed();
        ::close(w);
        // A signal with no handler would give CrashExit. NormalExit shows that the program caught
        // it and left by its own route.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        QVERIFY2(ms < 500, qPrintable(QString("%1 ms").arg(ms)));
        QVERIFY(!QFile::exists(path("out.pdf")));
        QVERIFY(parts().isEmpty());
        QVERIFY(!ini().contains("SerialNumberStart"));
    }

    // A profile folder reached through another user's link is neither read nor written; a
    // relative XDG_CONFIG_HOME is ignored.
    void profileFolders_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("MARDEX_PROFILE_DIR is another user's link") << "foreign link";
        QTest::newRow("a link on the way is another user's") << "foreign parent";
        QTest::newRow("own link is followed") << "own link";
        QTest::newRow("relative XDG_CONFIG_HOME") << "relative xdg";
    }
    void profileFolders() {
        QFETCH(QString, how);
        // The prefix covers both "foreign link" and "foreign parent"; the other two rows run for
        // any user.
        if (how.startsWith("foreign") && !isRoot()) QSKIP("another user's link needs root");
        const QString attacker = path("attacker");
        QVERIFY(QDir().mkpath(attacker + "/mardex"));
        // 4711 and EVIL serve as markers: if either turns up in the program's output, this profile
        // was read.
        QVERIFY(writeAll(attacker + "/mardex/Mardex.ini",
                         "[Mardex]\nSerialNumberStart=4711\nSerialNumberPrefix=EVIL\n"));
        if (how == "relative xdg") {
            // Relative to the working folder, it would be the attacker's folder.
            QVERIFY(QDir().mkpath(path("home")));
            // MARDEX_PROFILE_DIR is removed so that the choice falls to XDG_CONFIG_HOME, and with
            // that ignored, to .config under HOME.
            Run r = mardex({"--show-settings"}, {"-MARDEX_PROFILE_DIR", "XDG_CONFIG_HOME=attacker",
                                                 "HOME=" + path("home")});
            QCOMPARE(r.status, 0);
            // Showing the settings writes nothing that could be checked, so a calibration is
            // stored to reveal which folder is really in use.
            r = mardex({"--calibrate", "PDF", ".1,.1"},
                       {"-MARDEX_PROFILE_DIR", "XDG_CONFIG_HOME=attacker", "HOME=" + path("home")});
            QCOMPARE(r.status, 0);
            QVERIFY(readAll(path("home/.config/mardex/Mardex.ini")).contains("PDF=.1,.1"));
            QVERIFY(!readAll(attacker + "/mardex/Mardex.ini").contains("PDF"));
            return;
        }
        QString link = path("link");
        QString profileDir = link;
        if (how == "foreign parent") {
            QCOMPARE(::symlink(attacker.toLocal8Bit(), link.toLocal8Bit()), 0);
            // Here the last part of the path is a real folder and the link is one step above it,
            // so a check of the last part alone would miss it.
            profileDir = link + "/mardex";
        } else {
            QCOMPARE(::symlink((attacker + "/mardex").toLocal8Bit(), link.toLocal8Bit()), 0);
        }
        if (how != "own link")
            QCOMPARE(::lchown(link.toLocal8Bit(), otherUser(), static_cast<gid_t>(-1)), 0);
        // Run keeps only the error output, while the settings are printed on standard output.
        QProcess p;
        QProcessEnvironment env = mardexEnvironment(profileDir, false);
        p.setProcessEnvironment(env);
        p.start(MARDEX_BINARY, {"--show-settings"});
        QVERIFY(p.waitForFinished(20000));
        QString shown = QString::fromUtf8(p.readAllStandardOutput());
        Run r = mardex({"--print", kFile25, "--output", path("out.pdf")}, {}, profileDir);
        if (how == "own link") {
            QVERIFY2(shown.contains("4711"), qPrintable(shown));
            QCOMPARE(r.status, 0);
            // The own link is followed for writing too: 4711 plus the 25 labels.
            QVERIFY(readAll(attacker + "/mardex/Mardex.ini").contains("SerialNumberStart=4736"));
        } else {
            QVERIFY2(!shown.contains("4711") && !shown.contains("EVIL"), qPrintable(shown));
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains("belongs to another user"), qPrintable(r.err));
            QVERIFY(!QFile::exists(path("out.pdf")));
            // The line break in the searched text pins the whole number, so a longer one beginning
            // with 4711 would not match.
            QVERIFY(readAll(attacker + "/mardex/Mardex.ini").contains("SerialNumberStart=4711\n"));
            // Not even a lock file may be created behind the foreign link.
            QVERIFY(!QFile::exists(attacker + "/mardex/mardex.ini.lock"));
        }
    }

    // --calibrate: a printer name that cannot be an INI key and numbers with two signs are
    // refused; nothing is written.
    void calibrateRefusals_data() {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("value");
        // The printer name becomes a key, as in PDF=.1,.1. Written as it stands, this one would
        // add a second [Mardex] section that sets SerialNumberStart to 1.
        QTest::newRow("line breaks") << "Q\n[Mardex]\nSerialNumberStart=1\nX"
                                     << ".1,.1";
        // An INI line is divided at its equals sign, so this name could not be read back as the
        // same key.
        QTest::newRow("equals sign") << "a=b"
                                     << ".1,.1";
        QTest::newRow("leading blank") << " Q"
                                       << ".1,.1";
        QTest::newRow("trailing blank") << "Q "
                                        << ".1,.1";
        // A line beginning with a bracket reads as a section heading.
        QTest::newRow("bracket first") << "[Q"
                                       << ".1,.1";
        QTest::newRow("tab inside") << "Q\tR"
                                    << ".1,.1";
        QTest::newRow("+-1") << "Q"
                             << "+-1,0";
        QTest::newRow("--1") << "Q"
                             << "--1,0";
    }
    void calibrateRefusals() {
        QFETCH(QString, printer);
        QFETCH(QString, value);
        Run r = mardex({"--calibrate", printer, value});
        // 2 marks arguments that are refused; calibrateGivesTheReason() gets 1 for sound arguments
        // whose write fails.
        QCOMPARE(r.status, 2);
        QVERIFY(ini().isEmpty());
    }

    // A failed --calibrate write gives the system's reason.
    void calibrateGivesTheReason() {
        // Opening a folder for writing fails with EISDIR, whose system text is "Is a directory".
        QVERIFY(QDir().mkpath(profile() + "/mardex.ini.lock"));
        Run r = mardex({"--calibrate", "PDF", ".1,.1"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("Is a directory"), qPrintable(r.err));
        QVERIFY(ini().isEmpty());
    }

    // The copies' spool file is made in TMPDIR: where it cannot be made, nothing is printed.
    void copiesSpoolInTmpdir() {
        Run r = mardex({"--print", kFile25, "--copies", "2", "--output", path("out.pdf")},
                       {"TMPDIR=" + path("no such folder")});
        QCOMPARE(r.status, 1);
        QVERIFY(!QFile::exists(path("out.pdf")));
        QVERIFY(QDir().mkpath(path("tmp")));
        // The same command with only the folder changed now succeeds, which ties the first failure
        // to TMPDIR.
        r = mardex({"--print", kFile25, "--copies", "2", "--output", path("out.pdf")},
                   {"TMPDIR=" + path("tmp")});
        QCOMPARE(r.status, 0);
        QVERIFY(QDir(path("tmp")).entryList({"mardex*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // A CUPS job's spool file left by a killed job is swept; one still held is not.
    void cupsSpoolSweep() {
        const QString tmp = path("tmp");
        QVERIFY(QDir().mkpath(tmp));
        // Three cases for the sweep: a spool name nobody holds, a spool name that is locked, and a
        // name that shares the prefix but not the .spool ending.
        QVERIFY(writeAll(tmp + "/mardex-job-abc123.spool", "left by a killed job"));
        QVERIFY(writeAll(tmp + "/mardex-job-held12.spool", "still printing"));
        QVERIFY(writeAll(tmp + "/mardex-job-other.txt", "not ours"));
        int held = ::open((tmp + "/mardex-job-held12.spool").toLocal8Bit(), O_RDONLY);
        QVERIFY(held >= 0);
        // A flock lock belongs to the open file and not to the process, so it also stands in the
        // way of jobSpoolCreate(), which opens the file anew within this same process.
        QCOMPARE(::flock(held, LOCK_EX), 0);
        std::string made;
        // Making a new spool file is also what sweeps the old ones, so this one call is checked
        // for both.
        int fd = jobSpoolCreate(tmp.toStdString(), made);
        QVERIFY(fd >= 0);
        struct stat st;
        QCOMPARE(::fstat(fd, &st), 0);
        QCOMPARE(st.st_mode & 07777, 0600u);
        QVERIFY(!QFile::exists(tmp + "/mardex-job-abc123.spool"));
        QVERIFY(QFile::exists(tmp + "/mardex-job-held12.spool"));
        QVERIFY(QFile::exists(tmp + "/mardex-job-other.txt"));
        QVERIFY(QFile::exists(QString::fromStdString(made)));
        ::close(fd);
        ::close(held);
    }

    // Catalogue figures out of range are refused instead of overflowing.
    void catalogueRanges_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        // On Letter, 8.5 x 11 inches, two labels of 4 with a margin of .16 and a gap of .19 take
        // 8.35 across, and five of 2 under a margin of .5 take 10.5 down. The other inch rows each
        // spoil one figure of this line.
        QTest::newRow("sound") << "B|1||x|Letter|2|5|4|2|.5|.16|.19|0|in" << true;
        QTest::newRow("margin 1e300") << "B|1||x|Letter|2|5|4|2|1e300|.16|.19|0|in" << false;
        QTest::newRow("width 0.00001 in") << "B|1||x|Letter|2|5|0.00001|2|.5|.16|.19|0|in" << false;
        // This row is in millimetres: a label 400 high cannot fit on A4, which is 297 high.
        QTest::newRow("height past the paper") << "B|1||x|A4|2|5|40|400|5|5|5|0|mm" << false;
        QTest::newRow("gap past the paper") << "B|1||x|Letter|2|5|4|2|.5|.16|1e20|0|in" << false;
        QTest::newRow("row gap past the paper")
            << "B|1||x|Letter|2|5|4|2|.5|.16|.19|1e20|in" << false;
    }
    void catalogueRanges() {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        // Starting at -1 shows that parseCatalog() sets the count even when nothing is rejected.
        int rejected = -1;
        std::vector<CatalogSheet> sheets = parseCatalog(line.toUtf8().constData(), &rejected);
        QCOMPARE(static_cast<int>(sheets.size()), accepted ? 1 : 0);
        QCOMPARE(rejected, accepted ? 0 : 1);
        // The margin is kept as text and brought to two decimals, so .5 comes back as .50.
        if (accepted) QCOMPARE(sheets[0].topMargin, std::string(".50"));
    }

    // The readers give the same entries whatever pieces the text comes in.
    void streamingPiecesAgree_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("csv");
        QTest::newRow("spreadsheet CSV") << FIXTURES_DIR "/contacts_spreadsheet.csv" << true;
        QTest::newRow("Windows-1252 CSV") << FIXTURES_DIR "/contacts_de_1252.csv" << true;
        QTest::newRow("vCard 3.0") << FIXTURES_DIR "/addressbook_30.vcf" << false;
        QTest::newRow("vCard 2.1 quoted-printable") << FIXTURES_DIR "/card_21_qp.vcf" << false;
    }
    void streamingPiecesAgree() {
        QFETCH(QString, file);
        QFETCH(bool, csv);
        QByteArray bytes = readAll(file);
        std::string text = bytes.toStdString();
        // CSV text is decoded before it is cut up, so both ways of reading get the same decoded
        // bytes. The vCard text goes in as it was read.
        if (csv) decodeAddressText(text);
        std::vector<std::string> whole;
        // Makes a callback that appends to the given vector. It holds a reference, so the vector
        // must outlive the reader; got is therefore declared before it in the loop.
        auto sink = [&](std::vector<std::string>& to) {
            return [&to](const std::string& e) { to.push_back(e); };
        };
        if (csv)
            readCsvEntries(text, sink(whole));
        else
            readVcardEntries(text, sink(whole));
        // Without this, two readers that both found nothing would count as agreeing.
        QVERIFY(!whole.empty());
        // Pieces of one byte split any line end, doubled quote or escape in the text, so the
        // readers have to carry their state from one feed() to the next.
        for (size_t piece : {1, 2, 3, 7, 64}) {
            std::vector<std::string> got;
            auto reader = csv ? makeCsvReader(sink(got)) : makeVcardReader(sink(got));
            // substr stops at the end of the text, so the last piece may be shorter: 10 bytes in
            // pieces of 7 arrive as 7 and 3.
            for (size_t at = 0; at < text.size(); at += piece)
                QVERIFY(reader->feed(std::string_view(text).substr(at, piece)));
            // Must come before the comparison, as only now does the reader learn that no more text
            // follows and that a last entry without a line end is complete.
            reader->finish();
            QVERIFY2(got == whole, qPrintable(QString("pieces of %1").arg(piece)));
        }
    }

    // Tests the parser behind the "+-1" and "--1" cases without running the program. One sign
    // directly before the number is allowed; a second sign or a blank after the sign is not.
    void numbersWithOneSign() {
        Calibration c;
        QVERIFY(parseCalibration("-.1,+.2", c));
        QCOMPARE(c.dx, -0.1);
        QVERIFY(!parseCalibration("+-1,0", c));
        QVERIFY(!parseCalibration("--1,0", c));
        QVERIFY(!parseCalibration("- 1,0", c));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(RefusalsTest)
#include "test_refusals.moc"
