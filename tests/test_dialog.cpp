// Dialogs: templates in dialog units, the focus rule, Tab order, Enter and Esc, results, the
// owner disabled while a dialog runs, nested dialogs, edit fields, buttons, the message-filter
// hook, message boxes and the File Open dialog through the automation seam.
#include "platform/platform.h"
#include "platform/testseam.h"
#include "resources/resources.h"
#include "support/profile.h"
#include "support/seam_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A dialog with every kind of control, in the manner of the program's own templates.
const DLGITEMDEF testItems[] = {
    {"STATIC", "Brand", -1, 8, 8, 30, 8, SS_LEFT},
    {"EDIT", "", 307, 40, 6, 70, 12, WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE | WS_TABSTOP},
    {"STATIC", "Rows", -1, 8, 24, 30, 8, SS_RIGHT},
    {"EDIT", "", 303, 40, 22, 30, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
    {"BUTTON", "Sheet", -1, 4, 40, 150, 40, BS_GROUPBOX},
    {"BUTTON", "on", 1110, 10, 52, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {"BUTTON", "off", 1111, 60, 52, 40, 10, BS_AUTORADIOBUTTON},
    {"BUTTON", "Use as default", 302, 10, 66, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP},
    {"LISTBOX", "", 314, 8, 84, 150, 40,
     LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER},
    {"BUTTON", "&OK", IDOK, 8, 130, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Cancel", IDCANCEL, 56, 130, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {"BUTTON", "&Add", 2117, 104, 130, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// The order of testItems is the Tab order the tests expect. Position and size are in dialog units,
// not pixels. WS_VISIBLE matters to the modeless test, which expects the dialog on screen as soon
// as it is made.
const DLGTEMPLATEDEF testTemplate = {"TESTDLG",
                                     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU |
                                         DS_MODALFRAME | DS_SETFONT,
                                     20,
                                     10,
                                     164,
                                     150,
                                     "Test Dialog",
                                     8,
                                     "MS Sans Serif",
                                     testItems,
                                     ARRAY_COUNT(testItems)};
const DLGITEMDEF innerItems[] = {
    {"BUTTON", "OK", IDOK, 10, 10, 40, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// Without DS_SETFONT there is no font to name, hence the 0 and the null pointer.
const DLGTEMPLATEDEF innerTemplate = {"INNER",
                                      WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                      10,
                                      10,
                                      80,
                                      40,
                                      "Inner",
                                      0,
                                      nullptr,
                                      innerItems,
                                      ARRAY_COUNT(innerItems)};
const DLGTEMPLATEDEF* const testDialogs[] = {&testTemplate, &innerTemplate};
// The 2 is the length of testDialogs and is written by hand; a template added above needs it
// raised, or it will not be counted. The other resource kinds are empty.
const RESOURCEMODULE testModule = {nullptr,     0, nullptr, 0, nullptr, 0,
                                   testDialogs, 2, nullptr, 0, nullptr, 0};

// What the dialog procedure saw and does.
std::vector<int> commands;
// What testProc answers to WM_INITDIALOG. This, focusOnInit and outerOwner steer the dialog
// procedure and are set back by init() before each test; commands and trail are cleared by the
// code that uses them.
bool initReturnsTrue = true;
// The control that testProc gives the focus to, or 0 to leave the focus alone.
int focusOnInit = 0;
HWND outerOwner = nullptr;
// Taken at WM_INITDIALOG and read by the test after the dialog has ended; it stays true when there
// is no owner to ask.
bool ownerEnabledInside = true;
// The order of events in nested dialogs, written by both dialog procedures and by the scripts.
std::vector<std::string> trail;

BOOL innerProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        trail.push_back("inner init");
        return TRUE;
    }
    if (message == WM_COMMAND && wParam == IDOK) {
        trail.push_back("inner ok");
        // 5 differs from the 0 and 1 of the outer dialog and from the 99 of the seam, so the trail
        // shows whose result came back.
        EndDialog(dlg, 5);
        return TRUE;
    }
    return FALSE;
}

BOOL testProc(HWND dlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // Asked at the first moment the procedure can, since the owner must be disabled before the
        // dialog starts.
        ownerEnabledInside = outerOwner ? IsWindowEnabled(outerOwner) != FALSE : true;
        if (focusOnInit) SetFocus(GetDlgItem(dlg, focusOnInit));
        // TRUE lets the dialog manager put the focus on the first tab stop; FALSE tells it that
        // the procedure has placed the focus itself.
        return initReturnsTrue;
    case WM_COMMAND:
        // Every command is recorded before it is acted on, so the tests see unwanted ones too.
        // wParam is the control's id and nothing else, which is why it is compared whole.
        commands.push_back(static_cast<int>(wParam));
        if (wParam == IDOK)
            EndDialog(dlg, 1);
        else if (wParam == IDCANCEL)
            EndDialog(dlg, 0);
        else if (wParam == 2117) {
            trail.push_back("outer add");
            // Does not return until the inner dialog has ended. The entries before and after it
            // prove this, and the last one shows that the outer dialog can be used again.
            int r = DialogBox(nullptr, "INNER", dlg, innerProc);
            trail.push_back("inner returned " + std::to_string(r));
            trail.push_back(std::string("outer enabled after inner: ") +
                            (IsWindowEnabled(dlg) ? "yes" : "no"));
        }
        return TRUE;
    default: return FALSE;
    }
}

// 0 when no window has the focus, so a lost focus shows as a wrong id and not as a crash.
int focusId() { return GetFocus() ? GetWindowWord(GetFocus(), GWW_ID) : 0; }

void key(HWND to, int vk, unsigned mods = 0) {
    // Posted and not sent: a key must pass through the queue for the dialog manager to see it
    // before the control does. The modifiers travel in the upper 32 bits of lParam, where 1 is
    // Shift. The cast comes before the shift, since shifting a 32-bit number by 32 is undefined.
    PostMessage(to, WM_KEYDOWN, static_cast<WPARAM>(vk),
                static_cast<LPARAM>(static_cast<uint64_t>(mods) << 32));
}

// Runs the dialog with a script that acts inside its modal loop.
int runDialog(const std::function<void(HWND)>& script, HWND owner = nullptr) {
    // DialogBox does not return before the dialog has ended, so the script must be queued
    // beforehand. The seam then calls it from inside the modal loop.
    SeamAnswer a;
    a.kind = SeamKind::Dialog;
    a.onDialog = script;
    a.result = 99; // what the dialog ends with when the script leaves it open
    SeamQueue(a);
    // Cleared for each dialog, so a test that runs several compares just the commands of the last
    // one.
    commands.clear();
    return DialogBox(nullptr, "TESTDLG", owner, testProc);
}

std::vector<int> hookCodes;
// The hook that was there before. SetWindowsHook gives it, and DefHookProc needs its address to
// pass the message on.
HHOOK previousHook = nullptr;
LRESULT recordingHook(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    // Just F1 going down is recorded, because other messages pass through the filter as well and
    // would make the expected lists depend on them.
    if (m && m->message == WM_KEYDOWN && m->wParam == VK_F1) hookCodes.push_back(code);
    return DefHookProc(code, wParam, lParam, &previousHook);
}

std::vector<UINT> ofnHookMessages;
// The number is given out at run time by RegisterWindowMessage, so it cannot be a case label;
// ofnHook compares it with if. It is set in initTestCase.
UINT okMessage = 0;
bool refuseName = false;
// Stands in for a program's own hook in the File Open dialog. It notes each message and can turn
// down a name the dialog has already accepted.
UINT ofnHook(HWND, UINT message, WPARAM, LPARAM lParam) {
    ofnHookMessages.push_back(message);
    if (message == WM_INITDIALOG) return 1;
    if (message == okMessage) {
        auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
        // For this message lParam points to the OPENFILENAME with the chosen path filled in. A
        // non-zero answer refuses the file, 0 lets it through.
        return refuseName && std::strstr(ofn->lpstrFile, "refused") ? 1 : 0;
    }
    return 0;
}

} // namespace

// Most tests act in a script that runs inside the dialog's modal loop. A QCOMPARE that fails there
// returns from the script alone and skips its EndDialog; the seam then ends the dialog with 99, so
// a failed check does not leave the test hanging.
class TestDialog : public QObject {
    Q_OBJECT
    ProfileFolder profile;

  private slots:
    void initTestCase() {
        QVERIFY(profile.fresh());
        installResources();
        // DialogBox finds TESTDLG and INNER by name through this module, so it must be added
        // before the first test.
        AddResourceModule(&testModule);
        // From here on dialogs and message boxes are answered from the queue instead of waiting
        // for a user.
        SeamEnable(true);
        okMessage = RegisterWindowMessage(FILEOKSTRING);
    }
    void init() {
        // Empties the queue of answers and the log. Without it an unused answer could reach the
        // next test, and tests that count log entries would count old ones.
        SeamReset();
        initReturnsTrue = true;
        focusOnInit = 0;
        outerOwner = nullptr;
    }

    void controlsStandInDialogUnitsOfTheDialogFont() {
        runDialog([](HWND dlg) {
            // Base units from the dialog's font: a quarter of the average width, an eighth of the
            // height.
            QFont f = QApplication::font();
            // The size comes from the template, but the typeface is the application's font, not
            // the MS Sans Serif named there.
            f.setPointSize(8);
            QFontMetrics fm(f);
            // The width of 52 letters divided by 26 and then halved, with 1 added for rounding. At
            // 338 pixels this is 13, then (13 + 1) / 2 = 7, where 338 / 52 would be 6.5.
            int bx =
                (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
                 1) /
                2;
            int by = fm.height();
            RECT c, d;
            GetClientRect(dlg, &c);
            // A unit is a quarter of the base width or an eighth of the base height. Adding 2 or 4
            // first rounds to the nearest pixel: with a base height of 13, 150 units are (1950 +
            // 4) / 8 = 244.
            QCOMPARE(c.right, (164 * bx + 2) / 4);
            QCOMPARE(c.bottom, (150 * by + 4) / 8);
            HWND edit = GetDlgItem(dlg, 303);
            // Window rectangles are in screen coordinates, so sizes and distances are compared;
            // where the dialog itself stands then plays no part.
            GetWindowRect(edit, &c);
            GetWindowRect(GetDlgItem(dlg, IDOK), &d);
            QCOMPARE(c.right - c.left, (30 * bx + 2) / 4);
            QCOMPARE(c.bottom - c.top, (12 * by + 4) / 8);
            // From the edit at (40, 22) to the OK button at (8, 130).
            QCOMPARE(d.left - c.left, (8 * bx + 2) / 4 - (40 * bx + 2) / 4);
            // Each position is rounded before the two are subtracted. With a base height of 13
            // this is 211 - 36 = 175, while rounding the distance of 108 units at once would give
            // 176.
            QCOMPARE(d.top - c.top, (130 * by + 4) / 8 - (22 * by + 4) / 8);
            // 4 units across and 8 down are exactly one base unit each, so the mapping must give
            // the base units themselves.
            RECT r{4, 8, 40, 16};
            MapDialogRect(dlg, &r);
            QCOMPARE(r.left, bx);
            QCOMPARE(r.top, by);
            EndDialog(dlg, 1);
        });
    }

    void focusRuleOfInitDialog() {
        runDialog([](HWND) { QCOMPARE(focusId(), 307); }); // TRUE: the first tab stop
        // Both dialogs run in one test, so the switches are changed by hand in between. 2117 is
        // the last tab stop and cannot be mistaken for the first.
        initReturnsTrue = false;
        focusOnInit = 2117;
        runDialog([](HWND) { QCOMPARE(focusId(), 2117); }); // FALSE: where the procedure put it
    }

    void tabAndShiftTabFollowTheTemplateOverTabStops() {
        runDialog([](HWND dlg) {
            EnableWindow(GetDlgItem(dlg, 302), FALSE); // a disabled tab stop is passed over
            std::vector<int> order;
            // The focus starts on 307 and six steps bring it round to 307 again. Each Tab is
            // worked off before the next, because the key goes to whatever control has the focus
            // at that moment.
            for (int i = 0; i < 6; ++i) {
                key(GetFocus(), VK_TAB);
                runQueuedMessagesInDialog(dlg);
                order.push_back(focusId());
            }
            // 1111 and the list are no tab stops; after Add the order starts again.
            QCOMPARE(order, (std::vector<int>{303, 1110, IDOK, IDCANCEL, 2117, 307}));
            // The same keys with Shift go backwards: from the first tab stop round to the last,
            // 2117, and then to the one before it.
            key(GetFocus(), VK_TAB, 1);
            runQueuedMessagesInDialog(dlg);
            QCOMPARE(focusId(), 2117);
            key(GetFocus(), VK_TAB, 1);
            runQueuedMessagesInDialog(dlg);
            QCOMPARE(focusId(), IDCANCEL);
        });
    }

    void enterAndEscape() {
        // Enter in a field: OK. Enter on a push button: that button. Esc: Cancel.
        int r = runDialog([](HWND dlg) { key(GetDlgItem(dlg, 303), VK_RETURN); });
        QCOMPARE(r, 1);
        QCOMPARE(commands, (std::vector<int>{IDOK}));
        r = runDialog([](HWND dlg) { key(GetDlgItem(dlg, 307), VK_ESCAPE); });
        QCOMPARE(r, 0);
        QCOMPARE(commands, (std::vector<int>{IDCANCEL}));
        r = runDialog([](HWND dlg) {
            // Here Cancel has the focus, so Enter must press it and not the OK button it stands
            // for in a field.
            SetFocus(GetDlgItem(dlg, IDCANCEL));
            key(GetFocus(), VK_RETURN);
        });
        QCOMPARE(r, 0);
        QCOMPARE(commands, (std::vector<int>{IDCANCEL}));
        // Close in the system menu is Cancel.
        r = runDialog([](HWND dlg) { PostMessage(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); });
        QCOMPARE(r, 0);
        QCOMPARE(commands, (std::vector<int>{IDCANCEL}));
    }

    void resultsAndTheMissingTemplate() {
        // 42 is a number nothing else here uses, so it can only have come from this EndDialog.
        QCOMPARE(runDialog([](HWND dlg) { EndDialog(dlg, 42); }), 42);
        QCOMPARE(runDialog([](HWND) {}), 99); // left open by the script: the seam ends it
        // A template that does not exist gives -1, which no button of the test dialog returns, so
        // a caller can tell it from a plain Cancel. CreateDialog has no result to give and returns
        // a null handle.
        QCOMPARE(DialogBox(nullptr, "NO_SUCH_TEMPLATE", nullptr, testProc), -1);
        QVERIFY(!CreateDialog(nullptr, "NO_SUCH_TEMPLATE", nullptr, testProc));
        // The seam recorded the dialog that was shown.
        QVERIFY(!SeamLog().empty());
        // The last entry is still TESTDLG, so the two failed calls above added none after it.
        QCOMPARE(SeamLog().back().name, std::string("TESTDLG"));
        QCOMPARE(SeamLog().back().caption, std::string("Test Dialog"));
    }

    void ownerIsDisabledWhileTheDialogRuns() {
        HWND owner = createRecorderWindow("Owner");
        outerOwner = owner;
        int r = runDialog(
            [owner](HWND dlg) {
                // The owner is asked twice: here while the loop runs, and by testProc at
                // WM_INITDIALOG. A dialog that disabled its owner late would pass this check but
                // not the one on ownerEnabledInside.
                QVERIFY(!IsWindowEnabled(owner));
                key(GetDlgItem(dlg, 307), VK_RETURN);
            },
            owner);
        QCOMPARE(r, 1);
        QVERIFY(!ownerEnabledInside);
        // Ending the dialog must enable the owner again, or the program's window would stay dead
        // to the user.
        QVERIFY(IsWindowEnabled(owner));
        DestroyWindow(owner);
    }

    void nestedDialogsRunInTheirOwnLoops() {
        trail.clear();
        SeamAnswer outer;
        outer.kind = SeamKind::Dialog;
        // Presses Add inside the outer dialog, which opens the inner one from testProc, and
        // afterwards ends the outer dialog with Enter.
        outer.onDialog = [](HWND dlg) {
            // Sent and not posted, so the call comes back only when the inner dialog is done. That
            // puts "outer continues" at the end of the trail.
            SendMessage(dlg, WM_COMMAND, 2117, 0);
            trail.push_back("outer continues");
            key(GetDlgItem(dlg, 307), VK_RETURN);
        };
        SeamAnswer inner;
        inner.kind = SeamKind::Dialog;
        inner.onDialog = [](HWND dlg) {
            // The parent of the inner dialog is the outer one, which must be disabled now just as
            // a main window would be.
            trail.push_back(std::string("outer enabled inside inner: ") +
                            (IsWindowEnabled(GetParent(dlg)) ? "yes" : "no"));
            key(GetDlgItem(dlg, IDOK), VK_RETURN);
        };
        // Answers are used in the order in which the dialogs appear, so the outer one must be
        // queued first.
        SeamQueue(outer);
        SeamQueue(inner);
        commands.clear();
        int r = DialogBox(nullptr, "TESTDLG", nullptr, testProc);
        QCOMPARE(r, 1);
        QCOMPARE(trail,
                 (std::vector<std::string>{
                     "outer add", "inner init", "outer enabled inside inner: no", "inner ok",
                     "inner returned 5", "outer enabled after inner: yes", "outer continues"}));
    }

    void modelessDialogsRunInTheCallersLoop() {
        // CreateDialog: the caller's own loop hands the dialog's messages to IsDialogMessage.
        HWND dlg = CreateDialog(nullptr, "TESTDLG", nullptr, testProc);
        QVERIFY(dlg);
        QVERIFY(IsWindowVisible(dlg)); // the template has WS_VISIBLE
        QCOMPARE(focusId(), 307);
        commands.clear();
        int taken = 0;
        auto loop = [&] {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                // A true answer means that the message has been dealt with; dispatching it as well
                // would give the control the key a second time.
                if (IsDialogMessage(dlg, &m))
                    ++taken;
                else
                    DispatchMessage(&m);
            }
        };
        key(GetDlgItem(dlg, 307), VK_TAB);
        loop();
        QCOMPARE(focusId(), 303);
        key(GetDlgItem(dlg, 303), VK_ESCAPE);
        loop();
        // At least the Tab and the Esc must have been taken by the dialog manager. Other messages
        // for the dialog may add to the number.
        QVERIFY(taken >= 2);
        QCOMPARE(commands, (std::vector<int>{IDCANCEL}));
        // A modeless dialog is its creator's to destroy; afterwards the handle must no longer
        // count as a window.
        DestroyWindow(dlg);
        QVERIFY(!IsWindow(dlg));
    }

    void iconsAndTheAboutBitmap() {
        QVERIFY(LoadIcon(nullptr, "MARDEX"));
        QVERIFY(LoadIcon(nullptr, "mfile"));
        QVERIFY(!LoadIcon(nullptr, "NOICON"));
        // This bitmap is found by number and not by name. Number 4, tried below, does not exist
        // and must give a null handle.
        HBITMAP bmp = LoadBitmap(nullptr, MAKEINTRESOURCE(3));
        QVERIFY(bmp);
        // GetObject fills in the measures of the bitmap; its return value is the number of bytes
        // written, so 0 means failure.
        BITMAP bm{};
        QVERIFY(GetObject(bmp, sizeof bm, &bm) > 0);
        QCOMPARE(bm.bmWidth, 200);
        QCOMPARE(bm.bmHeight, 200);
        DeleteObject(bmp);
        QVERIFY(!LoadBitmap(nullptr, MAKEINTRESOURCE(4)));
    }

    void editFieldsUpperCaseAndTheCountCut() {
        runDialog([](HWND dlg) {
            HWND brand = GetDlgItem(dlg, 307), rows = GetDlgItem(dlg, 303);
            SetFocus(brand);
            // The letters are posted in lower case. The field itself must turn them into capitals,
            // since 307 has ES_UPPERCASE.
            for (char c : std::string("avery 5163"))
                PostMessage(brand, WM_CHAR, static_cast<WPARAM>(c), 0);
            SetFocus(rows);
            for (char c : std::string("ab"))
                PostMessage(rows, WM_CHAR, static_cast<WPARAM>(c), 0);
            // Nothing has reached the fields until the queue is run, so this must come before the
            // texts are read.
            runQueuedMessagesInDialog(dlg);
            char buf[50];
            // The result is the number of characters without the closing zero.
            QCOMPARE(GetDlgItemText(dlg, 307, buf, sizeof buf), 10);
            QCOMPARE(std::string(buf), std::string("AVERY 5163"));
            QCOMPARE(GetDlgItemText(dlg, 303, buf, sizeof buf), 2);
            QCOMPARE(std::string(buf), std::string("ab")); // no ES_UPPERCASE there
            // The count cuts: at most count - 1 characters and the terminating zero.
            std::memset(buf, '#', sizeof buf);
            QCOMPARE(GetDlgItemText(dlg, 307, buf, 6), 5);
            QCOMPARE(std::string(buf), std::string("AVERY"));
            // With a count of 1 there is room for the closing zero and nothing else. The next
            // check, on an id that no control has, must give 0 as well.
            QCOMPARE(GetDlgItemText(dlg, 307, buf, 1), 0);
            QCOMPARE(buf[0], '\0');
            QCOMPARE(GetDlgItemText(dlg, 4242, buf, sizeof buf), 0);
            // Backspace as a key message.
            SetFocus(brand);
            PostMessage(brand, WM_KEYDOWN, VK_BACK, 0);
            runQueuedMessagesInDialog(dlg);
            GetDlgItemText(dlg, 307, buf, sizeof buf);
            QCOMPARE(std::string(buf), std::string("AVERY 516"));
            EndDialog(dlg, 1);
        });
    }

    void numbersInFields() {
        struct Case {
            const char* text;
            BOOL isSigned;
            int value;
            BOOL ok;
        };
        // Blanks in front are skipped and letters behind the number are ignored, but a text
        // without digits fails. The range is that of 16 bits: up to 32767 with a sign and up to
        // 65535 without. Whatever fails gives the value 0, so only the flag tells it from a real
        // 0.
        const Case cases[] = {
            {"12", TRUE, 12, TRUE},       {"  -5", TRUE, -5, TRUE},  {"-5", FALSE, 0, FALSE},
            {"abc", TRUE, 0, FALSE},      {"", TRUE, 0, FALSE},      {"12abc", TRUE, 12, TRUE},
            {"32767", TRUE, 32767, TRUE}, {"32768", TRUE, 0, FALSE}, {"65535", FALSE, 65535, TRUE},
            {"70000", FALSE, 0, FALSE},
        };
        runDialog([&](HWND dlg) {
            for (const Case& c : cases) {
                SetDlgItemText(dlg, 303, c.text);
                // -1 is neither TRUE nor FALSE, so a call that leaves the flag untouched fails the
                // check.
                BOOL ok = -1;
                int v = static_cast<int>(GetDlgItemInt(dlg, 303, &ok, c.isSigned));
                QVERIFY2(v == c.value && ok == c.ok, c.text);
            }
            // The value is passed as an unsigned number, and the last argument decides how it is
            // written: TRUE gives -12 here, while FALSE keeps 40000, too large for signed 16 bits,
            // positive below.
            SetDlgItemInt(dlg, 303, static_cast<UINT>(-12), TRUE);
            char buf[10];
            GetDlgItemText(dlg, 303, buf, sizeof buf);
            QCOMPARE(std::string(buf), std::string("-12"));
            SetDlgItemInt(dlg, 303, 40000, FALSE);
            GetDlgItemText(dlg, 303, buf, sizeof buf);
            QCOMPARE(std::string(buf), std::string("40000"));
            EndDialog(dlg, 1);
        });
    }

    void buttonsChecksAndRadioGroups() {
        runDialog([](HWND dlg) {
            QCOMPARE(IsDlgButtonChecked(dlg, 302), UINT(0));
            CheckDlgButton(dlg, 302, 1);
            QCOMPARE(IsDlgButtonChecked(dlg, 302), UINT(1));
            // Ticks the last id given and clears the others in the range from the first to the
            // second.
            CheckRadioButton(dlg, 1110, 1111, 1111);
            QCOMPARE(IsDlgButtonChecked(dlg, 1110), UINT(0));
            QCOMPARE(IsDlgButtonChecked(dlg, 1111), UINT(1));
            // A click on the other radio button ticks it, clears its partner and notifies.
            commands.clear();
            // The widget is looked for among visible ones and clicked with the mouse, so the
            // dialog must be on screen first.
            ShowWindow(dlg, SW_SHOWNORMAL);
            QWidget* on = nullptr;
            // The click goes through Qt and needs the widget behind the control. It is found by
            // its label; the test for visibility leaves out buttons of dialogs that are not shown.
            for (QWidget* w : QApplication::allWidgets())
                if (auto* b = qobject_cast<QAbstractButton*>(w))
                    if (b->text() == "on" && b->isVisible()) on = b;
            QVERIFY(on);
            QTest::mouseClick(on, Qt::LeftButton);
            runQueuedMessagesInDialog(dlg);
            QCOMPARE(IsDlgButtonChecked(dlg, 1110), UINT(1));
            QCOMPARE(IsDlgButtonChecked(dlg, 1111), UINT(0));
            // One command, from the button that was clicked. The partner loses its mark without
            // sending one of its own.
            QCOMPARE(commands, (std::vector<int>{1110}));
            // Clicking it again leaves it ticked.
            QTest::mouseClick(on, Qt::LeftButton);
            runQueuedMessagesInDialog(dlg);
            QCOMPARE(IsDlgButtonChecked(dlg, 1110), UINT(1));
            EndDialog(dlg, 1);
        });
    }

    void hookCodesOfDialogsAndMenus() {
        // The hook stays in place for the whole test and is taken out at the end, so that later
        // tests run without it.
        previousHook = SetWindowsHook(WH_MSGFILTER, recordingHook);
        hookCodes.clear();
        runDialog([](HWND dlg) {
            key(GetDlgItem(dlg, 307), VK_F1);
            runQueuedMessagesInDialog(dlg);
            EndDialog(dlg, 1);
        });
        // One F1 must reach the hook once, with the code that says a dialog is running.
        QCOMPARE(hookCodes, (std::vector<int>{MSGF_DIALOGBOX}));
        // A key in an open menu of a window's menu bar.
        hookCodes.clear();
        HMENU menu = LoadMenu(nullptr, "MARDEX");
        QVERIFY(menu);
        registerRecorderClass();
        // The window class records the messages it gets, which lets the test see whether a key
        // meant for the menu also arrives here.
        HWND w = CreateWindow("TestRecorder", "MenuWin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              300, 200, nullptr, menu, nullptr, nullptr);
        QMenuBar* bar = nullptr;
        // The menu bar is a Qt widget inside the window, so the window is found by its title among
        // the top-level widgets.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "MenuWin") bar = top->findChild<QMenuBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->actions().size(), 6);
        QCOMPARE(bar->actions()[0]->text(), QString("&File"));
        QMenu* file = bar->actions()[0]->menu();
        QVERIFY(file);
        QCOMPARE(file->actions()[0]->text(), QString("&Open\tCTRL+O"));
        QVERIFY(file->actions()[1]->isSeparator());
        // popup() returns at once with the menu open, where exec() would hold the test until the
        // menu closes.
        file->popup(QPoint(0, 20));
        recordedMessages().clear();
        // The key arrives at the window that has the keyboard, as from the X server; Qt hands it
        // to the open menu.
        QTest::keyClick(bar->window()->windowHandle(), Qt::Key_F1);
        runQueuedMessages();
        file->hide();
        QCOMPARE(hookCodes, (std::vector<int>{MSGF_MENU}));
        // The menu's key does not reach the window behind it as a key message too.
        for (const RecordedMessage& r : recordedMessages())
            QVERIFY(r.message != WM_KEYDOWN);
        // A greyed item gives no command.
        QCOMPARE(EnableMenuItem(menu, 1102, MF_GRAYED), 0);
        QVERIFY(!file->actions()[0]->isEnabled());
        recordedMessages().clear();
        // Index 2, because the separator at index 1 counts as an action too.
        file->actions()[2]->trigger(); // Printer Setup...
        runQueuedMessages();
        // One message must arrive, the command with the item's id in wParam. The log was cleared
        // after the greying, so nothing older is counted.
        QCOMPARE(recordedMessages().size(), size_t(1));
        QCOMPARE(recordedMessages()[0].wParam, WPARAM(1201));
        DestroyWindow(w);
        UnhookWindowsHook(WH_MSGFILTER, recordingHook);
    }

    void messageBoxesAreRecordedAndAnswered() {
        // One answer for three boxes: the first gets Yes, the others must find an answer of their
        // own.
        SeamAnswer yes;
        yes.kind = SeamKind::MessageBox;
        yes.result = IDYES;
        SeamQueue(yes);
        QCOMPARE(MessageBox(nullptr, "Confirm delete?", "Delete", MB_YESNO), IDYES);
        QCOMPARE(MessageBox(nullptr, "Confirm delete?", "Delete", MB_YESNO),
                 IDNO); // unanswered: the safe one
        // No buttons are asked for in the style, so the box has OK alone, and that is its answer.
        QCOMPARE(MessageBox(nullptr, "text", nullptr, MB_ICONEXCLAMATION), IDOK);
        // A box is logged whether an answer was waiting for it or not.
        QCOMPARE(SeamLog().size(), size_t(3));
        QCOMPARE(SeamLog()[0].caption, std::string("Delete"));
        QCOMPARE(SeamLog()[0].text, std::string("Confirm delete?"));
        QCOMPARE(SeamLog()[0].style, UINT(MB_YESNO));
        QCOMPARE(SeamLog()[2].caption, std::string("Error")); // no caption given
    }

    void openFileDialogWithHookAndFilters() {
        QTemporaryDir dir;
        QFile f(dir.filePath("people.lbl"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Jane Doe\r\n");
        f.close();
        // This file has to exist. If it did not, the dialog would turn it down for that reason and
        // the refusal by the hook would not be tested.
        QFile r(dir.filePath("refused.lbl"));
        QVERIFY(r.open(QIODevice::WriteOnly));
        r.close();
        // Pairs of name and pattern, each closed by a zero, with an empty string as the end of the
        // list. The last written zero and the literal's own closing zero make that end.
        char filter[] =
            "Label Files(*.LBL)\0*.lbl\0Text Files(*.TXT)\0*.txt\0ALL Files(*.*)\0*.*\0";
        struct Case {
            const char* path;
            int confirm;
            bool refuse;
            BOOL result;
        };
        const Case cases[] = {
            {"people.lbl", 1, false, TRUE},
            {"missing.lbl", 1, false, FALSE}, // OFN_FILEMUSTEXIST
            {"refused.lbl", 1, true, FALSE},  // the hook answers non-zero to the accepted name
            {"people.lbl", 0, false, FALSE},  // Cancel
        };
        for (const Case& c : cases) {
            char file[256] = {}, title[256] = {};
            // The structure holds a pointer to this text, so the string must live until the call
            // has returned.
            std::string initial = dir.path().toStdString();
            OPENFILENAME ofn{};
            ofn.lStructSize = sizeof ofn;
            ofn.lpstrFilter = filter;
            ofn.nFilterIndex = 1;
            ofn.lpstrFile = file;
            ofn.nMaxFile = sizeof file;
            ofn.lpstrFileTitle = title;
            ofn.nMaxFileTitle = sizeof title;
            ofn.lpstrInitialDir = initial.c_str();
            ofn.Flags = 0x1820;
            ofn.lpfnHook = ofnHook;
            SeamAnswer a;
            a.kind = SeamKind::OpenFileDialog;
            // Just a file name: the dialog must look for it in lpstrInitialDir, as the full path
            // checked below shows.
            a.path = c.path;
            // 1 stands for Open and 0 for Cancel.
            a.result = c.confirm;
            SeamQueue(a);
            ofnHookMessages.clear();
            refuseName = c.refuse;
            QCOMPARE(GetOpenFileName(&ofn), c.result);
            QVERIFY(!ofnHookMessages.empty());
            // The hook must hear of the dialog's start before anything else, even when the dialog
            // ends without a file.
            QCOMPARE(ofnHookMessages[0], UINT(WM_INITDIALOG));
            if (c.result) {
                // On success the question to the hook is the last message: nothing follows once
                // the hook has agreed to the name.
                QCOMPARE(ofnHookMessages.back(), okMessage);
                QCOMPARE(QString(file), QDir(dir.path()).filePath("people.lbl"));
                QCOMPARE(std::string(title), std::string("people.lbl"));
                // Both offsets count from the start of the full path. The extension begins behind
                // its point, so in people.lbl it lies 7 characters after the file name.
                QCOMPARE(std::string(file + ofn.nFileOffset), std::string("people.lbl"));
                QCOMPARE(std::string(file + ofn.nFileExtension), std::string("lbl"));
            }
        }
        // The seam saw the three pairs of the filter list.
        QCOMPARE(SeamLog().back().kind, SeamKind::OpenFileDialog);
        // The filter list is turned into Qt's form. Patterns with letters are given in small and
        // in capital letters, since file names on Linux differ by case; *.* has no letters and
        // stands alone.
        QCOMPARE(SeamLog().back().text,
                 std::string("Label Files(*.LBL) (*.lbl *.LBL);;Text Files(*.TXT) (*.txt "
                             "*.TXT);;ALL Files(*.*) (*.*);;"));
    }

    void openFileDialogOnScreen() {
        // The real dialog (no seam): a user picks a file and presses Open.
        QTemporaryDir dir;
        // A name in capitals with a filter in small letters: the file can be picked only if the
        // filter takes both.
        QFile f(dir.filePath("EXPORT.LBL"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        char filter[] = "Label Files(*.LBL)\0*.lbl\0ALL Files(*.*)\0*.*\0";
        char file[256] = {};
        std::string initial = dir.path().toStdString();
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrInitialDir = initial.c_str();
        ofn.Flags = 0x1820;
        ofn.lpfnHook = ofnHook;
        ofnHookMessages.clear();
        refuseName = false;
        bool sawFile = false;
        QString shownDir, shownFilter;
        // GetOpenFileName blocks, so all that happens in the dialog must be set up beforehand. The
        // timers fire inside the dialog's own event loop.
        QTimer::singleShot(300, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible()) {
                    shownDir = fd->directory().absolutePath();
                    shownFilter = fd->selectedNameFilter();
                }
        });
        // Open is pressed once the folder has been read, as a user would.
        QTimer::singleShot(1500, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible()) {
                    // The user types the name into the dialog's name field.
                    if (auto* name = fd->findChild<QLineEdit*>("fileNameEdit"))
                        name->setText("EXPORT.LBL");
                    sawFile = !fd->selectedFiles().isEmpty();
                    // Called by name because accept() is protected in QFileDialog.
                    QMetaObject::invokeMethod(fd, "accept");
                }
        });
        // Should the dialog not end, the test fails instead of waiting for ever.
        QTimer::singleShot(5000, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible())
                    QMetaObject::invokeMethod(fd, "reject");
        });
        // The seam is off for this one call. It is switched on again before the first check,
        // because a failed check leaves the function and the later tests need the seam.
        SeamEnable(false);
        BOOL r = GetOpenFileName(&ofn);
        SeamEnable(true);
        QVERIFY(sawFile);
        QCOMPARE(shownDir, QDir(dir.path()).absolutePath());
        QCOMPARE(shownFilter, QString("Label Files(*.LBL) (*.lbl *.LBL)"));
        QCOMPARE(r, TRUE);
        QCOMPARE(QString(file), dir.filePath("EXPORT.LBL"));
        // The real dialog must send the hook the same two messages as the seam does, and no
        // others.
        QCOMPARE(ofnHookMessages, (std::vector<UINT>{WM_INITDIALOG, okMessage}));
        QCOMPARE(ofn.nFilterIndex, DWORD(1));
    }

    void screenshotOfTheTestDialog() {
        runDialog([](HWND dlg) {
            SetDlgItemText(dlg, 307, "AVERY");
            SetDlgItemText(dlg, 303, "5");
            CheckRadioButton(dlg, 1110, 1111, 1110);
            CheckDlgButton(dlg, 302, 1);
            // Tab stops are measured in dialog units. The message takes their number in wParam and
            // the address of the array in lParam.
            int stops[1] = {10};
            SendDlgItemMessage(dlg, 314, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
            SendDlgItemMessage(dlg, 314, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>("AVERY:5163\t-\t2\t5"));
            SendDlgItemMessage(dlg, 314, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>("acme:100\t-\t3\t10"));
            // The list sorts its lines, so the index counts in sorted order and not in the order
            // of adding.
            SendDlgItemMessage(dlg, 314, LB_SETCURSEL, 1, 0);
            ShowWindow(dlg, SW_SHOWNORMAL);
            QWidget* frame = nullptr;
            // The picture is taken of the whole Qt window, found by its title. The test for
            // visibility passes over dialogs of earlier tests that are still about.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowTitle() == "Test Dialog" && top->isVisible()) frame = top;
            QVERIFY(frame);
            // Saving an image does not make the folder for it.
            QDir().mkpath(QCoreApplication::applicationDirPath() + "/screenshots");
            QString path = QCoreApplication::applicationDirPath() + "/screenshots/test_dialog.png";
            QImage img = frame->grab().toImage();
            QVERIFY(img.save(path));
            // A rough check that the dialog was drawn at a sensible size. The picture is not
            // compared with another one; it is there to be looked at.
            QVERIFY(img.width() > 200 && img.height() > 200);
            EndDialog(dlg, 1);
        });
    }

  private:
    // Runs what waits in the queue through the dialog manager, as the dialog's loop does.
    static void runQueuedMessagesInDialog(HWND dlg) {
        MSG m;
        // Takes what is waiting and returns when the queue is empty, where the dialog's own loop
        // would wait for more. That lets a script post keys, run them and look at the result
        // before going on.
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) break;
            // The dialog manager comes first, as it turns Tab, Enter and Esc into focus moves and
            // commands. What it does not take is translated and dispatched in the usual way.
            if (!IsDialogMessage(dlg, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }
};

// The tests make real widgets, so they need a full QApplication and a platform to show windows on.
QTEST_MAIN(TestDialog)
#include "test_dialog.moc"
