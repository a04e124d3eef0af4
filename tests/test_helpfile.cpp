// Where the help engine finds MHELP.hlp: beside the program, and in the data folder of an
// install (share/mardex beside the program's bin folder). The test runs a copy of itself from
// such a folder tree, which holds a help file of its own.
#include "platform/help.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

class TestHelpFile : public QObject {
    Q_OBJECT

  private slots:
    void installedDataFolder_data() {
        QTest::addColumn<QString>("where"); // the help file's folder, from the prefix
        QTest::addColumn<QString>("title");
        QTest::newRow("share/mardex beside bin") << "share/mardex"
                                                 << "Installed topic";
        QTest::newRow("beside the program") << "bin"
                                            << "Topic beside the program";
    }
    void installedDataFolder() {
        QFETCH(QString, where);
        QFETCH(QString, title);
        QTemporaryDir prefix;
        QVERIFY(QDir().mkpath(prefix.filePath("bin")) && QDir().mkpath(prefix.filePath(where)));
        QString copy = prefix.filePath("bin/mardex_help_probe");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QFile help(prefix.filePath(where + "/MHELP.hlp"));
        QVERIFY(help.open(QIODevice::WriteOnly));
        help.write(("@1102 " + title + "\nText.\n").toUtf8());
        help.close();
        QProcess p;
        p.setWorkingDirectory(prefix.path()); // not the folder of any help file
        p.start(copy, {"--probe"});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), title);
    }
    // The program looks for its help where it is installed or run, never in the folder it was
    // built from: the build's source folder is not in the binary. The tests find MHELP.hlp
    // beside their programs, where the build copies it.
    void sourceFolderNotInTheProgram() {
        QFile program(MARDEX_BINARY);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QByteArray bytes = program.readAll();
        QVERIFY(bytes.size() > 0);
        // The folder's name as a string of its own, its closing zero included (the debugging
        // information names the folders of the sources only joined to more).
        QVERIFY(!bytes.contains(QByteArray(SOURCE_DIR, sizeof SOURCE_DIR)));
        QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/MHELP.hlp"));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && !std::strcmp(argv[1], "--probe")) {
        // The copy: which topic 1102 it finds.
        QApplication app(argc, argv);
        WinHelp(nullptr, "MHELP.hlp", HELP_CONTEXT, 1102);
        std::printf("%s\n", HelpLastShown().title.c_str());
        return 0;
    }
    QApplication app(argc, argv);
    TestHelpFile t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_helpfile.moc"
