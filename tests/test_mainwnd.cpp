// The main window: start-up in order, the single instance, the classes, the About panel, the
// command table, context help through the message-filter hook, error strings and the exit
// clean-up.
#include "labeldefs/labeldefs.h"
#include "platform/globalmem.h"
#include "platform/platform.h"
#include "platform/testseam.h"
#include "resources/resources.h"
#include "common/dialogs.h"
#include "shell/mainwnd.h"
#include "common/state.h"
#include "support/profile.h"
#include "support/seam_windows.h"

#include <algorithm>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Instance handles are opaque: any two distinct addresses do.
int instanceTokens[2];
// Passed to WinMain as the program's own instance; it is not dereferenced here.
HINSTANCE testInstance = reinterpret_cast<HINSTANCE>(&instanceTokens[0]);
// Passed as the previous instance. Being non-null is what tells WinMain that another copy is
// already running.
HINSTANCE runningInstance = reinterpret_cast<HINSTANCE>(&instanceTokens[1]);

// Needs the exact title and a visible window, so a hidden or closed frame gives nullptr.
QWidget* frameTitled(const QString& title) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowTitle() == title && top->isVisible()) return top;
    return nullptr;
}

// The client area has no name to search for. It is found as the first direct child of the frame
// that is neither the menu bar nor a layout.
QWidget* mainClient() {
    QWidget* f = frameTitled("Mardex");
    if (!f) return nullptr;
    for (QWidget* c : f->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!c->inherits("QMenuBar") && !c->inherits("QLayout")) return c;
    return nullptr;
}

// Looks through the whole log since the last SeamReset and wants kind, caption and text to match
// exactly; where in the log the entry stands doesn't matter.
bool seamHas(SeamKind kind, const std::string& caption, const std::string& text) {
    for (const SeamShown& s : SeamLog())
        if (s.kind == kind && s.caption == caption && s.text == text) return true;
    return false;
}

// Codes that reached chainedHook, in order of arrival. The filter test clears it before use.
std::vector<int> chained;
// Plays the older hook behind FILTERFUNC. Returning 0 says the message was not consumed, so the
// result seen by CallMsgFilter stays FILTERFUNC's own.
LRESULT chainedHook(int code, WPARAM, LPARAM) {
    chained.push_back(code);
    return 0;
}

} // namespace

// The tests depend on their order, which Qt Test takes from the declarations. The first needs a
// process with no class registered; the WinMain test leaves three classes behind, which
// registerClassesStopsAtTheFirstRefusal starts from. That test also creates the mainWindow that
// the following ones use, until exitCleanUpReleasesEverythingAndQuits destroys it. The last two
// work on the instance lock and on separate processes and need no window.
class TestMainWindow : public QObject {
    Q_OBJECT
    ProfileFolder profile;

    // Makes the main window without WinMain, so no message loop is running; the caller has to run
    // the queue for posted messages to take effect.
    static HWND createMain() {
        return CreateWindow(mainClassName, "Mardex", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr, appInstance,
                            nullptr);
    }

  private slots:
    void initTestCase() {
        QVERIFY(profile.fresh());
        // From here on message boxes and dialogs are entered in SeamLog and can be answered
        // through SeamQueue, so no test waits for a user.
        SeamEnable(true);
    }
    // Qt Test calls this before each test function, so seamHas can't match a box shown by an
    // earlier test.
    void init() { SeamReset(); }

    void secondInstanceIsTurnedAwayBeforeAnythingIsRegistered() {
        // The non-null second argument makes WinMain show its message and return 1 without
        // reaching its message loop.
        QCOMPARE(WinMain(testInstance, runningInstance, nullptr, SW_SHOWNORMAL), 1);
        QVERIFY(seamHas(SeamKind::MessageBox, "Unfavorable karmic flux",
                        "There is a problem, probably not enough memory to run"));
        WNDCLASS wc;
        // A failing GetClassInfo is the proof that the refusal came before registerClasses did its
        // work.
        QVERIFY(!GetClassInfo(nullptr, "MARDEX", &wc));
        QVERIFY(!GetClassInfo(nullptr, "LabelSheet", &wc));
        QVERIFY(!mainWindow);
    }

