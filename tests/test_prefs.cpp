// Serial numbering (ON_SERIAL, SERIALNUMSET, writeSerialDefaults) and the preferences dialog
// SETTINGS, driven by real clicks and keys from the places that open them, with the profile
// read back after each step.
#include "support/dialog_fixture.h"

#include "addresses/addrselect.h"
#include "prefs/prefs.h"
#include "support/addrwindow.h"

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

    // SERIALNUMSET confirmed switches numbering on; ON_SERIAL's OK with "off" still ticked
    // turns it off again, its Cancel keeps it on.
    void settingsConfirmedFromAnOffSwitch() {
        for (bool ok : {true, false}) {
            p.prepare("SerialNumber=0\n");
            answerOnSerial(mainWindow, [&](HWND dlg) {
                QVERIFY(ticked(dlg, IDC_SERIAL_OFF));
                answerDialog([&](HWND set) {
                    QCOMPARE(GetParent(set), dlg);
                    clickOn(set, IDOK);
                });
                clickOn(dlg, IDC_SERIAL_SETTINGS);
                QCOMPARE(serialNumbering, int16_t(1));
                QVERIFY(ticked(dlg, IDC_SERIAL_OFF));
                clickOn(dlg, ok ? IDOK : IDCANCEL);
            });
            QByteArray before = p.file();
            SendMessage(mainWindow, WM_COMMAND, IDM_SERIAL_NUMBER, 0);
            QCOMPARE(serialNumbering, int16_t(ok ? 0 : 1));
            if (ok)
                QCOMPARE(p.key("SerialNumber"), std::string("0"));
            else
                QCOMPARE(p.file(), before);
        }
    }

    // Opening shows the stored settings (with the dialog's own defaults); Cancel brings back
    // every setting as it was before the dialog opened.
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
                     std::string("||1|1"));
            QVERIFY(!ticked(set, IDC_SERIAL_SAVE_LAST));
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
    }

    // OK takes what the fields show.
    void serialSettingsOk_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("typed"); // prefix, filler, next, step ("-" leaves a field)
        QTest::addColumn<QString>("state");
        QTest::newRow("all typed")
            << QByteArray() << QStringList{"INV-", "0", "500", "5"} << "1 500 5 INV- 0 0";
        QTest::newRow("next and step empty")
            << QByteArray("SerialNumberStart=77\nIncrementSerial=3\n")
            << QStringList{"-", "-", "", ""} << "1 77 1   0";
        QTest::newRow("next and step 0") << QByteArray("SerialNumberStart=77\n")
                                         << QStringList{"-", "-", "0", "0"} << "1 77 1   0";
        QTest::newRow("not numbers")
            << QByteArray() << QStringList{"-", "-", "abc", "x"} << "1 1 1   0";
        QTest::newRow("filler keeps its first character")
            << QByteArray() << QStringList{"-", "#-+", "-", "-"} << "1 1 1  # 0";
        QTest::newRow("negative next number")
            << QByteArray() << QStringList{"-", "-", "-5", "-"} << "1 -5 1   0";
        QTest::newRow("stored settings kept")
            << QByteArray("SerialNumberPrefix=AB\nSerialNumberFillChar=0\nSaveSerialNumberValue=1\n"
                          "IncrementSerial=2\nSerialNumberStart=9\n")
            << QStringList{"-", "-", "-", "-"} << "1 9 2 AB 0 1";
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

    // "As default" writes five keys in their order, and never the next number.
    void asDefaultWritesFiveKeys() {
        p.prepare();
        serialSettings([&](HWND set) {
            typeInto(set, IDC_SERIAL_PREFIX, "P");
            typeInto(set, IDC_SERIAL_FILLER, "0");
            typeInto(set, IDC_SERIAL_NEXT, "900");
            typeInto(set, IDC_SERIAL_STEP, "2");
            clickOn(set, IDC_SERIAL_SAVE_LAST);
            clickOn(set, IDC_SERIAL_AS_DEFAULT);
            clickOn(set, IDOK);
        });
        QCOMPARE(p.file(),
                 QByteArray("[Mardex]\nSerialNumberFillChar=0\nIncrementSerial=2\n"
                            "SaveSerialNumberValue=1\nSerialNumberPrefix=P\nSerialNumber=1\n"));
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
            {IDM_FONTS, "", 1192},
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
