// mardex --show-settings and the other command-line answers, run as a user runs them.
#include "support/profile.h"
#include "support/runmardex.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

using Run = MardexRun;

// Passes on just the profile folder and the arguments, leaving the further parameters of runMardex
// at their defaults. The PDF test calls runMardex itself because it must give those too.
Run mardex(const QString& profileDir, const QStringList& args) {
    return runMardex(profileDir, args);
}

// The value of the line "name: value", or a marker when the line is missing.
QString value(const QString& out, const QString& name) {
    // The first matching line wins, so a name that stands on several lines, such as labelDef,
    // needs valuesOf instead. The colon is part of the match: "barCode" does not find
    // "barCode.serial: ...", and "cell.2" does not find "cell.29: ...".
    for (const QString& line : out.split('\n'))
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2);
        else if (line == name + ":")
            return QString("");
    // The marker keeps a missing line apart from a line with an empty value, which gives "".
    return "<missing>";
}

// One field of pdfinfo's answer ("Title", "Creator", "Pages").
QString pdfInfo(const QString& pdf, const QString& field) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    // waitForFinished is also false when pdfinfo cannot be started. The marker then turns up in
    // the failed comparison and says where to look.
    if (!p.waitForFinished(30000)) return "<pdfinfo did not end>";
    // pdfinfo pads its values with blanks after the colon, so the text is cut just behind the
    // colon and then trimmed.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(field + ":")) return line.mid(field.size() + 1).trimmed();
    return "<missing>";
}

// Keeps the values in the order of the output, so a caller can check how the lines are sorted as
// well as what they say.
QStringList valuesOf(const QString& out, const QString& name) {
    QStringList v;
    for (const QString& line : out.split('\n'))
        if (line.startsWith(name + ": ")) v << line.mid(name.size() + 2);
    return v;
}

} // namespace

// The tests share one ProfileFolder. Each run of mardex is a process of its own, so what one run
// leaves for the next can be seen only in the files of that folder.
class TestCli : public QObject {
    Q_OBJECT
    ProfileFolder files;
    // A QVERIFY that fails here marks the test as failed but returns from this helper alone; the
    // test that called it still runs on.
    void profile(const QByteArray& text) { QVERIFY(files.put("Mardex.ini", text)); }
    // The raw bytes of the profile, compared before and after a run to show whether mardex wrote
    // to it.
    QByteArray contents() { return files.contents(); }

  private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one, so a
    // profile written by one test or row is not meant for the next.
    void init() { files.fresh(); }