    void winMainShowsTheMaximisedWindowAndEndsWithExit() {
        bool checked = false;
        // WinMain doesn't return until the program ends, so the checks are set on a timer and run
        // inside its message loop. A failing QVERIFY leaves just the lambda; `checked` tells the
        // test outside whether it got to the end.
        QTimer::singleShot(300, [&] {
            QVERIFY(IsWindow(mainWindow));
            QWidget* f = frameTitled("Mardex");
            QVERIFY(f);
            // Maximised although SW_SHOWMINIMIZED is passed below: the show command given to
            // WinMain does not decide the state.
            QVERIFY(f->windowState() & Qt::WindowMaximized);
            QCOMPARE(aboutShown, int16_t(1)); // the 1108 that WM_CREATE posted has run
            QCOMPARE(helpContext, DWORD(1108));
            QCOMPARE(std::string(helpFileName), std::string("MHELP.hlp"));
            QVERIFY(addressFilePath.empty());
            checked = true;
            // Posted rather than sent, so the lambda has finished before the window is closed.
            PostMessage(mainWindow, WM_COMMAND, 1107, 0); // File, Exit
        });
        int code = WinMain(testInstance, nullptr, nullptr, SW_SHOWMINIMIZED);
        QVERIFY(checked);
        QCOMPARE(code, 0);
        QVERIFY(!IsWindow(mainWindow));
        // Only the main class is released at exit.
        WNDCLASS wc;
        QVERIFY(!GetClassInfo(nullptr, "MARDEX", &wc));
        QVERIFY(GetClassInfo(nullptr, "LabelSheet", &wc));
        // Leaving the program must also tell the help engine to quit.
        QCOMPARE(HelpLastShown().command, UINT(HELP_QUIT));
    }

    void registerClassesStopsAtTheFirstRefusal() {
        // The main class was released at exit; the others are still there, and "LabelSheet"
        // is refused. With "AddrSelectWin" gone too, nothing after the refusal is registered.
        QVERIFY(UnregisterClass("AddrSelectWin", appInstance));
        // The main class is registered first and succeeds. "LabelSheet" still exists, so it is
        // refused and the function returns -1 without trying the rest.
        QCOMPARE(registerClasses(), -1);
        WNDCLASS probe{};
        QVERIFY(GetClassInfo(nullptr, "MARDEX", &probe));
        // "AddrSelectWin" was free to be registered, so its absence shows that the function
        // stopped rather than skipped.
        QVERIFY(!GetClassInfo(nullptr, "AddrSelectWin", &probe));
        // With all four gone they are registered again, and 0 says so.
        for (const char* name : {"LabelSheet", "LabelWin"}) {
            QVERIFY(GetClassInfo(nullptr, name, &probe));
            // A brush made for a class belongs to the program and is deleted by hand here, while
            // stock brushes belong to the system and must be left alone. The handle is read before
            // the class is unregistered, since it can't be asked for afterwards.
            if (probe.hbrBackground != GetStockObject(WHITE_BRUSH))
                DeleteObject(probe.hbrBackground);
            QVERIFY(UnregisterClass(name, appInstance));
        }
        // Releases the main class that the failed attempt above registered; without this the next
        // registerClasses would be refused at its first step.
        unregisterMainClass();
        QCOMPARE(registerClasses(), 0);
        struct Row {
            const char* name;
            COLORREF colour;
            int classExtra;
            int windowExtra;
        };
        // Expected background colour, class extra bytes and window extra bytes of the four
        // classes. "LabelWin" is the one with extra bytes, two of each.
        const Row rows[] = {{"MARDEX", RGB(192, 192, 192), 0, 0},
                            {"LabelSheet", RGB(191, 191, 191), 0, 0},
                            {"LabelWin", RGB(255, 255, 255), 2, 2},
                            {"AddrSelectWin", RGB(127, 127, 127), 0, 0}};
        for (const Row& r : rows) {
            WNDCLASS wc{};
            QVERIFY2(GetClassInfo(nullptr, r.name, &wc), r.name);
            QCOMPARE(wc.style, UINT(8195));
            QCOMPARE(wc.cbClsExtra, r.classExtra);
            QCOMPARE(wc.cbWndExtra, r.windowExtra);
            QVERIFY(wc.hCursor == LoadCursor(nullptr, IDC_ARROW));
            LOGBRUSH lb{};
            // Reads the colour back from the brush itself; a reply of 0 would mean that the handle
            // is no valid brush.
            QVERIFY(GetObject(wc.hbrBackground, sizeof lb, &lb) > 0);
            QCOMPARE(lb.lbColor, r.colour);
        }
        WNDCLASS cell{};
        GetClassInfo(nullptr, "LabelWin", &cell);
        // The same handle is required, not just a white brush, since code that releases the class
        // brushes has to recognise the stock one and spare it.
        QVERIFY(cell.hbrBackground == GetStockObject(WHITE_BRUSH));
        QVERIFY(!cell.hIcon);
        // Command 1108 toggles the flag, so it has to start at 0 for the command posted at
        // creation to bring it to 1.
        aboutShown = 0; // as at the start of a run
        // Kept in the program's global and left open, because the tests that follow send their
        // messages to it.
        mainWindow = createMain();
        QVERIFY(mainWindow);
        runQueuedMessages();
        QCOMPARE(aboutShown, int16_t(1));
    }

