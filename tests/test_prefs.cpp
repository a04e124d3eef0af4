// Serial numbering (ON_SERIAL, SERIALNUMSET, writeSerialDefaults) and the preferences dialog
// SETTINGS, driven by real clicks and keys from the places that open them, with the profile
// read back after each step.
#include "support/dialog_fixture.h"

#include "addresses/addrselect.h"
#include "prefs/prefs.h"
#include "print/printjob.h"
#include "platform/recorddc.h"
#include "support/addrwindow.h"
#include "support/pdfwords.h"
#include "support/runmardex.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

using namespace dlgtest;

namespace {

struct SerialState {
    int numbering, next, step;
    std::string prefix, filler;
    int save;
    bool operator==(const SerialState&) const = default;
};

SerialState serialState() {
    return {serialNumbering,        serialNext, serialIncrement, serialPrefix.c_str(),
            serialFillChar.c_str(), saveSerial};
}

char* toString(const SerialState& s) {
    return QTest::toString(QString("numbering %1 next %2 step %3 prefix '%4' filler '%5' save %6")
                               .arg(s.numbering)
                               .arg(s.next)
                               .arg(s.step)
                               .arg(s.prefix.c_str(), s.filler.c_str())
                               .arg(s.save));
}

// The next ON_SERIAL is answered by script; the owner it was opened for is checked first.
void answerOnSerial(HWND owner, std::function<void(HWND)> script) {
    answerDialog([owner, script](HWND dlg) {
        QCOMPARE(GetParent(dlg), owner);
        QVERIFY(!IsWindowEnabled(owner));
        script(dlg);
    });
}

bool ticked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) != 0; }

// Serial Number... of the main menu, then Settings... answered by script, then Cancel of
// ON_SERIAL.
void serialSettings(std::function<void(HWND)> script) {
    answerOnSerial(mainWindow, [script](HWND dlg) {
        answerDialog([dlg, script](HWND set) {
            QCOMPARE(GetParent(set), dlg);
            script(set);
        });
        clickOn(dlg, IDC_SERIAL_SETTINGS);
        clickOn(dlg, IDCANCEL);
    });
    SendMessage(mainWindow, WM_COMMAND, IDM_SERIAL_NUMBER, 0);
}

} // namespace

class TestPrefs : public QObject {
    Q_OBJECT
    DialogProfile p;

  private slots:
    void cleanup() { SeamReset(); }