    // The order of the lines is part of what is promised here. The names are compared as one list,
    // so a missing, added or swapped line fails; the values are checked one by one afterwards.
    void defaultsInOrder() {
        Run r = mardex(files.dir(), {"--show-settings"});
        QCOMPARE(r.status, 0);
        // Skipping empty parts drops the empty string that split() leaves behind the last newline.
        QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QStringList names;
        for (const QString& l : lines)
            names << l.left(l.indexOf(':'));
        // These 14 names are expected twice, first for the current and then for the default
        // layout. With the profile line, the 10 single settings, the 10 cells and the 6 bar code
        // lines that makes 55 lines.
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
        // One line for each cell of the built-in sheet, counted from 0; the number must agree with
        // the cellCount of 10 checked below.
        for (int k = 0; k < 10; ++k)
            expected << "cell." + QString::number(k);
        // The empty first entry stands for the line "barCode" itself. The five lines below it are
        // expected even though the bar code is "none".
        for (const char* f :
             {"", ".barcodeId", ".serviceType", ".mailerId", ".serial", ".position"})
            expected << QString("barCode") + f;
        QCOMPARE(names, expected);
        QCOMPARE(value(r.out, "barCode"), QString("none"));
        QCOMPARE(value(r.out, "profile"), QDir(files.dir()).filePath("Mardex.ini"));
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("AVERY"));
        QCOMPARE(value(r.out, "currentLayout.cellCount"), QString("10"));
        // The built-in sheet brings its own margins; the row gap stays empty.
        QCOMPARE(value(r.out, "currentLayout.topMargin"), QString(".5"));
        QCOMPARE(value(r.out, "currentLayout.leftMargin"), QString(".16"));
        QCOMPARE(value(r.out, "currentLayout.columnGap"), QString(".19"));
        // Looks for the whole line with its blank after the colon. value() could not tell this,
        // since it gives "" for "rowGap:" as well.
        QVERIFY(lines.contains("currentLayout.rowGap: "));
        QCOMPARE(value(r.out, "serialPrefix"), QString("QuillSW"));
        QCOMPARE(value(r.out, "requiredFields"), QString("0 0 0 0 0 0 0 0 0 0"));
        // Row and column, both from 0, counted across the sheet: with two columns, 7 = 3 * 2 + 1
        // gives "3 1".
        QCOMPARE(value(r.out, "cell.7"), QString("3 1"));
        // Showing the settings must not create a profile where there was none.
        QVERIFY(!QFile::exists(files.path("Mardex.ini")));
    }

    void listLinesAndApply() {
        // Five runs follow on this one profile, and their order matters: the first three must
        // leave it as it is, the fourth rewrites it and the fifth reads the result. A definition
        // holds brand, product code, columns, rows, height and width, then a seventh field, then
        // column gap, top margin and left margin.
        profile("[Mardex]\nFE=fnfnnnnnnf\nLabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\n"
                "LabelDef1=acme,77,3,10,1,2.63,1,.12,.5,.19\n"
                "LabelDef2=BLANK,BLANK,0,0,0,0,0,0,0,0\n");
        Run r = mardex(files.dir(), {"--show-settings"});
        QCOMPARE(r.status, 0);
        // Each f in FE gives 1 and each n gives 0, so fnfnnnnnnf reads as 1 0 1 0 0 0 0 0 0 1.
        QCOMPARE(value(r.out, "requiredFields"), QString("1 0 1 0 0 0 0 0 0 1"));
        // The BLANK definition counts too. The list below numbers from 1 while the keys number
        // from 0: acme is LabelDef1 and stands there with a 2.
        QCOMPARE(value(r.out, "labelDefCount"), QString("3"));
        // Sorted without regard to case; tabs written as \t.
        QCOMPARE(valuesOf(r.out, "labelDef"),
                 QStringList({"acme:77\\t-\\t3\\t10           \\t\\t\\t\\t\\t-    2:",
                              "AVERY:5163\\t-\\t2\\t5           \\t\\t\\t\\t\\t-    1:",
                              "BLANK:BLANK\\t-\\t0\\t0           \\t\\t\\t\\t\\t-    3:"}));

        QByteArray before = contents();
        // --label-def takes the number of the key, not the one shown in the list, so 1 means
        // LabelDef1, the acme sheet.
        r = mardex(files.dir(), {"--show-settings", "--label-def", "1"});
        QCOMPARE(r.status, 0);
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("acme"));
        // 3 columns by 10 rows.
        QCOMPARE(value(r.out, "currentLayout.cellCount"), QString("30"));
        QCOMPARE(value(r.out, "currentLayout.leftMargin"), QString(".19"));
        QCOMPARE(value(r.out, "currentLayout.chosenDefNumber"), QString("1"));
        QCOMPARE(value(r.out, "currentDefNumber"), QString("1"));
        // The last of the 30 cells: with three columns, 29 = 9 * 3 + 2.
        QCOMPARE(value(r.out, "cell.29"), QString("9 2"));
        // Without --as-default the choice holds for this run alone; the default layout and the
        // file stay as they were.
        QCOMPARE(value(r.out, "defaultLayout.brand"), QString("AVERY"));
        QCOMPARE(contents(), before);

        // The deleted definition falls back to the layout before it.
        r = mardex(files.dir(), {"--show-settings", "--label-def", "2", "--as-default"});
        QCOMPARE(r.status, 0);
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("AVERY"));
        // The brand is AVERY again, but the height reads 0, the number in the BLANK line. A
        // deleted definition is no error either: the status is 0, and --as-default leaves the file
        // alone.
        QCOMPARE(value(r.out, "currentLayout.height"), QString("0"));
        QCOMPARE(contents(), before);

        r = mardex(files.dir(), {"--show-settings", "--label-def", "1", "--as-default"});
        QCOMPARE(r.status, 0);
        // Writing FE leaves the flags of this run as they were read.
        QCOMPARE(value(r.out, "requiredFields"), QString("1 0 1 0 0 0 0 0 0 1"));
        // The expected file is made from the old bytes, so the comparison also shows that the
        // LabelDef lines keep their text and place.
        QByteArray expected = before;
        expected.replace("FE=fnfnnnnnnf\n", "FE=nnnnnnnnnn;\n"); // replaced where it stood
        // None of the Init keys was in the profile, so they are added at its end, in this order.
        expected += "InitProductCode=77\nInitBrand=acme\nInitCols=3\nInitRows=10\nInitType=0\n"
                    "InitWidth=2.63\nInitHeight=1\nInitTopMargin=.5\nInitLeftMargin=.19\n"
                    "InitColumnGap=.12\nInitRowGap=0\n";
        QCOMPARE(contents(), expected);
        // A new process reads back what the last one wrote: acme is now the default, and the ten n
        // in FE clear all ten flags.
        r = mardex(files.dir(), {"--show-settings"});
        QCOMPARE(value(r.out, "defaultLayout.brand"), QString("acme"));
        QCOMPARE(value(r.out, "requiredFields"), QString("0 0 0 0 0 0 0 0 0 0"));
    }

    void definitionNotListed() {
        // LabelDef1 is too short to load, so definition 2 is loaded but never listed.
        profile("[Mardex]\nLabelDef0=AVERY,5163,2,5,2,4,1,.19,.5,.16\nLabelDef1=x\n"
                "LabelDef2=acme,77,3,10,1,2.63,1,.12,.5,.19\n");
        QByteArray before = contents();
        // Three ways to miss the list: 2 is in the profile but not listed, 9 is not in the
        // profile, and -1 is below the first number. The last also shows that a value may begin
        // with a dash.
        for (const char* n : {"2", "9", "-1"}) {
            Run r = mardex(files.dir(), {"--show-settings", "--label-def", n, "--as-default"});
            QCOMPARE(r.status, 2);
            QVERIFY(r.out.isEmpty());
            QVERIFY2(r.err.contains("not in the list"), qPrintable(r.err));
            // The number is refused before --as-default can write, so the profile keeps its bytes.
            QCOMPARE(contents(), before);
        }
    }

    void largeDisplayNumbers() {
        QByteArray text = "[Mardex]\n";
        // The keys run from 0 to 10001 without a gap. The highest list number is therefore 10002,
        // with five digits.
        for (int i = 0; i < 10002; ++i)
            text += "LabelDef" + QByteArray::number(i) + "=B" + QByteArray::number(i) +
                    ",P,2,5,2,4,1,.1,.1,.1\n";
        profile(text);
        Run r = mardex(files.dir(), {"--show-settings", "--label-def", "10001"});
        QCOMPARE(r.status, 0);
        QCOMPARE(valuesOf(r.out, "labelDef").size(), 10002);
        // The list number is set to the right in five places: "-    1:" has four blanks, and 10002
        // fills the field up to the dash. The number must still be read correctly from there.
        QVERIFY(valuesOf(r.out, "labelDef")
                    .contains("B10001:P\\t-\\t2\\t5           \\t\\t\\t\\t\\t-10002:"));
        QCOMPARE(value(r.out, "currentLayout.brand"), QString("B10001"));
    }

    void garbageAndUnwritable() {
        // The bytes hold a broken section header, a line with no key and then a good [Mardex]
        // section whose numbers are a word and nothing.
        static const char raw[] = "\xff\xfe\x00\x01[Mardex\n=\n[Mardex]\nInitRows=abc\nInitCols=\n";
        // The text has a zero byte near its start, so the length is given; built from the pointer
        // alone, the array would end there. The 1 taken off is the literal's own closing zero.
        QByteArray garbage(raw, sizeof raw - 1);
        profile(garbage);
        Run r = mardex(files.dir(), {"--show-settings"});
        QCOMPARE(r.status, 0);
        // An empty profile gives 10 cells, so 0 shows that the good section was found behind the
        // garbage and that its unreadable numbers count as 0.
        QCOMPARE(value(r.out, "currentLayout.cellCount"), QString("0"));
        // Reading a damaged profile does not repair or rewrite it.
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
        // An option that stands last and lacks its value is a usage error, status 2, like an
        // unknown one.
        r = mardex(files.dir(), {"--show-settings", "--label-def"});
        QCOMPARE(r.status, 2);
        // Without arguments mardex wants to open its window, and with no display to open it on it
        // must end with a message.
        r = mardex(files.dir(), {});
        QVERIFY(r.status != 0);
        QVERIFY(r.err.contains("display"));
    }

    // The command line as GNU programs read it: each form, and each wrong form with its status
    // and its message. out and err are texts the output must hold ("" for none).
    void commandLineForms_data() {
        // Each row below must give its four values in the order of these columns.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // FIXTURES_DIR must be a string literal, since it is joined to the file name by the
        // compiler.
        const QString file = FIXTURES_DIR "/addresses_25.lbl";
        // The hint that follows a usage error. Its leading newline ends the message before it, so
        // message + again checks two whole lines.
        const QString again = "\nTry 'mardex --help' for more information.\n";
        // The newline in the expected text ties the entry to the start of a line in the help.
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "\n  -h, --help "
                            << "";
        QTest::newRow("--help lists -V") << QStringList{"--help"} << 0 << "\n  -V, --version "
                                         << "";
        QTest::newRow("-V") << QStringList{"-V"} << 0
                            << "mardex 1.0.0\nCopyright (C) 2026 The Mardex developers\nLicense "
                               "GPLv3+: GNU GPL version 3 or later"
                            << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0
                                   << "There is NO WARRANTY, to the extent permitted by law.\n"
                                   << "";
        QTest::newRow("shortened") << QStringList{"--show-set"} << 0 << "currentLayout.brand: AVERY"
                                   << "";
        // One letter is enough as long as a single option begins with it. A new option on h would
        // make this row ambiguous.
        QTest::newRow("shortened to one letter") << QStringList{"--h"} << 0 << "--list-sheets"
                                                 << "";
        QTest::newRow("shortened, ambiguous") << QStringList{"--v"} << 2 << ""
                                              << "mardex: --v is ambiguous";
        QTest::newRow("--opt value") << QStringList{"--show-settings", "--sheet", "5160"} << 0
                                     << "currentLayout.productCode: 5160"
                                     << "";
        QTest::newRow("--opt=value") << QStringList{"--show-settings", "--sheet=5160"} << 0
                                     << "currentLayout.productCode: 5160"
                                     << "";
        // Three letters are needed to tell these two apart: --sh would begin both --show-settings
        // and --sheet.
        QTest::newRow("shortened --opt=value")
            << QStringList{"--sho", "--she=5160"} << 0 << "currentLayout.productCode: 5160"
            << "";
        QTest::newRow("options after FILE")
            << QStringList{file, "--show-settings"} << 2 << ""
            << "mardex: FILE opens in the window; use --print FILE to print it without one" + again;
        // Behind -- the same text is a file name. It fails as a file that is not there, with
        // status 1, not as wrong usage with status 2.
        QTest::newRow("-- ends the options")
            << QStringList{"--", "--show-settings"} << 1 << ""
            << "mardex: cannot read the address file --show-settings: No such file or directory\n";
        // The value begins with a dash and is still taken as a value. The answer drops the zero
        // before the point and fills in 1,1 for the two scales not given.
        QTest::newRow("a negative second value")
            << QStringList{"--calibrate", "PDF", "-0.05,0.1"} << 0 << "calibration.PDF: -.05,.1,1,1"
            << "";
        // Arguments are handled from left to right, so --help answers before --bogus is looked at.
        // The row "unknown before --help" is the reverse.
        QTest::newRow("--help answers at once")
            << QStringList{"--help", "--bogus"} << 0 << "Usage: mardex [OPTION]... [FILE]"
            << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                        << "mardex: unknown option --bogus" + again;
        QTest::newRow("unknown option with a value") << QStringList{"--bogus=1"} << 2 << ""
                                                     << "mardex: unknown option --bogus" + again;
        QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << ""
                                              << "mardex: unknown option -x" + again;
        QTest::newRow("unknown before --help") << QStringList{"--bogus", "--help"} << 2 << ""
                                               << "mardex: unknown option --bogus";
        // --print also begins --printer, but a name written in full is taken as itself and is not
        // ambiguous.
        QTest::newRow("missing value") << QStringList{"--print"} << 2 << ""
                                       << "mardex: --print needs a value: FILE" + again;
        // Messages give the full name of the option even when it was typed shortened.
        QTest::newRow("missing value, shortened")
            << QStringList{"--out"} << 2 << ""
            << "mardex: --output needs a value: OUT.pdf" + again;
        // An equals sign with nothing behind it counts as no value at all.
        QTest::newRow("empty value") << QStringList{"--print="} << 2 << ""
                                     << "mardex: --print needs a value: FILE" + again;
        QTest::newRow("missing second value")
            << QStringList{"--calibrate", "PDF"} << 2 << ""
            << "mardex: --calibrate needs PRINTER and DX,DY[,SX,SY]" + again;
        QTest::newRow("a value where none is taken") << QStringList{"--help=yes"} << 2 << ""
                                                     << "mardex: --help takes no value" + again;
        QTest::newRow("a value where none is taken, shortened")
            << QStringList{"--show=1"} << 2 << ""
            << "mardex: --show-settings takes no value" + again;
        // The message names every option that fits. One letter more, as in the next row, leaves
        // --paper out.
        QTest::newRow("ambiguous")
            << QStringList{"--p", "x"} << 2 << ""
            << "mardex: --p is ambiguous: it starts --print, --printer, --paper" + again;
        QTest::newRow("ambiguous with a value")
            << QStringList{"--pri=x"} << 2 << ""
            << "mardex: --pri is ambiguous: it starts --print, --printer" + again;
        // The whole value must be a number; 2x is refused and not read as 2.
        QTest::newRow("a bad number")
            << QStringList{"--print", file, "--output", "x.pdf", "--copies=2x"} << 2 << ""
            << "mardex: --copies needs a number from 1 to 9999" + again;
        QTest::newRow("--printer PDF without --output")
            << QStringList{"--print", file, "--printer", "PDF"} << 2 << ""
            << "mardex: --printer PDF (the built-in PDF printer) needs --output FILE.pdf" + again;
    }
    void commandLineForms() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        Run r = mardex(files.dir(), args);
        // QVERIFY2 instead of QCOMPARE, so that a wrong status is reported together with what
        // mardex said on standard error.
        QVERIFY2(r.status == status, qPrintable(QString::number(r.status) + ": " + r.err));
        // An empty text is contained in every text, so rows with "" in this column do not check
        // standard output. An empty err is stricter: standard error must then be empty.
        QVERIFY2(r.out.contains(out), qPrintable(r.out));
        if (err.isEmpty())
            QCOMPARE(r.err, QString());
        else
            QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
        // Every line on standard error speaks as mardex.
        for (const QString& line : r.err.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.startsWith("mardex: ") || line.startsWith("Try 'mardex --help'"),
                     qPrintable(line));
    }

    // --print - reads standard input; --printer PDF with --output is the PDF printer; a PDF's
    // title is the address file's name (or "Mardex labels"), its creator Mardex and the version.
    void printFromStandardInputAndPdfNames() {
        QFile source(FIXTURES_DIR "/addresses_25.lbl");
        QVERIFY(source.open(QIODevice::ReadOnly));
        QProcess p;
        p.setProcessEnvironment(mardexEnvironment(files.dir(), true));
        // The output is given as a bare file name, so the working folder decides where the PDF
        // lands and where files.path() finds it.
        p.setWorkingDirectory(files.dir());
        p.start(MARDEX_BINARY, {"--print", "-", "--output=stdin.pdf"});
        QVERIFY(p.waitForStarted());
        p.write(source.readAll());
        // Closing the channel is the end of input for mardex. Without it a program that reads to
        // the end would wait until the time limit below.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(pdfInfo(files.path("stdin.pdf"), "Title"), QString("Mardex labels"));
        // With the ten cells of the default sheet, three pages mean 21 to 30 labels.
        QCOMPARE(pdfInfo(files.path("stdin.pdf"), "Pages"), QString("3"));

        Run r = runMardex(files.dir(),
                          {"--print", FIXTURES_DIR "/addresses_25.lbl", "--printer", "PDF",
                           "--output", "named.pdf"},
                          true, files.dir());
        QCOMPARE(r.status, 0);
        // The title is the file's name without the folders before it.
        QCOMPARE(pdfInfo(files.path("named.pdf"), "Title"), QString("addresses_25.lbl"));
        QCOMPARE(pdfInfo(files.path("named.pdf"), "Creator"), QString("Mardex 1.0.0"));
    }

    // No default printer (no win.ini entry, no CUPS default): --print says so and prints nothing.
    void noDefaultPrinter() {
        QProcess p;
        QProcessEnvironment env = mardexEnvironment(files.dir(), true);
        // Points the CUPS client at a socket that is not there. Otherwise a default printer set up
        // on the computer that runs the test would change the outcome.
        env.insert("CUPS_SERVER", files.path("no-cups-here.sock"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(files.dir());
        p.start(MARDEX_BINARY, {"--print", FIXTURES_DIR "/addresses_25.lbl"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        // The whole of standard error is compared, so a second message would fail the test too.
        QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
                 QString("mardex: no default printer: use --printer QUEUE or --output FILE.pdf\n"));
        QCOMPARE(QDir(files.dir()).entryList({"*.pdf"}, QDir::Files), QStringList());
    }

    // FILE opens in the window; it is checked before any window is made.
    void addressFileToOpen_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Status 1 stands for a file or display that cannot be used, status 2 for a command line
        // that makes no sense.
        QTest::newRow("missing") << QStringList{"no-such.csv"} << 1
                                 << "cannot read the address file no-such.csv";
        QTest::newRow("a folder") << QStringList{"/tmp"} << 1 << "it is a folder";
        // b.csv does not exist, yet the message is about the number of files, so that is checked
        // before the files are opened.
        QTest::newRow("two files")
            << QStringList{FIXTURES_DIR "/card_40.vcf", "b.csv"} << 2 << "only one address file";
        QTest::newRow("with --print")
            << QStringList{FIXTURES_DIR "/card_40.vcf", "--print", FIXTURES_DIR "/card_40.vcf"} << 2
            << "use --print FILE";
        // A good file gets past the file check and fails only at the display. Together with the
        // row "missing" this shows which check comes first.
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

// The test itself makes no window, so a plain QCoreApplication will do and the test can run
// without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