    void aboutPanelPaintsAndToggles() {
        QWidget* client = mainClient();
        QVERIFY(client);
        // Returns the left edge of the text, or -1 if there is none. It starts at 211 because the
        // picture's frame ends at 209 and its dark pixels would be taken for text.
        auto textColumn = [](const QImage& img) {
            // The first column right of the picture with a dark pixel in it.
            for (int x = 211; x < img.width(); ++x)
                for (int y = 10; y < 210; ++y)
                    if (qGray(img.pixel(x, y)) < 80) return x;
            return -1;
        };
        QImage shown = client->grab().toImage();
        QCOMPARE(QColor(shown.pixel(5, 5)), QColor(192, 192, 192));
        QCOMPARE(QColor(shown.pixel(10, 10)), QColor(0, 0, 0)); // the picture's frame at (10, 10)
        // Opposite corner of the frame: the picture covers 10 to 209 both ways, 200 pixels, and
        // (211, 211) is background again.
        QCOMPARE(QColor(shown.pixel(209, 209)), QColor(0, 0, 0));
        QCOMPARE(QColor(shown.pixel(211, 211)), QColor(192, 192, 192));
        int x = textColumn(shown);
        QVERIFY2(x >= 212 && x <= 240, qPrintable(QString::number(x)));
        // The lines stand three average character widths apart (601 is the empty second line),
        // the first one that far below the top.
        HDC info = CreateCompatibleDC(nullptr);
        // The expected spacing is computed from the metrics of the font in a fresh device context,
        // so the check follows whatever font is installed.
        TEXTMETRIC tm{};
        GetTextMetrics(info, &tm);
        DeleteDC(info);
        // Top rows of the bands of text. A row counts as ink if it has a dark pixel right of the
        // picture, and a band starts where ink follows a row without it.
        std::vector<int> inkTops;
        bool inInk = false;
        for (int y = 0; y < shown.height(); ++y) {
            bool ink = false;
            for (int x2 = 211; x2 < shown.width() && !ink; ++x2)
                ink = qGray(shown.pixel(x2, y)) < 80;
            if (ink && !inInk) inkTops.push_back(y);
            inInk = ink;
        }
        // Nine lines are painted, but the second is empty and leaves no ink, so eight bands
        // remain.
        QCOMPARE(inkTops.size(), size_t(8));
        for (size_t j = 0; j < inkTops.size(); ++j) {
            int line = j == 0 ? 0 : static_cast<int>(j) + 1;
            int top = (line + 1) * 3 * tm.tmAveCharWidth;
            QString where = QString("line %1 at %2, not %3").arg(line).arg(inkTops[j]).arg(top);
            QVERIFY2(inkTops[j] >= top && inkTops[j] < top + tm.tmHeight, qPrintable(where));
        }
        // The folder is made first because saving an image does not create it. The picture stays
        // there after the run.
        QDir().mkpath(QCoreApplication::applicationDirPath() + "/screenshots");
        QVERIFY(frameTitled("Mardex")->grab().save(QCoreApplication::applicationDirPath() +
                                                   "/screenshots/main_window.png"));

        SendMessage(mainWindow, WM_COMMAND, 1108, 0);
        QCOMPARE(aboutShown, int16_t(0));
        QImage hidden = client->grab().toImage();
        // Samples every seventh pixel of the area that held the picture and the text; all samples
        // must be background once the panel is hidden.
        for (int y = 0; y < 250; y += 7)
            for (int x2 = 0; x2 < 500; x2 += 7)
                QCOMPARE(QColor(hidden.pixel(x2, y)), QColor(192, 192, 192));
        SendMessage(mainWindow, WM_COMMAND, 1108, 0);
        QCOMPARE(aboutShown, int16_t(1));
        // Shown again, the text has to start in the same column as before.
        QCOMPARE(textColumn(client->grab().toImage()), x);
    }

