// mardex --show-settings and the other command-line answers, run as a user runs them.
#include "support/profile.h"
#include "support/runmardex.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

using Run = MardexRun;

Run mardex(const QString& profileDir, const QStringList& args) {
    return runMardex(profileDir, args);
}

// The value of the line "name: value", or a marker when the line is missing.
QString value(const QString& out, const QString& name) {
    for (const QString& line : out.split('\n'))
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2);
        else if (line == name + ":")
            return QString("");
    return "<missing>";
}

QStringList valuesOf(const QString& out, const QString& name) {
    QStringList v;
    for (const QString& line : out.split('\n'))
        if (line.startsWith(name + ": ")) v << line.mid(name.size() + 2);
    return v;
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
    ProfileFolder files;
    void profile(const QByteArray& text) { QVERIFY(files.put("Mardex.ini", text)); }
    QByteArray contents() { return files.contents(); }

  private slots:
    void init() { files.fresh(); }

    void defaultsInOrder() {
        Run r = mardex(files.dir(), {"--show-settings"});
        QCOMPARE(r.status, 0);
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QStringList names;
        for (const QString& l : lines)
            names << l.left(l.indexOf(':'));
        QStringList fields{"productCode", "brand",     "height",          "width",     "rows",
                           "columns",     "labelType", "cellCount",       "topMargin", "leftMargin",
                           "columnGap",   "rowGap",    "chosenDefNumber", "paper"};
        QStringList expected{"profile"};
        for (const QString& f : fields)
            expected << "currentLayout." + f;
        for (const QString& f : fields)
            expected << "defaultLayout." + f;
        expected << "sheetFitsPaper"
                 << "serialNumbering"
                 << "serialNext"
                 << "serialPrefix"
                 << "serialFillChar"
                 << "saveSerial"
                 << "intelligentFonting"
                 << "requiredFields"
                 << "labelDefCount"
                 << "currentDefNumber";
        for (int k = 0; k < 10; ++k)
            expected << "cell." + QString::number(k);
        QCOMPARE(names, expected);
        QCOMPARE(value(r.out, "profile"), QDir(files.dir()).filePath("Mardex.ini"));
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("AVERY"));
        QCOMPARE(value(r.out, "currentLayout.cellCount"), QString("10"));
        // The built-in sheet brings its own margins; the row gap stays empty.
        QCOMPARE(value(r.out, "currentLayout.topMargin"), QString(".5"));
        QCOMPARE(value(r.out, "currentLayout.leftMargin"), QString(".16"));
        QCOMPARE(value(r.out, "currentLayout.columnGap"), QString(".19"));
        QVERIFY(lines.contains("currentLayout.rowGap: "));
        QCOMPARE(value(r.out, "serialPrefix"), QString("QuillSW"));
        QCOMPARE(value(r.out, "requiredFields"), QString("0 0 0 0 0 0 0 0 0 0"));
        QCOMPARE(value(r.out, "cell.7"), QString("3 1"));
        QVERIFY(!QFile::exists(files.path("Mardex.ini")));
    }

    void listLinesAndApply() {
        profile("[Mardex]\nFE=fnfnnnnnnf\nLabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\n"
                "LabelDef1=acme,77,3,10,1,2.63,1,.12,.5,.19\n"
                "LabelDef2=BLANK,BLANK,0,0,0,0,0,0,0,0\n");
        Run r = mardex(files.dir(), {"--show-settings"});
        QCOMPARE(r.status, 0);
        QCOMPARE(value(r.out, "requiredFields"), QString("1 0 1 0 0 0 0 0 0 1"));
        QCOMPARE(value(r.out, "labelDefCount"), QString("3"));
        // Sorted without regard to case; tabs written as \t.
        QCOMPARE(valuesOf(r.out, "labelDef"),
                 QStringList({"acme:77\\t-\\t3\\t10           \\t\\t\\t\\t\\t-    2:",
                              "AVERY:5163\\t-\\t2\\t5           \\t\\t\\t\\t\\t-    1:",
                              "BLANK:BLANK\\t-\\t0\\t0           \\t\\t\\t\\t\\t-    3:"}));

        QByteArray before = contents();
        r = mardex(files.dir(), {"--show-settings", "--label-def", "1"});
        QCOMPARE(r.status, 0);
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("acme"));
        QCOMPARE(value(r.out, "currentLayout.cellCount"), QString("30"));
        QCOMPARE(value(r.out, "currentLayout.leftMargin"), QString(".19"));
        QCOMPARE(value(r.out, "currentLayout.chosenDefNumber"), QString("1"));
        QCOMPARE(value(r.out, "currentDefNumber"), QString("1"));
        QCOMPARE(value(r.out, "cell.29"), QString("9 2"));
        QCOMPARE(value(r.out, "defaultLayout.brand"), QString("AVERY"));
        QCOMPARE(contents(), before);

        // The deleted definition falls back to the layout before it.
        r = mardex(files.dir(), {"--show-settings", "--label-def", "2", "--as-default"});
        QCOMPARE(r.status, 0);
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("AVERY"));
        QCOMPARE(value(r.out, "currentLayout.height"), QString("0"));
        QCOMPARE(contents(), before);

        r = mardex(files.dir(), {"--show-settings", "--label-def", "1", "--as-default"});
        QCOMPARE(r.status, 0);
        // Writing FE leaves the flags of this run as they were read.
        QCOMPARE(value(r.out, "requiredFields"), QString("1 0 1 0 0 0 0 0 0 1"));
        QByteArray expected = before;
        expected.replace("FE=fnfnnnnnnf\n", "FE=nnnnnnnnnn;\n"); // replaced where it stood
        expected += "InitProductCode=77\nInitBrand=acme\nInitCols=3\nInitRows=10\nInitType=0\n"
                    "InitWidth=2.63\nInitHeight=1\n";
        QCOMPARE(contents(), expected);
        r = mardex(files.dir(), {"--show-settings"});
        QCOMPARE(value(r.out, "defaultLayout.brand"), QString("acme"));
        QCOMPARE(value(r.out, "requiredFields"), QString("0 0 0 0 0 0 0 0 0 0"));
    }

    void definitionNotListed() {
        // LabelDef1 is too short to load, so definition 2 is loaded but never listed.
        profile("[Mardex]\nLabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\nLabelDef1=x\n"
                "LabelDef2=acme,77,3,10,1,2.63,1,.12,.5,.19\n");
        QByteArray before = contents();
        for (const char* n : {"2", "9", "-1"}) {
            Run r = mardex(files.dir(), {"--show-settings", "--label-def", n, "--as-default"});
            QCOMPARE(r.status, 2);
            QVERIFY(r.out.isEmpty());
            QVERIFY2(r.err.contains("not in the list"), qPrintable(r.err));
            QCOMPARE(contents(), before);
        }
    }

    void largeDisplayNumbers() {
        QByteArray text = "[Mardex]\n";
        for (int i = 0; i < 10002; ++i)
            text += "LabelDef" + QByteArray::number(i) + "=B" + QByteArray::number(i) +
                    ",P,2,5,2,4,1,.1,.1,.1\n";
        profile(text);
        Run r = mardex(files.dir(), {"--show-settings", "--label-def", "10001"});
        QCOMPARE(r.status, 0);
        QCOMPARE(valuesOf(r.out, "labelDef").size(), 10002);
        QVERIFY(valuesOf(r.out, "labelDef")
                    .contains("B10001:P\\t-\\t2\\t5           \\t\\t\\t\\t\\t-10002:"));
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("B10001"));
    }

    void garbageAndUnwritable() {
        static const char raw[] = "\xff\xfe\x00\x01[Mardex\n=\n[Mardex]\nInitRows=abc\nInitCols=\n";
        QByteArray garbage(raw, sizeof raw - 1);
        profile(garbage);
        Run r = mardex(files.dir(), {"--show-settings"});
        QCOMPARE(r.status, 0);
        QCOMPARE(value(r.out, "currentLayout.cellCount"), QString("0"));
        QCOMPARE(contents(), garbage);
        // A profile folder that cannot exist: defaults, and --as-default changes nothing.
        r = mardex("/proc/no-such-mardex-dir", {"--show-settings"});
        QCOMPARE(r.status, 0);
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("AVERY"));
    }

    void usageAndErrors() {
        Run r = mardex(files.dir(), {"--help"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains("--show-settings"));
        r = mardex(files.dir(), {"--version"});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith("mardex "));
        r = mardex(files.dir(), {"--bogus"});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains("--bogus"));
        r = mardex(files.dir(), {"--show-settings", "--label-def"});
        QCOMPARE(r.status, 2);
        r = mardex(files.dir(), {});
        QVERIFY(r.status != 0);
        QVERIFY(r.err.contains("display"));
    }

    // FILE opens in the window; it is checked before any window is made.
    void addressFileToOpen_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QStringList{"no-such.csv"} << 1
                                 << "cannot read the address file no-such.csv";
        QTest::newRow("a folder") << QStringList{"/tmp"} << 1 << "it is a folder";
        QTest::newRow("two files")
            << QStringList{FIXTURES_DIR "/card_40.vcf", "b.csv"} << 2 << "only one address file";
        QTest::newRow("with --print")
            << QStringList{FIXTURES_DIR "/card_40.vcf", "--print", FIXTURES_DIR "/card_40.vcf"} << 2
            << "use --print FILE";
        QTest::newRow("readable, no display")
            << QStringList{FIXTURES_DIR "/card_40.vcf"} << 1 << "no display";
    }
    void addressFileToOpen() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        Run r = mardex(files.dir(), args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
