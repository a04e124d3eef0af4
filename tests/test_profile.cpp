// The private-profile service and the file service.
#include "platform/platform.h"
#include "support/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

// Checks the profile calls and the file calls against real files in a test folder, comparing
// returned text, positions and the exact bytes left on disk. Most profile tests follow one path:
// put writes a file as raw bytes, a profile call works on it by its bare name, and get or contents
// shows the outcome. Slots ending in _data supply rows to the slot of the same name. The
// ProfileFolder is shared by the tests and renewed by init, so a test builds the files it needs
// itself.
class TestProfile : public QObject {
    Q_OBJECT
    ProfileFolder files;

    QString path(const char* name) const { return files.path(name); }
    void put(const char* name, const QByteArray& bytes) { QVERIFY(files.put(name, bytes)); }
    QByteArray contents(const char* name) const { return files.contents(name); }
    // The returned count becomes the string's length, so zeros inside a key list survive. The
    // buffer starts as 0x7f bytes, which makes a count larger than the text written show up as
    // stray characters instead of passing as zeros.
    static std::string get(const char* section, const char* key, const char* def = "",
                           int size = 256, const char* file = "Mardex.ini") {
        std::string buf(static_cast<size_t>(size), '\x7f');
        int n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
        buf.resize(static_cast<size_t>(n));
        return buf;
    }

  private slots:
    // QTest runs this before each test function and again before each data row, so one row's file
    // is not carried into the next.
    void init() { files.fresh(); }