    void commandTable() {
        struct Case {
            WPARAM id;
            DWORD context; // helpContext afterwards
        };
        // The first ten commands set the help context to their own id. 1501 and the unknown 9999
        // leave it as it was.
        const Case cases[] = {
            {1102, 1102}, {1201, 1201}, {1103, 1103}, {1118, 1118}, {1105, 1105}, {1127, 1127},
            {1119, 1119}, {1120, 1120}, {1123, 1123}, {1126, 1126}, {1501, 4242}, {9999, 4242},
        };
        for (const Case& c : cases) {
            // 4242 is none of the command ids, so it shows whether the command touched the
            // context.
            helpContext = 4242;
            SeamAnswer cancel;
            cancel.result = 0;
            // Result 0 stands for Cancel. Both answers are queued for every command, used or not,
            // so that a print or font dialog ends at once; the SeamReset at the end of the pass
            // makes the next command start afresh.
            cancel.kind = SeamKind::PrintDialog;
            SeamQueue(cancel);
            cancel.kind = SeamKind::FontDialog;
            SeamQueue(cancel);
            QCOMPARE(SendMessage(mainWindow, WM_COMMAND, c.id, 0), LRESULT(0));
            QCOMPARE(helpContext, c.context);
            runQueuedMessages();
            SeamReset();
        }
        // Bar Code... opens the Postal Bar Code dialog (Cancel keeps the choice).
        SeamAnswer bar;
        bar.kind = SeamKind::Dialog;
        bar.result = 0;
        SeamQueue(bar);
        SendMessage(mainWindow, WM_COMMAND, 1123, 0);
        // Searches the log instead of looking at a fixed entry, and matches the template name as
        // well as the caption.
        QVERIFY(std::any_of(SeamLog().begin(), SeamLog().end(), [](const SeamShown& s) {
            return s.kind == SeamKind::Dialog && s.name == "BARCODE" &&
                   s.caption == "Postal Bar Code";
        }));
        SeamReset();
        SendMessage(mainWindow, WM_COMMAND, 1501, 0);
        QCOMPARE(HelpLastShown().command, UINT(HELP_INDEX));
        QVERIFY(HelpLastShown().found);
        // Exit posts WM_CLOSE; the window stays until it is handled.
        SendMessage(mainWindow, WM_COMMAND, 1107, 0);
        MSG m;
        // Takes the WM_CLOSE out of the queue. Left there, it would close the window that the
        // following tests still need.
        QVERIFY(PeekMessage(&m, mainWindow, WM_CLOSE, WM_CLOSE, PM_REMOVE));
        QVERIFY(IsWindow(mainWindow));
    }