    // ON_SERIAL from the main menu: it shows the state; OK writes SerialNumber; Cancel keeps
    // what the radio buttons set and writes nothing.
    void onSerialFromTheMenu() {
        p.prepare();
        helpContext = 0;
        answerOnSerial(mainWindow, [&](HWND dlg) {
            QCOMPARE(helpContext, DWORD(1120));
            QVERIFY(ticked(dlg, IDC_SERIAL_ON) && !ticked(dlg, IDC_SERIAL_OFF));
            QVERIFY2(textsThatDoNotFit(dlg).isEmpty(),
                     qPrintable(textsThatDoNotFit(dlg).join(", ")));
            saveScreenshot(dlg, "on_serial.png");
            clickOn(dlg, IDOK);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_SERIAL_NUMBER, 0);
        QCOMPARE(p.key("SerialNumber"), std::string("1"));

        QByteArray before = p.file();
        answerOnSerial(mainWindow, [&](HWND dlg) {
            clickOn(dlg, IDC_SERIAL_OFF);
            QVERIFY(!ticked(dlg, IDC_SERIAL_ON) && ticked(dlg, IDC_SERIAL_OFF));
            QCOMPARE(serialNumbering, int16_t(0)); // at once
            clickOn(dlg, IDCANCEL);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_SERIAL_NUMBER, 0);
        QCOMPARE(serialNumbering, int16_t(0));
        QCOMPARE(p.file(), before);
        answerOnSerial(mainWindow, [&](HWND dlg) {
            QVERIFY(ticked(dlg, IDC_SERIAL_OFF));
            clickOn(dlg, IDC_SERIAL_ON);
            clickOn(dlg, IDCANCEL);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_SERIAL_NUMBER, 0);
        QCOMPARE(serialNumbering, int16_t(1));
        QCOMPARE(p.file(), before);
        answerOnSerial(mainWindow, [&](HWND dlg) {
            clickOn(dlg, IDC_SERIAL_OFF);
            clickOn(dlg, IDOK);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_SERIAL_NUMBER, 0);
        QCOMPARE(p.key("SerialNumber"), std::string("0"));
    }

    // The selection window's Serial Number... opens ON_SERIAL owned by that window.
    void onSerialFromTheSelectionWindow() {
        p.prepare();
        HWND window = openSelectionOn(QString(FIXTURES_DIR) + "/addresses_25.lbl");
        QVERIFY(window);
        runQueuedMessages();
        answerOnSerial(window, [&](HWND dlg) {
            clickOn(dlg, IDC_SERIAL_OFF);
            clickOn(dlg, IDOK);
        });
        HWND button = GetDlgItem(window, IDC_ADDR_SERIAL);
        QVERIFY(button);
        QTest::mouseClick(button->frame.data(), Qt::LeftButton);
        runQueuedMessages();
        QCOMPARE(shownCount(SeamKind::Dialog, "ON_SERIAL"), 1);
        QCOMPARE(p.key("SerialNumber"), std::string("0"));
        QVERIFY(IsWindowEnabled(window));
        DestroyWindow(window);
        addressFileOpen = 0;
    }

    // SERIALNUMSET confirmed switches numbering on and ON_SERIAL shows it, so its OK keeps it
    // on; SERIALNUMSET cancelled leaves "off" shown and in use.
    void settingsConfirmedFromAnOffSwitch() {
        const struct {
            bool settingsOk, outerOk;
            int numbering;
            const char* stored;
        } rows[] = {{true, true, 1, "1"},
                    {true, false, 1, "0"},
                    {false, true, 0, "0"},
                    {false, false, 0, "0"}};
        for (const auto& r : rows) {
            p.prepare("SerialNumber=0\n");
            answerOnSerial(mainWindow, [&](HWND dlg) {
                QVERIFY(ticked(dlg, IDC_SERIAL_OFF));
                answerDialog([&](HWND set) {
                    QCOMPARE(GetParent(set), dlg);
                    clickOn(set, r.settingsOk ? IDOK : IDCANCEL);
                });
                clickOn(dlg, IDC_SERIAL_SETTINGS);
                QCOMPARE(serialNumbering, int16_t(r.numbering));
                QCOMPARE(ticked(dlg, IDC_SERIAL_ON), r.numbering == 1);
                QCOMPARE(ticked(dlg, IDC_SERIAL_OFF), r.numbering == 0);
                clickOn(dlg, r.outerOk ? IDOK : IDCANCEL);
            });
            SendMessage(mainWindow, WM_COMMAND, IDM_SERIAL_NUMBER, 0);
            QCOMPARE(serialNumbering, int16_t(r.numbering));
            QCOMPARE(p.key("SerialNumber"), std::string(r.stored));
        }
    }

    // Opening shows the stored settings and, where nothing is stored, the settings in use;
    // Cancel brings back every setting as it was before the dialog opened.
    void serialSettingsCancelKeepsTheSettingsInUse() {
        p.prepare();
        serialNext = 40; // a print has gone on from the stored 12
        serialIncrement = 0;
        SerialState before = serialState();
        QCOMPARE(before, (SerialState{1, 40, 0, "QuillSW", "*", 1}));
        QByteArray file = p.file();
        serialSettings([&](HWND set) {
            QCOMPARE(textOf(set, IDC_SERIAL_PREFIX) + "|" + textOf(set, IDC_SERIAL_FILLER) + "|" +
                         textOf(set, IDC_SERIAL_STEP) + "|" + textOf(set, IDC_SERIAL_NEXT),
                     std::string("QuillSW|*|1|40"));
            QVERIFY(ticked(set, IDC_SERIAL_SAVE_LAST));
            QVERIFY2(textsThatDoNotFit(set).isEmpty(),
                     qPrintable(textsThatDoNotFit(set).join(", ")));
            typeInto(set, IDC_SERIAL_PREFIX, "INV-");
            typeInto(set, IDC_SERIAL_NEXT, "123");
            saveScreenshot(set, "serialnumset.png");
            clickOn(set, IDC_SERIAL_SAVE_LAST);
            clickOn(set, IDCANCEL);
        });
        QCOMPARE(serialState(), before);
        QCOMPARE(p.file(), file);

        // Stored keys come back whatever is in use.
        p.prepare("SerialNumberPrefix=AB\nSerialNumberFillChar=\xe2\x80\xa2\n"
                  "SaveSerialNumberValue=0\nIncrementSerial=-4\nSerialNumberStart=9\n");
        serialPrefix = "XY";
        serialSettings([&](HWND set) {
            QCOMPARE(textOf(set, IDC_SERIAL_PREFIX) + "|" + textOf(set, IDC_SERIAL_FILLER) + "|" +
                         textOf(set, IDC_SERIAL_STEP) + "|" + textOf(set, IDC_SERIAL_NEXT),
                     std::string("AB|\xe2\x80\xa2|-4|9"));
            QVERIFY(!ticked(set, IDC_SERIAL_SAVE_LAST));
            clickOn(set, IDCANCEL);
        });
    }

    // OK takes what the fields show.
    void serialSettingsOk_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("typed"); // prefix, filler, next, step ("-" leaves a field)
        QTest::addColumn<QString>("state");
        QTest::newRow("all typed")
            << QByteArray() << QStringList{"INV-", "0", "500", "5"} << "1 500 5 INV- 0 1";
        QTest::newRow("next and step empty")
            << QByteArray("SerialNumberStart=77\nIncrementSerial=3\n")
            << QStringList{"-", "-", "", ""} << "1 77 1 QuillSW * 1";
        QTest::newRow("next 0") << QByteArray("SerialNumberStart=77\n")
                                << QStringList{"-", "-", "0", "-"} << "1 77 1 QuillSW * 1";
        QTest::newRow("next not a number")
            << QByteArray() << QStringList{"-", "-", "abc", "-"} << "1 12 1 QuillSW * 1";
        QTest::newRow("filler keeps its first character")
            << QByteArray() << QStringList{"-", "#-+", "-", "-"} << "1 12 1 QuillSW # 1";
        QTest::newRow("negative next number")
            << QByteArray() << QStringList{"-", "-", "-5", "-"} << "1 -5 1 QuillSW * 1";
        QTest::newRow("negative step")
            << QByteArray() << QStringList{"-", "-", "-", "-3"} << "1 12 -3 QuillSW * 1";
        QTest::newRow("steps at the ends")
            << QByteArray() << QStringList{"-", "-", "-", "32767"} << "1 12 32767 QuillSW * 1";
        QTest::newRow("stored settings kept")
            << QByteArray("SerialNumberPrefix=AB\nSerialNumberFillChar=0\nSaveSerialNumberValue=1\n"
                          "IncrementSerial=2\nSerialNumberStart=9\n")
            << QStringList{"-", "-", "-", "-"} << "1 9 2 AB 0 1";
        QTest::newRow("nothing stored: the settings in use")
            << QByteArray() << QStringList{"-", "-", "-", "-"} << "1 12 1 QuillSW * 1";
    }
    void serialSettingsOk() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, typed);
        QFETCH(QString, state);
        p.prepare("SerialNumber=0\n" + stored);
        QByteArray file = p.file();
        serialSettings([&](HWND set) {
            const int ids[] = {IDC_SERIAL_PREFIX, IDC_SERIAL_FILLER, IDC_SERIAL_NEXT,
                               IDC_SERIAL_STEP};
            for (int i = 0; i < 4; ++i)
                if (typed[i] != "-") typeInto(set, ids[i], typed[i]);
            clickOn(set, IDOK);
        });
        QCOMPARE(QString("%1 %2 %3 %4 %5 %6")
                     .arg(serialNumbering)
                     .arg(serialNext)
                     .arg(serialIncrement)
                     .arg(serialPrefix.c_str(), serialFillChar.c_str())
                     .arg(saveSerial),
                 state);
        QCOMPARE(p.file(), file); // without "As default" nothing is stored
    }

    // A step of 0, outside 16 bits or no whole number is refused with the field's message: the
    // dialog stays open with what was typed, nothing changes until a good step is confirmed.
    // A step stored outside 16 bits shows (and prints) as 1.
    void serialStepRefused() {
        const std::string message = "Serial Number Preferences: Increment by:\n\nThis field "
                                    "takes a whole number from -32768 to 32767, other than 0.";
        for (const char* typed : {"0", "70000", "40000", "-32769", "x", "1.5", "+"}) {
            p.prepare("IncrementSerial=70000\n");
            serialSettings([&](HWND set) {
                QCOMPARE(textOf(set, IDC_SERIAL_STEP), std::string("1"));
                typeInto(set, IDC_SERIAL_STEP, typed);
                clickOn(set, IDOK);
                QCOMPARE(messageBoxes(), std::vector<std::string>{message});
                QVERIFY(IsWindow(set));
                QCOMPARE(textOf(set, IDC_SERIAL_STEP), std::string(typed));
                QCOMPARE(GetDlgCtrlID(GetFocus()), IDC_SERIAL_STEP);
                QCOMPARE(serialIncrement, int16_t(1)); // as the dialog opened
                typeInto(set, IDC_SERIAL_STEP, "-7");
                clickOn(set, IDOK);
            });
            QCOMPARE(serialIncrement, int16_t(-7));
            QCOMPARE(serialStep(), int16_t(-7));
        }
    }

    // Prefix and filler of any characters: typed (or set whole by the program) in the dialog,
    // stored by "As default" as valid UTF-8 cut at a whole character within the prefix's 49
    // bytes, the filler one whole character; a print from the stored settings shows the same
    // characters (read back with pdftotext).
    void serialTextsStoredAndPrinted_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("filler");
        QTest::addColumn<QString>("keptPrefix");
        QTest::addColumn<QString>("keptFiller");
        const QString two = QString(QChar(0xE9)), three = QString(QChar(0x20AC)),
                      four = QString::fromUtf8("\xf0\x9d\x90\x80");
        const QString bullet = QString(QChar(0x2022));
        QTest::newRow("ascii 49") << QString(49, 'P') << true << "*" << QString(49, 'P') << "*";
        QTest::newRow("ascii 50 set")
            << QString(50, 'P') << false << "#-" << QString(49, 'P') << "#";
        QTest::newRow("two-byte 24 typed")
            << two.repeated(24) << true << two << two.repeated(24) << two;
        QTest::newRow("two-byte 30 typed")
            << two.repeated(30) << true << bullet << two.repeated(24) << bullet;
        QTest::newRow("A + two-byte 25 set")
            << "A" + two.repeated(25) << false << two + bullet << "A" + two.repeated(24) << two;
        QTest::newRow("three-byte 17 set")
            << three.repeated(17) << false << three << three.repeated(16) << three;
        QTest::newRow("A + three-byte 16 typed") << "A" + three.repeated(16) << true << "x"
                                                 << "A" + three.repeated(16) << "x";
        QTest::newRow("AB + three-byte 16 set") << "AB" + three.repeated(16) << false << "*"
                                                << "AB" + three.repeated(15) << "*";
        QTest::newRow("four-byte 13 typed")
            << four.repeated(13) << true << four << four.repeated(12) << four;
        QTest::newRow("A + four-byte 12 set") << "A" + four.repeated(12) << false << four + "x"
                                              << "A" + four.repeated(12) << four;
        QTest::newRow("AB + four-byte 12 set") << "AB" + four.repeated(12) << false << "-"
                                               << "AB" + four.repeated(11) << "-";
    }
    void serialTextsStoredAndPrinted() {
        QFETCH(QString, prefix);
        QFETCH(bool, typed);
        QFETCH(QString, filler);
        QFETCH(QString, keptPrefix);
        QFETCH(QString, keptFiller);
        // One label across the page, so that the longest prefix fits it whole.
        p.prepare("InitCols=1\nInitWidth=7.5\nInitTopMargin=.25\nInitLeftMargin=.5\n");
        serialSettings([&](HWND set) {
            for (auto [id, text] :
                 {std::pair{IDC_SERIAL_PREFIX, prefix}, {IDC_SERIAL_FILLER, filler}})
                if (typed)
                    typeInto(set, id, text);
                else
                    SetDlgItemText(set, id, text.toUtf8().constData());
            clickOn(set, IDC_SERIAL_AS_DEFAULT);
            clickOn(set, IDOK);
        });
        QCOMPARE(QString::fromUtf8(serialPrefix.c_str()), keptPrefix);
        QCOMPARE(QString::fromUtf8(serialFillChar.c_str()), keptFiller);
        QByteArray file = p.file();
        QVERIFY(file.contains("\nSerialNumberPrefix=" + keptPrefix.toUtf8() + "\n"));
        QVERIFY(file.contains("\nSerialNumberFillChar=" + keptFiller.toUtf8() + "\n"));
        QCOMPARE(QString::fromUtf8(file).toUtf8(), file); // valid UTF-8 throughout
        QVERIFY(!QString::fromUtf8(file).contains(QChar(0xFFFD)));

        // Drawn as stored: on the recording printer, the serial number and each filler.
        QVERIFY(p.profile.files.putDefaultPrinter(kRecordingPrinter));
        RecordReset();
        multiLabelMode = 1;
        QVERIFY(setCellLine(cellTable[0], 0, "Jane Doe"));
        cellTable[0].lineCount = 1;
        runPrintJob(nullptr, 1);
        QVERIFY(!RecordedDocs().empty());
        std::vector<std::string> drawn;
        for (const RecordedText& t : RecordedDocs().back().texts)
            drawn.push_back(t.text);
        QVERIFY(drawn.size() > 3);
        QCOMPARE(QString::fromStdString(drawn[0]), keptPrefix + "12");
        QCOMPARE(QString::fromStdString(drawn[1]), keptFiller);
        QCOMPARE(QString::fromStdString(drawn[2]), keptFiller);

        // Printed into a PDF by the program from the stored settings, read back.
        const QString dir = p.profile.files.dir();
        QVERIFY(p.profile.files.put("one.lbl", "Jane Doe\n1 Main St\n"));
        const QString pdf = dir + "/one.pdf";
        MardexRun r = runMardex(dir, {"--print", dir + "/one.lbl", "--output", pdf});
        QCOMPARE(r.status, 0);
        QVector<PdfWord> words;
        QVERIFY(readPdfWords(pdf, words));
        QString page;
        for (const PdfWord& w : words)
            page += w.text;
        QVERIFY(!page.contains(QChar(0xFFFD)));
        // Qt's PDF writer maps no character beyond U+FFFF back to its text (the glyph is drawn,
        // pdftotext reads nothing for it); every other character reads back as itself.
        if (keptPrefix.toUcs4().size() == keptPrefix.size() &&
            keptFiller.toUcs4().size() == keptFiller.size()) {
            QVERIFY2(page.contains(keptFiller + keptFiller + keptPrefix + "13"), qPrintable(page));
        }
    }