    void reads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("expected");
        // Holds several cases at once: blanks around both key and value, InitBrand twice in one
        // section, and the same key again in another section.
        QByteArray basic = "; settings\n[Mardex]\nInitBrand=ACME\n  InitWidth  =  12.345  \n"
                           "FE=fff\nInitBrand=SECOND\n[Other]\nInitBrand=OTHER\n";
        QTest::newRow("case of section and key") << basic << "mARDEX"
                                                 << "initbrand" << 256 << "ACME";
        QTest::newRow("blanks trimmed") << basic << "Mardex"
                                        << "InitWidth" << 256 << "12.345";
        // Six bytes hold five characters and the closing zero, so "12.345" comes back as "12.34".
        QTest::newRow("cut to size - 1") << basic << "Mardex"
                                         << "InitWidth" << 6 << "12.34";
        QTest::newRow("first duplicate counts") << basic << "Mardex"
                                                << "InitBrand" << 256 << "ACME";
        QTest::newRow("other section") << basic << "Other"
                                       << "InitBrand" << 256 << "OTHER";
        QTest::newRow("missing key gives default") << basic << "Mardex"
                                                   << "Nope" << 256 << "dflt";
        QTest::newRow("missing section gives default") << basic << "None"
                                                       << "FE" << 256 << "dflt";
        QTest::newRow("crlf") << QByteArray("[Mardex]\r\nFE=fnf\r\nX=1\r\n") << "Mardex"
                              << "FE" << 256 << "fnf";
        QTest::newRow("no final newline") << QByteArray("[Mardex]\nFE=last") << "Mardex"
                                          << "FE" << 256 << "last";
        // Only the first equals sign separates key from value; later ones belong to the value.
        QTest::newRow("value with equals sign") << QByteArray("[Mardex]\nK=a=b\n") << "Mardex"
                                                << "K" << 256 << "a=b";
        // The mark stands directly before the first header. If it were taken as part of that line,
        // the section would not be found and the row would yield "dflt".
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Mardex]\nInitBrand=ACME\n") << "Mardex"
            << "InitBrand" << 256 << "ACME";
        // Size 4 leaves room for three bytes, but the third would be 0xc3, the first half of a
        // two-byte character. The cut therefore moves back to "ab".
        QTest::newRow("utf-8 not split") << QByteArray("[Mardex]\nK=ab\xc3\xa9z\n") << "Mardex"
                                         << "K" << 4 << "ab";
    }
    void reads() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, size);
        QFETCH(QString, expected);
        put("Mardex.ini", file);
        QCOMPARE(QString::fromStdString(
                     get(section.toUtf8().constData(), key.toUtf8().constData(), "dflt", size)),
                 expected);
    }

    void keyListHasEveryKeyOnce() {
        put("Mardex.ini", "[Mardex]\nA=1\nbb=2\nA=3\n[X]\nC=4\n");
        // A null key asks for the names of the section's keys, each followed by a zero. The second
        // A adds nothing and C belongs to [X], leaving five bytes; the expected string needs its
        // explicit length because it contains zeros.
        std::string list = get("Mardex", nullptr);
        QCOMPARE(list, std::string("A\0bb\0", 5));
        // A buffer too small for the whole list still ends in two zeros.
        char small[4];
        int n = GetPrivateProfileString("Mardex", nullptr, "", small, sizeof small, "Mardex.ini");
        // A failed check leaves the test here, so small[n] below is read only when n is below 4.
        QVERIFY(n < 4);
        QCOMPARE(small[n], '\0');
        QCOMPARE(get("Empty", nullptr), std::string());
    }

    void integers_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QByteArray("12") << 12;
        QTest::newRow("number then text") << QByteArray("40abc") << 40;
        QTest::newRow("not a number") << QByteArray("abc") << 0;
        QTest::newRow("negative") << QByteArray("-5") << -5;
        // An entry that is present but empty counts as 0. The default of 77 is for a missing key
        // only.
        QTest::newRow("empty value") << QByteArray("") << 0;
    }
    void integers() {
        QFETCH(QByteArray, value);
        QFETCH(int, expected);
        put("Mardex.ini", "[Mardex]\nN=" + value + "\n");
        QCOMPARE(static_cast<int>(GetPrivateProfileInt("Mardex", "N", 77, "Mardex.ini")), expected);
        QCOMPARE(static_cast<int>(GetPrivateProfileInt("Mardex", "Missing", 77, "Mardex.ini")), 77);
    }

    void writeCreatesFileAndSection() {
        QVERIFY(WritePrivateProfileString("Mardex", "InitCols", "4", "mardex.ini"));
        QCOMPARE(contents("mardex.ini"), QByteArray("[Mardex]\nInitCols=4\n"));
        // Either spelling names the one file.
        QCOMPARE(get("Mardex", "InitCols", "", 256, "Mardex.ini"), std::string("4"));
        // Distinguishes one file from two only where file names are case-sensitive: the read under
        // the other spelling must not have created a second file.
        QVERIFY(!QFile::exists(path("Mardex.ini")));
    }

    void writeKeepsEveryOtherLine() {
        // Three writes cover three placements. InitCols is replaced where it stands, taking the
        // caller's spelling and losing its blanks; FE goes after InitRows, ahead of the blank
        // line; Y follows Z=1, which first receives the line end it lacked. The header keeps its
        // own spelling, and added lines end in \r\n like the rest.
        QByteArray before = "; my notes\r\n[Other]\r\nK=v\r\n\r\n[mardex]\r\n  InitCols = 3 \r\n"
                            "; keep me\r\nInitRows=5\r\n\r\n[Last]\r\nZ=1";
        put("Mardex.ini", before);
        QVERIFY(WritePrivateProfileString("Mardex", "initcols", "4", "Mardex.ini"));
        QVERIFY(WritePrivateProfileString("Mardex", "FE", "fff", "Mardex.ini"));
        QVERIFY(WritePrivateProfileString("Last", "Y", "2", "Mardex.ini"));
        QCOMPARE(contents("Mardex.ini"),
                 QByteArray("; my notes\r\n[Other]\r\nK=v\r\n\r\n[mardex]\r\ninitcols=4\r\n"
                            "; keep me\r\nInitRows=5\r\nFE=fff\r\n\r\n[Last]\r\nZ=1\r\nY=2\r\n"));
    }

    void byteOrderMarkKeptAndSectionFound() {
        // A write finds the section behind the mark, so no second [Mardex] appears.
        put("Mardex.ini", "\xEF\xBB\xBF[Mardex]\nInitBrand=ACME\n");
        QVERIFY(WritePrivateProfileString("Mardex", "InitCols", "4", "Mardex.ini"));
        QCOMPARE(contents("Mardex.ini"),
                 QByteArray("\xEF\xBB\xBF[Mardex]\nInitBrand=ACME\nInitCols=4\n"));
    }

    // Several keys in one replacement: replaced where they stand, removed, or added after the
    // section's last entry; a later edit of a key wins, spelled as it spells it; line ends as
    // the file has them.
    void groupedWrites_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // A null array, unlike an empty one, tells the test to create no file at all.
        QTest::newRow("no file") << QByteArray() << QByteArray("[Mardex]\nC=x y\na=4\n");
        QTest::newRow("in place, removed, added before blank lines")
            << QByteArray("[Mardex]\r\nB=old\r\nA=0\r\n\r\n[X]\r\nC=other\r\n")
            << QByteArray("[Mardex]\r\na=4\r\nC=x y\r\n\r\n[X]\r\nC=other\r\n");
        QTest::newRow("last line without its end")
            << QByteArray("[Mardex]\nA=0") << QByteArray("[Mardex]\na=4\nC=x y\n");
        QTest::newRow("section added after others")
            << QByteArray("[Other]\nA=9\n") << QByteArray("[Other]\nA=9\n[Mardex]\nC=x y\na=4\n");
    }
    void groupedWrites() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (!before.isNull()) put("Mardex.ini", before);
        // Keys match without regard to case, so "a" overrides the earlier "A" and only a=4 is
        // written. The null value removes B, and the line break in C's value becomes a blank,
        // since it would otherwise split the entry into two lines. New keys follow the order of
        // their winning edits: C, then a.
        const LPCSTR keys[] = {"A", "b", "C", "a"};
        const LPCSTR values[] = {"1", nullptr, "x\ny", "4"};
        QVERIFY(WritePrivateProfileStrings("Mardex", keys, values, 4, "Mardex.ini"));
        QCOMPARE(contents("Mardex.ini"), after);
        QCOMPARE(get("Mardex", "A"), std::string("4"));
        // No temporary part file may remain after the write. Their names start with a dot, so QDir
        // lists them only with the Hidden flag.
        QVERIFY(QDir(files.dir()).entryList({".*.part"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void garbageIsReadAndKept() {
        QByteArray garbage;
        // 7919 is 239 modulo 256, an odd step, so each run of 256 bytes holds every byte value
        // once, zeros and line ends included. The byte after a newline is always 249, never '[',
        // so no line in the block opens a section.
        for (int i = 0; i < 4096; ++i)
            garbage.append(static_cast<char>((i * 7919) % 256));
        QByteArray longLine(2 * 1024 * 1024, 'x');
        QByteArray file = garbage + "\n[Mardex]\nA=" + longLine + "\nB=2\n" + garbage;
        put("Mardex.ini", file);
        QCOMPARE(get("Mardex", "B"), std::string("2"));
        QCOMPARE(get("Mardex", "A", "", 10), std::string("xxxxxxxxx"));
        QVERIFY(WritePrivateProfileString("Mardex", "C", "3", "Mardex.ini"));
        QByteArray after = contents("Mardex.ini");
        QVERIFY(after.startsWith(garbage + "\n[Mardex]\nA=" + longLine + "\nB=2\n"));
        QVERIFY(after.contains("\nC=3"));
        QVERIFY(after.contains(garbage.mid(100)));
    }

    void unwritableDirectoryFailsCleanly() {
        // A profile directory that can never be created: the write reports failure.
        qputenv("MARDEX_PROFILE_DIR", "/proc/mardex-no-such-dir");
        QVERIFY(!WritePrivateProfileString("Mardex", "A", "1", "Mardex.ini"));
        QCOMPARE(get("Mardex", "A", "dflt"), std::string("dflt"));
        // A profile directory that is a file.
        QFile blocker(path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("MARDEX_PROFILE_DIR", path("blocker").toLocal8Bit());
        QVERIFY(!WritePrivateProfileString("Mardex", "A", "1", "Mardex.ini"));
    }

    void profileDirectoryOrder() {
        QTemporaryDir xdg;
        // With this variable unset, the folder is "mardex" under XDG_CONFIG_HOME; with both unset,
        // it is .config/mardex under the home directory.
        qunsetenv("MARDEX_PROFILE_DIR");
        qputenv("XDG_CONFIG_HOME", xdg.path().toLocal8Bit());
        char buf[512];
        GetPrivateProfilePath("Mardex.ini", buf, sizeof buf);
        QCOMPARE(QString(buf), QDir(xdg.path()).filePath("mardex/Mardex.ini"));
        qunsetenv("XDG_CONFIG_HOME");
        GetProfileDirectory(buf, sizeof buf);
        QCOMPARE(QString(buf), QDir::homePath() + "/.config/mardex");
    }

    void winIniDevice() {
        put("win.ini", "[windows]\ndevice=Office Laser,LASER,LPT1:\n");
        char buf[64];
        GetProfileString("windows", "device", "", buf, sizeof buf);
        QCOMPARE(QString(buf), QString("Office Laser,LASER,LPT1:"));
        QFile::remove(path("win.ini"));
        // Without an entry the platform offers a printer of its own.
        GetProfileString("windows", "device", "", buf, sizeof buf);
        // Even with an empty default the result is not empty. Only its shape is checked, three
        // fields parted by two commas, because the names are the platform's choice. It also shows
        // that the removed file's entry is no longer served.
        QVERIFY(QString(buf).count(',') == 2);
    }

    void fileServiceReadsByteByByte() {
        QByteArray data;
        // A period of 251 shares no factor with power-of-two block sizes, so a block repeated or
        // skipped during the byte-wise reads would change the data.
        for (int i = 0; i < 200000; ++i)
            data.append(static_cast<char>(i % 251));
        put("data.bin", data);
        HFILE h = _lopen(path("data.bin").toLocal8Bit().constData(), OF_READ);
        QVERIFY(h != HFILE_ERROR);
        QCOMPARE(_llseek(h, 0, SEEK_FROM_END), static_cast<int64_t>(data.size()));
        QCOMPARE(_llseek(h, 0, SEEK_FROM_START), int64_t(0));
        QByteArray back;
        char c;
        while (_lread(h, &c, 1) == 1)
            back.append(c);
        QCOMPARE(back, data);
        QCOMPARE(_lread(h, &c, 1), 0u);
        QCOMPARE(_llseek(h, 70000, SEEK_FROM_START), int64_t(70000));
        QCOMPARE(_lread(h, &c, 1), 1u);
        QCOMPARE(c, data[70000]);
        // The one-byte read moved the position to 70001, so stepping back one must give 70000.
        // Relative seeks count from what the caller has read, whatever was fetched ahead.
        QCOMPARE(_llseek(h, -1, SEEK_FROM_CURRENT), int64_t(70000));
        char block[10];
        QCOMPARE(_lread(h, block, 10), 10u);
        QCOMPARE(QByteArray(block, 10), data.mid(70000, 10));
        QCOMPARE(_lclose(h), 0);
        // A closed handle gives the error value, distinct from the 0 that marks the end of an open
        // file.
        QCOMPARE(_lread(h, &c, 1), static_cast<UINT>(HFILE_ERROR));
        QCOMPARE(_lopen(path("missing").toLocal8Bit().constData(), OF_READ), HFILE_ERROR);
        QCOMPARE(_lopen(files.dir().toLocal8Bit().constData(), OF_READ), HFILE_ERROR);
    }

    void fileServicePositionsPast4GiB() {
        // A sparse file of 2^32 + 11 bytes: its size, a seek beyond 4 GiB, and its hole as zeros.
        const int64_t at = int64_t(1) << 32;
        QFile f(path("big.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Growing the file to 2^32 bytes before seeking there leaves a hole after "head". The low
        // 32 bits of that offset are zero, so a position cut to 32 bits would report the size as
        // 11.
        QVERIFY(f.write("head") == 4 && f.resize(at) && f.seek(at) &&
                f.write("Bob Baker\n\n") == 11);
        f.close();
        HFILE h = _lopen(path("big.bin").toLocal8Bit().constData(), OF_READ);
        QVERIFY(h != HFILE_ERROR);
        QCOMPARE(_llseek(h, 0, SEEK_FROM_END), at + 11);
        QCOMPARE(_llseek(h, at - 2, SEEK_FROM_START), at - 2);
        char block[6];
        // Six bytes from two before the boundary take in two zeros of the hole and four written
        // bytes, ending at 2^32 + 4. The later read from offset 1 crosses the hole's other edge:
        // "ead", then three zeros.
        QCOMPARE(_lread(h, block, 6), 6u);
        QCOMPARE(QByteArray(block, 6), QByteArray("\0\0Bob ", 6));
        QCOMPARE(_llseek(h, 0, SEEK_FROM_CURRENT), at + 4);
        QCOMPARE(_llseek(h, 1, SEEK_FROM_START), int64_t(1));
        QCOMPARE(_lread(h, block, 6), 6u);
        QCOMPARE(QByteArray(block, 6), QByteArray("ead\0\0\0", 6));
        _lclose(h);
    }
};

// Supplies main without a GUI application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestProfile)
#include "test_profile.moc"