    void filterFuncPostsHelpRequestsForDialogsAndMenusOnly() {
        chained.clear();
        SetWindowsHook(WH_MSGFILTER, chainedHook);
        // SetWindowsHook returns the hook that was installed before, here chainedHook, and
        // FILTERFUNC passes its calls on through nextFilterHook. The order of the two
        // installations therefore matters.
        nextFilterHook = SetWindowsHook(WH_MSGFILTER, FILTERFUNC);
        struct Case {
            int code;
            UINT message;
            WPARAM key;
            bool posts;
        };
        // F1 going down in a dialog or a menu posts a request. Each other row changes one thing: a
        // message box, the next key, a key going up, or a negative code.
        const Case cases[] = {
            {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1, true},
            {MSGF_MENU, WM_KEYDOWN, VK_F1, true},
            {MSGF_MESSAGEBOX, WM_KEYDOWN, VK_F1, false},
            {MSGF_DIALOGBOX, WM_KEYDOWN, VK_F1 + 1, false},
            {MSGF_DIALOGBOX, WM_KEYUP, VK_F1, false},
            {-1, WM_KEYDOWN, VK_F1, false},
        };
        for (const Case& c : cases) {
            MSG msg{nullptr, c.message, c.key, 0, 0, {0, 0}};
            QVERIFY(!CallMsgFilter(&msg, c.code)); // always 0: the message is processed as usual
            MSG posted;
            bool got =
                PeekMessage(&posted, mainWindow, WM_HELP_REQUEST, WM_HELP_REQUEST, PM_REMOVE);
            // The request has been removed from the queue by now, so one case can't be mistaken
            // for the result of the next.
            QCOMPARE(got, c.posts);
            if (got) {
                // wParam carries the filter code on, which lets the window tell a request from a
                // dialog from one out of a menu.
                QCOMPARE(posted.wParam, WPARAM(c.code));
                QCOMPARE(posted.lParam, LPARAM(0));
            }
        }
        // Every call was handed on to the hook installed before.
        QCOMPARE(chained.size(), std::size(cases));
        // Cleared before chainedHook is removed, so that FILTERFUNC does not go on calling a hook
        // that is gone.
        nextFilterHook = nullptr;
        UnhookWindowsHook(WH_MSGFILTER, FILTERFUNC);
        UnhookWindowsHook(WH_MSGFILTER, chainedHook); // the hook of start-up is the one left
    }

    // Sends WM_HELP_REQUEST straight to the main window, so the choice of topic is tested apart
    // from the hook that posts it.
    void helpRequestNamesTheFocusedFieldOrTheLastCommand() {
        HWND dlg = createRecorderWindow("Fields");
        HWND brand = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 20,
                                  dlg, reinterpret_cast<HMENU>(307), nullptr, nullptr);
        HWND ok = CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE, 10, 40, 60, 20, dlg,
                               reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
        HWND cancel = CreateWindow("BUTTON", "Cancel", WS_CHILD | WS_VISIBLE, 80, 40, 60, 20, dlg,
                                   reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
        struct Case {
            HWND focus;
            WPARAM code;
            DWORD context;
        };
        // The control id is the topic only for a field in a dialog. OK and Cancel fall back to the
        // last command, 1103, and with the menu code the focus is ignored even if it is on the
        // field.
        const Case cases[] = {{brand, MSGF_DIALOGBOX, 307},
                              {ok, MSGF_DIALOGBOX, 1103},
                              {cancel, MSGF_DIALOGBOX, 1103},
                              {brand, MSGF_MENU, 1103}};
        for (const Case& c : cases) {
            helpContext = 1103;
            // The request holds no control, so the focus must be in place before it is sent.
            SetFocus(c.focus);
            SendMessage(mainWindow, WM_HELP_REQUEST, c.code, 0);
            QCOMPARE(HelpLastShown().command, UINT(HELP_CONTEXT));
            QCOMPARE(HelpLastShown().context, c.context);
        }
        // The last case asked for 1103, so this is the title of that topic.
        QCOMPARE(HelpLastShown().title, std::string("Define Label Style (Label; Delete)"));
        DestroyWindow(dlg);
    }