    // A filler stored outside ASCII is read whole at start-up (its first character of several)
    // and printed as itself.
    void storedFillerOutsideAscii() {
        const std::pair<const char*, const char*> rows[] = {
            {"\xc3\xa9", "\xc3\xa9"}, {"\xe2\x80\xa2", "\xe2\x80\xa2"}, {"\xc3\xa9#", "\xc3\xa9"}};
        for (auto [stored, first] : rows) {
            p.prepare(QByteArray("SerialNumberFillChar=") + stored + "\n");
            QCOMPARE(std::string(serialFillChar.c_str()), std::string(first));
            const QString dir = p.profile.files.dir();
            QVERIFY(p.profile.files.put("one.lbl", "Jane Doe\n"));
            MardexRun r = runMardex(dir, {"--print", dir + "/one.lbl", "--output", dir + "/f.pdf"});
            QCOMPARE(r.status, 0);
            QVector<PdfWord> words;
            QVERIFY(readPdfWords(dir + "/f.pdf", words));
            QString page;
            for (const PdfWord& w : words)
                page += w.text;
            QString f = QString::fromUtf8(first);
            QVERIFY2(page.contains(f + f + "QuillSW12"), qPrintable(page));
        }
    }

    // "As default" writes five keys in their order, and never the next number.
    void asDefaultWritesFiveKeys() {
        p.prepare();
        serialSettings([&](HWND set) {
            typeInto(set, IDC_SERIAL_PREFIX, "P");
            typeInto(set, IDC_SERIAL_FILLER, "0");
            typeInto(set, IDC_SERIAL_NEXT, "900");
            typeInto(set, IDC_SERIAL_STEP, "2");
            QVERIFY(ticked(set, IDC_SERIAL_SAVE_LAST)); // the setting in use
            clickOn(set, IDC_SERIAL_SAVE_LAST);
            clickOn(set, IDC_SERIAL_AS_DEFAULT);
            clickOn(set, IDOK);
        });
        QCOMPARE(p.file(),
                 QByteArray("[Mardex]\nSerialNumberFillChar=0\nIncrementSerial=2\n"
                            "SaveSerialNumberValue=0\nSerialNumberPrefix=P\nSerialNumber=1\n"));
        QCOMPARE(serialNext, int16_t(900));
    }

    // SETTINGS on OK: "Active" decides the state in use, "As default" also stores it.
    void settingsOkStores() {
        // The stored key for each combination, read back from the file.
        const struct {
            bool active, asDefault;
            const char* key;
        } rows[] = {{true, false, "<none>"},
                    {true, true, "1"},
                    {false, true, "0"},
                    {false, false, "<none>"}};
        for (const auto& r : rows) {
            p.prepare();
            intelligentFonting = 1;
            answerDialog([&](HWND dlg) {
                QCOMPARE(helpContext, DWORD(1126));
                QVERIFY(ticked(dlg, IDC_PREF_ACTIVE) && !ticked(dlg, IDC_PREF_AS_DEFAULT));
                if (!r.active) clickOn(dlg, IDC_PREF_ACTIVE);
                if (r.asDefault) clickOn(dlg, IDC_PREF_AS_DEFAULT);
                clickOn(dlg, IDOK);
            });
            SendMessage(mainWindow, WM_COMMAND, IDM_PREFERENCES, 0);
            QCOMPARE(p.key("IntelligentFonting"), std::string(r.key));
            QCOMPARE(intelligentFonting, int16_t(r.active ? 1 : 0));
        }
    }

    // Serial Number switches numbering on through ON_SERIAL owned by SETTINGS; box 703 shows it
    // and Cancel of SETTINGS keeps it; Font... opens the Font dialog; 703 clicks change nothing.
    void settingsSerialAndFont() {
        p.prepare("SerialNumber=0\n");
        intelligentFonting = 1;
        answerDialog([&](HWND dlg) {
            QVERIFY(ticked(dlg, IDC_PREF_ACTIVE) && !ticked(dlg, IDC_PREF_SERIAL_STATE));
            QVERIFY2(textsThatDoNotFit(dlg).isEmpty(),
                     qPrintable(textsThatDoNotFit(dlg).join(", ")));
            saveScreenshot(dlg, "settings.png");
            answerOnSerial(dlg, [&](HWND on) {
                clickOn(on, IDC_SERIAL_ON);
                clickOn(on, IDOK);
            });
            clickOn(dlg, IDC_PREF_SERIAL);
            QVERIFY(ticked(dlg, IDC_PREF_SERIAL_STATE));
            clickOn(dlg, IDC_PREF_SERIAL_STATE);
            QVERIFY(!ticked(dlg, IDC_PREF_SERIAL_STATE));
            QCOMPARE(serialNumbering, int16_t(1));
            SeamAnswer font;
            font.kind = SeamKind::FontDialog;
            std::strcpy(font.font.lfFaceName, "DejaVu Serif");
            font.pointSize = 140;
            SeamQueue(font);
            clickOn(dlg, IDC_PREF_FONT);
            QVERIFY(IsWindow(dlg) && !dlg->dialogEnded);
            clickOn(dlg, IDCANCEL);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_PREFERENCES, 0);
        QCOMPARE(shownCount(SeamKind::FontDialog), 1);
        QCOMPARE(std::string(chosenFont.lfFaceName), std::string("DejaVu Serif"));
        QCOMPARE(serialNumbering, int16_t(1));
        QCOMPARE(p.key("SerialNumber"), std::string("1"));
        QCOMPARE(p.key("IntelligentFonting"), std::string("<none>"));
        QCOMPARE(intelligentFonting, int16_t(1));
    }

    // F1 in the three dialogs: the focused control names the topic; on OK or Cancel the
    // command that opened the dialog does.
    void contextHelp() {
        p.prepare();
        std::vector<DWORD> seen;
        auto f1 = [&](HWND dlg, int id) {
            pressF1(dlg, id);
            QVERIFY2(HelpLastShown().found, qPrintable(QString::number(id)));
            seen.push_back(HelpLastShown().context);
        };
        answerDialog([&](HWND dlg) {
            f1(dlg, IDC_PREF_ACTIVE);
            f1(dlg, IDC_PREF_SERIAL_STATE);
            f1(dlg, IDOK);
            answerOnSerial(dlg, [&](HWND on) {
                f1(on, IDC_SERIAL_SETTINGS);
                f1(on, IDCANCEL);
                answerDialog([&](HWND set) {
                    f1(set, IDC_SERIAL_NEXT);
                    f1(set, IDC_SERIAL_AS_DEFAULT);
                    f1(set, IDOK);
                    clickOn(set, IDCANCEL);
                });
                clickOn(on, IDC_SERIAL_SETTINGS);
                clickOn(on, IDCANCEL);
            });
            clickOn(dlg, IDC_PREF_SERIAL);
            clickOn(dlg, IDCANCEL);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_PREFERENCES, 0);
        QCOMPARE(seen, (std::vector<DWORD>{2123, 703, 1126, 1112, 1126, 1105, 1108, 1126}));
    }

    // The help file has a topic for every help context the program sets and every control of
    // its dialogs (OK and Cancel give the dialog's own).
    void everyContextHasATopic() {
        p.prepare();
        std::vector<int> ids = {1102, 1201, 1103, 1118, 1105, 1127, 1119, 1120, 1123, 1126,
                                1108, 2117, 1180, 1181, 1182, 1183, 1184, 1190, 1191, 1192};
        for (const char* name : {"LABEL_DEF", "ON_SERIAL", "SERIALNUMSET", "SETTINGS", "ADDR_DE",
                                 "SHEETCATALOG", "CALIBRATE", "BARCODE"}) {
            const DLGTEMPLATEDEF* t = FindDialogTemplate(name);
            QVERIFY2(t, name);
            for (int i = 0; i < t->itemCount; ++i)
                if (t->items[i].id > IDCANCEL) ids.push_back(t->items[i].id);
        }
        QStringList missing;
        for (int id : ids) {
            WinHelp(mainWindow, helpFileName, HELP_CONTEXT, static_cast<DWORD>(id));
            if (!HelpLastShown().found) missing << QString::number(id);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        WinHelp(mainWindow, helpFileName, HELP_QUIT, 0);
    }

    // F1 in the address editor, opened by a click on a cell of a Single sheet.
    void contextHelpInTheAddressEditor() {
        p.prepare();
        std::vector<DWORD> seen;
        answerDialog([&](HWND dlg) {
            pressF1(dlg, IDC_ADDR_CITY);
            seen.push_back(HelpLastShown().context);
            pressF1(dlg, IDOK);
            seen.push_back(HelpLastShown().context);
            clickOn(dlg, IDCANCEL);
        });
        SendMessage(mainWindow, WM_COMMAND, IDM_QUICK_SINGLE, 0);
        runQueuedMessages();
        QVERIFY(cellTable[0].window);
        click(cellTable[0].window);
        QCOMPARE(shownCount(SeamKind::Dialog, "ADDR_DE"), 1);
        QCOMPARE(seen, (std::vector<DWORD>{112, 1105}));
        QVERIFY(HelpLastShown().found);
    }

    // F1 in Qt's own File Open, Printer Setup and Font dialogs: the focused field names the
    // topic, Cancel falls back to the command that opened the dialog.
    void contextHelpInTheCommonDialogs() {
        p.prepare();
        struct Case {
            WPARAM command;
            const char* fieldName; // object name of the field focused first ("" for any combo box)
            DWORD field;
        } cases[] = {
            {IDM_FILE_OPEN, "fileNameEdit", 1180},
            {IDM_PRINTER_SETUP, "", 1191},
            {IDM_FONTS, "sizeEdit", 1192},
        };
        for (const Case& c : cases) {
            std::vector<DWORD> seen;
            bool found = true;
            // Each F1 is answered once the dialog's loop has run the help request it posted.
            QPointer<QDialog> dlg;
            QWidget* field = nullptr;
            QAbstractButton* cancel = nullptr;
            auto record = [&] {
                seen.push_back(HelpLastShown().context);
                found = found && HelpLastShown().found;
            };
            QTimer::singleShot(800, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) dlg = d;
                QVERIFY(dlg);
                QApplication::setActiveWindow(dlg); // offscreen, nothing activates it
                field = *c.fieldName ? dlg->findChild<QWidget*>(c.fieldName)
                                     : dlg->findChild<QComboBox*>();
                for (QDialogButtonBox* box : dlg->findChildren<QDialogButtonBox*>())
                    for (QAbstractButton* b : box->buttons())
                        if (box->buttonRole(b) == QDialogButtonBox::RejectRole) cancel = b;
                QVERIFY(field && cancel);
                field->setFocus();
                QTest::keyClick(field, Qt::Key_F1);
            });
            QTimer::singleShot(1100, [&] {
                record();
                if (!cancel) return;
                QApplication::setActiveWindow(dlg); // back from the help window, as a click would
                cancel->setFocus();
                QTest::keyClick(cancel, Qt::Key_F1);
            });
            QTimer::singleShot(1400, [&] {
                record();
                if (dlg) dlg->reject();
            });
            SeamEnable(false);
            SendMessage(mainWindow, WM_COMMAND, c.command, 0);
            SeamEnable(true);
            QCOMPARE(seen, (std::vector<DWORD>{c.field, DWORD(c.command)}));
            QVERIFY(found);
        }
    }
};

QTEST_MAIN(TestPrefs)
#include "test_prefs.moc"