    void f1InAModalDialogOpensTheTopicOfTheFocusedField() {
        static const DLGITEMDEF items[] = {
            {"EDIT", "", 307, 10, 10, 60, 12, WS_BORDER | WS_TABSTOP},
            {"BUTTON", "OK", IDOK, 10, 30, 40, 14, WS_TABSTOP},
        };
        // The final 2 is the number of entries in items and has to follow any change to that
        // table.
        static const DLGTEMPLATEDEF t = {"HELPDLG",
                                         WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                         10,
                                         10,
                                         100,
                                         60,
                                         "Help test",
                                         0,
                                         nullptr,
                                         items,
                                         2};
        static const DLGTEMPLATEDEF* const list[] = {&t};
        // Static, like the tables it points to: the module is registered by address and is not
        // withdrawn at the end of the test. The 1 is the number of dialog templates in list.
        static const RESOURCEMODULE m = {nullptr, 0, nullptr, 0, nullptr, 0,
                                         list,    1, nullptr, 0, nullptr, 0};
        AddResourceModule(&m);
        // Differs from the field's id, so a context of 307 afterwards can only come from the
        // focused field.
        helpContext = 1119;
        SeamAnswer a;
        a.kind = SeamKind::Dialog;
        // Posted, because a sent message would go directly to the control and bypass the modal
        // loop, which is where the message filter sees the key.
        a.onDialog = [](HWND) { PostMessage(GetFocus(), WM_KEYDOWN, VK_F1, 0); };
        SeamQueue(a);
        // Returning TRUE for WM_INITDIALOG lets the dialog give the focus to its first tab stop,
        // the field with id 307.
        DialogBox(nullptr, "HELPDLG", mainWindow,
                  [](HWND, UINT msg, WPARAM, LPARAM) -> BOOL { return msg == WM_INITDIALOG; });
        QCOMPARE(HelpLastShown().command, UINT(HELP_CONTEXT));
        QCOMPARE(HelpLastShown().context, DWORD(307));
        QCOMPARE(HelpLastShown().title, std::string("Brand"));
    }

    void showErrorStringLoadsItsText() {
        // The result says whether the text was found: 91 has one. For 5 there is none, so the box
        // shows a general text instead and the result is 0.
        QCOMPARE(showErrorString(91), 1);
        QVERIFY(seamHas(SeamKind::MessageBox, "ERROR", "Error registering window class"));
        QCOMPARE(showErrorString(5), 0);
        QVERIFY(seamHas(SeamKind::MessageBox, "ERROR", "Error loading error message"));
    }

    void helpEngineTopicsAndMissingFiles() {
        QVERIFY(WinHelp(mainWindow, helpFileName, HELP_CONTEXT, 1119));
        QVERIFY(HelpLastShown().found);
        QCOMPARE(HelpLastShown().title, std::string("Fonts"));
        QVERIFY(HelpLastShown().open);
        // A number without a topic shows the contents.
        QVERIFY(WinHelp(mainWindow, "mhelp.HLP", HELP_CONTEXT, 31999));
        QVERIFY(!HelpLastShown().found);
        QCOMPARE(HelpLastShown().title, std::string("Contents"));
        // Esc closes the help window.
        QWidget* help = frameTitled("Mardex Help - Contents");
        QVERIFY(help);
        // The key goes to the active window, so the help window is activated before Esc is
        // pressed.
        QApplication::setActiveWindow(help);
        QTest::keyClick(help, Qt::Key_Escape);
        QVERIFY(!HelpLastShown().open);
        QVERIFY(WinHelp(mainWindow, helpFileName, HELP_CONTEXT, 1119));
        QVERIFY(HelpLastShown().open);
        // A missing file, unlike a missing topic, makes the call itself fail.
        QVERIFY(!WinHelp(mainWindow, "NOSUCH.hlp", HELP_INDEX, 0));
        QVERIFY(!HelpLastShown().found);
        // HELP_QUIT closes the window that was opened again after Esc for this purpose.
        QVERIFY(WinHelp(mainWindow, helpFileName, HELP_QUIT, 0));
        QVERIFY(!HelpLastShown().open);
    }

    // Fills the global state that the exit releases, closes the window and then looks at each
    // piece. It destroys the shared main window, so tests that need one belong above it.
    void exitCleanUpReleasesEverythingAndQuits() {
        LOGFONT lf{};
        lf.lfHeight = -20;
        printerFont = CreateFontIndirect(&lf);
        printerSetup.hDevMode = GlobalAlloc(GHND, 64);
        printerSetup.hDevNames = GlobalAlloc(GHND, 64);
        // Gives cell 3 an allocated text line; its pointer must be null again after the exit.
        QVERIFY(setCellLine(cellTable[3], 0, "Jane Doe"));
        labelDefs.push_back(LabelDefRecord{});
        // Created with the main window as owner. A popup is destroyed along with its owner,
        // without a message of its own from this test.
        HWND sheet = CreateWindow("LabelSheet", "sheet", WS_POPUP | WS_CAPTION, 10, 10, 100, 100,
                                  mainWindow, nullptr, nullptr, nullptr);
        QVERIFY(sheet);
        // Sent, so the window is gone and the clean-up has run by the time the call returns.
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
        QVERIFY(!IsWindow(mainWindow));
        QVERIFY(!IsWindow(sheet)); // owned by the main window
        QVERIFY(!printerFont);
        QVERIFY(!printerSetup.hDevMode && !printerSetup.hDevNames);
        QVERIFY(!cellTable[3].lineText[0]);
        QVERIFY(labelDefs.empty());
        QCOMPARE(HelpLastShown().command, UINT(HELP_QUIT));
        MSG m;
        int before = 0;
        // GetMessage returns 0 for WM_QUIT, which ends the loop and leaves that message in m for
        // the checks below.
        while (GetMessage(&m, nullptr, 0, 0))
            ++before; // what was posted earlier comes first
        QCOMPARE(m.message, UINT(WM_QUIT));
        QCOMPARE(m.wParam, WPARAM(0));
    }

    // Only a lock that a running process holds turns a start away; whatever else is in the
    // way of the lock lets the program start.
    void instanceLockTurnsAwayOnlyARunningHolder() {
        // Taken is a descriptor of 0 or more, Held is INSTANCE_LOCK_HELD, and StartsWithout is
        // another negative result: no lock, but no reason to refuse the start either.
        enum Outcome { Taken, Held, StartsWithout };
        struct Case {
            const char* name;
            std::function<std::string(const QString&)> prepare; // gives the folder to lock
            Outcome outcome;
        };
        // Puts a lock file with the given content into the folder and returns the folder, ready to
        // be the result of a prepare function.
        auto writeLock = [](const QString& d, const QByteArray& body) {
            QFile f(d + "/mardex.lock");
            if (f.open(QIODevice::WriteOnly)) f.write(body);
            return d.toStdString();
        };
        // Descriptor of the lock taken by the last case, -1 otherwise. It is declared before the
        // table because the lambda there refers to it.
        int holder = -1;
        // The process number 999999999 is beyond what Linux hands out, so that lock file can't
        // name a running process.
        const std::vector<Case> cases = {
            {"no lock file", [](const QString& d) { return d.toStdString(); }, Taken},
            {"empty lock file", [&](const QString& d) { return writeLock(d, ""); }, Taken},
            {"garbled lock file", [&](const QString& d) { return writeLock(d, "\xff\x00zz\n"); },
             Taken},
            {"process that has ended",
             [&](const QString& d) { return writeLock(d, "999999999\nhost\nmardex\n"); }, Taken},
            {"full disk",
             [](const QString& d) {
                 // /dev/full can be opened, but writes to it fail as on a full disk. The lock must
                 // be taken even if nothing can be written into the file.
                 QFile::link("/dev/full", d + "/mardex.lock");
                 return d.toStdString();
             },
             Taken},
            {"a directory in its place",
             [](const QString& d) {
                 QDir(d).mkdir("mardex.lock");
                 return d.toStdString();
             },
             StartsWithout},
            {"folder that cannot be made",
             [&](const QString& d) {
                 // A plain file stands where a folder is needed, so the path below it can't be
                 // created.
                 writeLock(d, "");
                 return (d + "/mardex.lock/profile").toStdString();
             },
             StartsWithout},
            {"held by a running process",
             [&](const QString& d) {
                 // This process holds the lock itself, and a second attempt from the same process
                 // must still be refused.
                 holder = PlatformTakeInstanceLock(d.toUtf8().constData());
                 return d.toStdString();
             },
             Held},
        };
        for (const Case& c : cases) {
            // A new folder for each case, removed at the end of the pass, so no lock file is
            // carried over.
            QTemporaryDir dir;
            std::string folder = c.prepare(dir.path());
            int fd = PlatformTakeInstanceLock(folder.c_str());
            // Held has to be told apart from the other negative results, because it alone turns a
            // start away.
            Outcome got = fd >= 0 ? Taken : fd == INSTANCE_LOCK_HELD ? Held : StartsWithout;
            QVERIFY2(got == c.outcome, c.name);
            if (fd >= 0) {
                // While this run holds it, the next start is turned away; after it, taken.
                QCOMPARE(PlatformTakeInstanceLock(folder.c_str()), INSTANCE_LOCK_HELD);
                ::close(fd);
                // Closing the descriptor gives up the lock, so the next attempt succeeds although
                // nothing here deletes the file.
                int again = PlatformTakeInstanceLock(folder.c_str());
                QVERIFY2(again >= 0, c.name);
                ::close(again);
            }
            // The holding case keeps its lock until its outcome has been checked; it is released
            // here and marked as gone for the next pass.
            if (holder >= 0) ::close(holder);
            holder = -1;
        }
    }

    void theProgramRunsOnceAndNeedsADisplay() {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the program at a temporary profile folder. Its lock file lies there, so a copy
        // running on the same machine does not interfere.
        env.insert("MARDEX_PROFILE_DIR", dir.path());
        // The offscreen platform needs no real screen. DISPLAY is set all the same, because the
        // program refuses to start without a display, as the end of this test shows.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DISPLAY", ":77");
        // A lock file that holds something else than a running holder does not keep the
        // program from starting.
        {
            QFile garbled(dir.filePath("mardex.lock"));
            QVERIFY(garbled.open(QIODevice::WriteOnly));
            garbled.write("\x01\x02 not a lock\n");
            // Closing writes the buffered bytes to disk before the program starts and reads the
            // file.
            garbled.close();
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(MARDEX_BINARY, {});
            QVERIFY(p.waitForStarted());
            // A start that was turned away would have ended by itself; still running after 1.5
            // seconds counts as started.
            QTest::qWait(1500);
            QCOMPARE(p.state(), QProcess::Running);
            QVERIFY(!QString(p.readAllStandardError()).contains("karmic"));
            p.kill();
            p.waitForFinished();
        }
        // A lock held by a running process: the second start is turned away.
        {
            // Taken by the test's own process, which goes on running, and released once the second
            // start has been judged.
            int held = PlatformTakeInstanceLock(dir.path().toUtf8().constData());
            QVERIFY(held >= 0);
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(MARDEX_BINARY, {});
            QVERIFY(p.waitForFinished(20000));
            // The 1 that WinMain returns when it is turned away arrives as the exit code of the
            // process.
            QCOMPARE(p.exitCode(), 1);
            QVERIFY(QString(p.readAllStandardError())
                        .contains("Unfavorable karmic flux: There is a problem, probably not "
                                  "enough memory to run"));
            ::close(held);
        }
        // A lock left by a run that was killed does not block the next one.
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(MARDEX_BINARY, {});
        QVERIFY(first.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(QFile::exists(dir.filePath("mardex.lock")));
        // Killing gives the program no chance to clean up, so the lock file stays, as the check
        // below confirms. The next start must therefore go by the holder and not by the existence
        // of the file.
        first.kill();
        first.waitForFinished();
        QVERIFY(QFile::exists(dir.filePath("mardex.lock")));
        QProcess next;
        next.setProcessEnvironment(env);
        next.start(MARDEX_BINARY, {});
        QVERIFY(next.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(next.state(), QProcess::Running);
        QVERIFY(!QString(next.readAllStandardError()).contains("karmic"));
        next.kill();
        next.waitForFinished();
        // No display: a message and a failure.
        env.remove("DISPLAY");
        // Both variables go, since either could stand for a display. The offscreen setting is
        // still in place and does not count as one.
        env.remove("WAYLAND_DISPLAY");
        QProcess none;
        none.setProcessEnvironment(env);
        none.start(MARDEX_BINARY, {});
        QVERIFY(none.waitForFinished(20000));
        // The program has to end by itself within the 20 seconds; its message must mention the
        // display, but the code may be any except 0.
        QVERIFY(none.exitCode() != 0);
        QVERIFY(QString(none.readAllStandardError()).contains("display"));
    }
};

// Creates the QApplication that the windows need, then runs the slots in the order in which they
// are declared.
QTEST_MAIN(TestMainWindow)
#include "test_mainwnd.moc"
