// Windows and messages: classes, creation and destruction, the queue, keys and mouse from Qt,
// accelerators, painting, the system menu's Close.
#include "platform/platform.h"
#include "resources/resources.h"
#include "support/profile.h"
#include "support/seam_windows.h"

#include <QApplication>
#include <QtTest>

#include <string>
#include <vector>

namespace {

// Shared by all the tests, which run one after another in one process. A test that compares the
// whole log must clear it first; one that looks only at back() can leave earlier entries in place.
std::vector<std::string> events; // "<window title>:<message>" as the procedure saw them

// The size passed counts the terminating zero, so a title longer than 63 characters is cut here.
std::string titleOf(HWND w) {
    char buf[64];
    GetWindowText(w, buf, sizeof buf);
    return buf;
}

// The window procedure of the LogWin class. What it returns matters as much as what it logs: -1
// for WM_CREATE makes CreateWindow fail, and the value for WM_USER + 1 lets a test see that the
// result travels back through SendMessage.
LRESULT logProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The name comes from the creation data, not from titleOf, and may be null, which is
        // logged as an empty title.
        events.push_back(std::string(cs->lpszName ? cs->lpszName : "") + ":create");
        if (cs->lpszName && std::string(cs->lpszName) == "refuse") return -1;
        return 0;
    }
    // The expected logs name each window, so its title must still be readable while WM_DESTROY is
    // handled.
    case WM_DESTROY: events.push_back(titleOf(w) + ":destroy"); return 0;
    case WM_USER + 1:
        events.push_back(titleOf(w) + ":user1");
        // Never 0 for the values the tests pass, so a reply from this procedure differs from the 0
        // that SendMessage gives for a window that is gone.
        return 41 + static_cast<LRESULT>(wParam);
    case WM_USER + 2: events.push_back(titleOf(w) + ":user2"); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dc, red);
        Rectangle(dc, 10, 10, 30, 30);
        // The old brush goes back first, because a brush must not be deleted while a device
        // context still has it selected.
        SelectObject(dc, old);
        DeleteObject(red);
        EndPaint(w, &ps);
        return 0;
    }
    // WM_SYSCOMMAND and WM_CLOSE end up here; the test of the system menu relies on this default
    // handling to destroy the window.
    default: return DefWindowProc(w, message, wParam, lParam);
    }
}

// The default style has no WS_VISIBLE, so a test that looks for a visible Qt widget must call
// ShowWindow first. WS_SYSMENU gives the window the system menu whose Close item is greyed and
// enabled later.
HWND topWindow(const char* title, HWND owner = nullptr,
               DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU) {
    return CreateWindow("LogWin", title, style, 20, 20, 200, 150, owner, nullptr, nullptr, nullptr);
}

// For a WS_CHILD window the menu argument carries the child's number, which GetWindowWord reads
// back with GWW_ID. The cast through intptr_t widens the int to the size of a pointer.
HWND childWindow(const char* title, HWND parent, int id) {
    return CreateWindow("LogWin", title, WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, parent,
                        reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

// Takes every queued message, translating keys as a message loop does.
std::vector<MSG> drain() {
    // Messages are collected but not dispatched, so no window procedure sees them.
    // TranslateMessage queues its WM_CHAR during the loop, and a later turn picks it up. A WM_QUIT
    // is removed, ends the loop and is not part of the result.
    std::vector<MSG> got;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) break;
        got.push_back(m);
        TranslateMessage(&m);
    }
    return got;
}

} // namespace

// Qt Test runs initTestCase before the other slots, and the LogWin class it registers stays for
// all of them. The slots also share the message queue and the log, so each destroys the windows it
// made.
class TestWindow : public QObject {
    Q_OBJECT
    ProfileFolder profile;

  private slots:
    void initTestCase() {
        QVERIFY(profile.fresh());
        installResources();
        WNDCLASS wc{};
        wc.lpfnWndProc = logProc;
        // Four extra bytes leave room for 16-bit words at offsets 0 to 2. A word at offset 3 would
        // need bytes 3 and 4, one past the end, and the test of window words expects 0 there.
        wc.cbWndExtra = 4;
        // Blue, so that a pixel of the background cannot be mistaken for the red rectangle or its
        // black outline.
        wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
        wc.lpszClassName = "LogWin";
        QVERIFY(RegisterClass(&wc));
    }

    void classesAreKeptByNameWithoutRegardToCase() {
        WNDCLASS wc{};
        wc.lpfnWndProc = logProc;
        wc.lpszClassName = "logwin";
        QVERIFY(!RegisterClass(&wc)); // taken, whatever the case
        WNDCLASS got{};
        QVERIFY(GetClassInfo(nullptr, "LOGWIN", &got));
        // The refused registration had 0 extra bytes, so 4 shows that the first class was kept and
        // not replaced.
        QCOMPARE(got.cbWndExtra, 4);
        QVERIFY(got.lpfnWndProc == logProc);
        QVERIFY(!GetClassInfo(nullptr, "NoSuchClass", &got));
        QVERIFY(!CreateWindow("NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr));
        // Registered and removed within the test, the second time under another case, so later
        // tests do not find it.
        wc.lpszClassName = "Passing";
        QVERIFY(RegisterClass(&wc));
        QVERIFY(UnregisterClass("passing", nullptr));
        QVERIFY(!GetClassInfo(nullptr, "Passing", &got));
    }

    void sentMessagesRunAtOncePostedOnesWaitInOrder() {
        events.clear();
        HWND w = topWindow("A");
        // The procedure has run by the time SendMessage returns: 41 + 1 = 42.
        QCOMPARE(SendMessage(w, WM_USER + 1, 1, 0), LRESULT(42));
        QCOMPARE(events.back(), std::string("A:user1"));
        events.clear();
        PostMessage(w, WM_USER + 2, 0, 0);
        PostMessage(w, WM_USER + 1, 0, 0);
        PostQuitMessage(7);
        PostMessage(w, WM_USER + 2, 0, 0);
        QVERIFY(events.empty());
        MSG m;
        std::vector<UINT> order;
        // GetMessage returns 0 for WM_QUIT, so the loop ends with that message still in m, and its
        // wParam holds the exit code 7.
        while (GetMessage(&m, nullptr, 0, 0)) {
            order.push_back(m.message);
            DispatchMessage(&m);
        }
        // The quit message comes after every other message, whenever it was posted.
        QCOMPARE(order, (std::vector<UINT>{WM_USER + 2, WM_USER + 1, WM_USER + 2}));
        QCOMPARE(m.message, UINT(WM_QUIT));
        QCOMPARE(m.wParam, WPARAM(7));
        QCOMPARE(events, (std::vector<std::string>{"A:user2", "A:user1", "A:user2"}));
        // A message for a window that is gone is never delivered.
        PostMessage(w, WM_USER + 2, 0, 0);
        DestroyWindow(w);
        // Drops the destroy entry, so that whatever is logged from here on could only come from
        // the message posted before the window went.
        events.clear();
        runQueuedMessages();
        QVERIFY(events.empty());
        QVERIFY(!PostMessage(w, WM_USER + 2, 0, 0));
        QCOMPARE(SendMessage(w, WM_USER + 1, 0, 0), LRESULT(0));
    }

    void ownedAndChildWindowsGoWithTheirOwner() {
        events.clear();
        HWND owner = topWindow("owner", nullptr, WS_OVERLAPPEDWINDOW);
        HWND popup = topWindow("popup", owner);
        HWND child = childWindow("child", owner, 77);
        HWND grandChild = childWindow("grandchild", child, 78);
        QCOMPARE(GetParent(child), owner);
        QCOMPARE(GetParent(grandChild), child);
        QCOMPARE(GetParent(popup), owner); // a pop-up's parent is its owner
        QCOMPARE(GetParent(owner), HWND(nullptr));
        QCOMPARE(GetWindowWord(child, GWW_ID), WORD(77));
        // SetWindowWord returns the previous value, and extra bytes start at zero.
        QCOMPARE(SetWindowWord(child, 2, 0xBEEF), WORD(0));
        QCOMPARE(GetWindowWord(child, 2), WORD(0xBEEF));
        QCOMPARE(GetWindowWord(child, 3), WORD(0)); // past the window's extra bytes
        QVERIFY(!CreateWindow("LogWin", "refuse", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                              nullptr));
        // Removes the create entries, leaving only the order of destruction: the owned pop-up
        // first, then the owner, then its children from the outside in.
        events.clear();
        QVERIFY(DestroyWindow(owner));
        QCOMPARE(events, (std::vector<std::string>{"popup:destroy", "owner:destroy",
                                                   "child:destroy", "grandchild:destroy"}));
        for (HWND w : {owner, popup, child, grandChild})
            QVERIFY(!IsWindow(w));
        QVERIFY(!DestroyWindow(owner));
    }

    void textAndEnabledState() {
        HWND w = topWindow("a title of some length");
        char buf[8];
        // Eight bytes hold seven characters and the terminating zero; the count returned leaves
        // out the zero.
        QCOMPARE(GetWindowText(w, buf, sizeof buf), 7);
        QCOMPARE(std::string(buf), std::string("a title"));
        SetWindowText(w, "Mardex");
        QCOMPARE(GetWindowTextLength(w), 6);
        QVERIFY(IsWindowEnabled(w));
        EnableWindow(w, FALSE);
        QVERIFY(!IsWindowEnabled(w));
        EnableWindow(w, TRUE);
        QVERIFY(IsWindowEnabled(w));
        DestroyWindow(w);
    }

    void keysAndClicksFromQtBecomeMessages() {
        registerRecorderClass();
        HWND w = createRecorderWindow("Keys");
        QWidget* client = nullptr;
        // The client area is the first widget below the frame with this title. value(0) gives null
        // when there is none, so the check after the loop fails instead of a bad index being read.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "Keys" && top->isVisible())
                client = top->findChildren<QWidget*>().value(0);
        QVERIFY(client);
        // Creation may leave messages in the queue; without this, got[0] might not be the key
        // press.
        drain();
        QTest::keyClick(client, Qt::Key_A);
        std::vector<MSG> got = drain();
        QVERIFY(got.size() >= 2);
        QCOMPARE(got[0].message, UINT(WM_KEYDOWN));
        QCOMPARE(got[0].wParam, WPARAM('A'));
        QCOMPARE(got[0].hwnd, w);
        // TranslateMessage made the character, which comes before the key's release.
        QCOMPARE(got[1].message, UINT(WM_CHAR));
        QCOMPARE(got[1].wParam, WPARAM('a'));
        // Ctrl+O: the Ctrl key, then O, which types the control character 15.
        QTest::keyClick(client, Qt::Key_O, Qt::ControlModifier);
        got = drain();
        std::vector<std::pair<UINT, WPARAM>> seen;
        for (const MSG& m : got)
            seen.push_back({m.message, m.wParam});
        // Only the first three are compared, since the key releases follow them.
        QVERIFY(seen.size() >= 3);
        QCOMPARE(seen[0], (std::pair<UINT, WPARAM>(WM_KEYDOWN, VK_CONTROL)));
        QCOMPARE(seen[1], (std::pair<UINT, WPARAM>(WM_KEYDOWN, 'O')));
        QCOMPARE(seen[2], (std::pair<UINT, WPARAM>(WM_CHAR, 15)));
        QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(33, 44));
        got = drain();
        QVERIFY(!got.empty());
        QCOMPARE(got[0].message, UINT(WM_LBUTTONDOWN));
        // The position is packed in client coordinates, x in the low word and y in the high word.
        QCOMPARE(LOWORD(got[0].lParam), WORD(33));
        QCOMPARE(HIWORD(got[0].lParam), WORD(44));
        DestroyWindow(w);
    }

    void acceleratorsOfTheMainTable() {
        registerRecorderClass();
        HWND w = createRecorderWindow("Accel");
        HACCEL table = LoadAccelerators(nullptr, "MARDEX");
        QVERIFY(table);
        struct Case {
            const char* name;
            UINT message;
            WPARAM wParam;
            unsigned mods;
            int command; // 0: not an accelerator
        };
        // F1 is matched as a key and Ctrl+O as the character 15, so pressing O with Ctrl matches
        // nothing until TranslateMessage has made the WM_CHAR. An extra modifier, as in Shift+F1,
        // also prevents a match.
        const Case cases[] = {
            {"F1", WM_KEYDOWN, VK_F1, 0, 1501},    {"Shift+F1", WM_KEYDOWN, VK_F1, 1, 0},
            {"Ctrl+O key", WM_KEYDOWN, 'O', 2, 0}, {"Ctrl+O character", WM_CHAR, 15, 2, 1102},
            {"Ctrl+P key", WM_KEYDOWN, 'P', 2, 0}, {"Ctrl+P character", WM_CHAR, 16, 2, 0},
            {"F2", WM_KEYDOWN, VK_F1 + 1, 0, 0},
        };
        for (const Case& c : cases) {
            recordedMessages().clear();
            // The modifiers travel in the upper 32 bits of lParam, 1 for Shift and 2 for Ctrl.
            // They are widened before the shift, because shifting a 32-bit value by 32 is
            // undefined.
            MSG m{w, c.message, c.wParam, static_cast<LPARAM>(static_cast<uint64_t>(c.mods) << 32),
                  0, {0, 0}};
            int r = TranslateAccelerator(w, table, &m);
            QVERIFY2((r != 0) == (c.command != 0), c.name);
            if (c.command) {
                // No queue is run before this check, so the command must have been sent directly.
                // The whole wParam is compared, so it may hold nothing but the command number.
                QCOMPARE(recordedMessages().size(), size_t(1));
                QCOMPARE(recordedMessages()[0].message, UINT(WM_COMMAND));
                QCOMPARE(recordedMessages()[0].wParam, WPARAM(c.command));
            } else {
                QVERIFY2(recordedMessages().empty(), c.name);
            }
        }
        // A disabled window takes no accelerators.
        EnableWindow(w, FALSE);
        // The same F1 gave command 1501 while the window was enabled, so only the disabled state
        // can account for the 0.
        MSG f1{w, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
        QCOMPARE(TranslateAccelerator(w, table, &f1), 0);
        QVERIFY(FreeResource(table));
        DestroyWindow(w);
    }

    void paintingUsesTheClassBrushAndTheProcedure() {
        HWND w = topWindow("paint");
        ShowWindow(w, SW_SHOWNORMAL);
        QWidget* client = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "paint" && top->isVisible())
                client = top->findChildren<QWidget*>().value(0);
        QVERIFY(client);
        // grab() makes the widget paint itself into a picture, so the test does not depend on what
        // is on the screen.
        QImage img = client->grab().toImage();
        QCOMPARE(QColor(img.pixel(100, 100)), QColor(0, 0, 255)); // class background
        QCOMPARE(QColor(img.pixel(20, 20)), QColor(255, 0, 0));   // the rectangle of WM_PAINT
        QCOMPARE(QColor(img.pixel(10, 10)), QColor(0, 0, 0));     // its outline, default pen
        DestroyWindow(w);
    }

    void systemMenuCloseSendsCloseUnlessGreyed() {
        events.clear();
        HWND w = topWindow("closing");
        ShowWindow(w, SW_SHOWNORMAL);
        QWidget* frame = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "closing" && top->isVisible()) frame = top;
        QVERIFY(frame);
        // EnableMenuItem returns the item's previous state, and 0 means it was enabled.
        QVERIFY(EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_GRAYED) == 0);
        frame->close();
        runQueuedMessages();
        QVERIFY(IsWindow(w));
        EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_ENABLED);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "closing" && top->isVisible()) frame = top;
        frame->close();
        runQueuedMessages(); // WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE, then DefWindowProc destroys
        QVERIFY(!IsWindow(w));
        QCOMPARE(events.back(), std::string("closing:destroy"));
    }

    // Names are compared without regard to case, numbers start at 0xC000, above the WM_USER
    // messages used here, and an empty name gives 0.
    void registeredMessagesAreUniquePerName() {
        UINT a = RegisterWindowMessage("commdlg_FileNameOK");
        QVERIFY(a >= 0xC000);
        QCOMPARE(RegisterWindowMessage("COMMDLG_FILENAMEOK"), a);
        QVERIFY(RegisterWindowMessage("another") != a);
        QCOMPARE(RegisterWindowMessage(""), UINT(0));
    }

    void stringsAndCursors() {
        char buf[10];
        // Ten bytes leave room for nine characters, so the text is cut to "Error reg". A number
        // without a string gives 0 and an empty buffer.
        QCOMPARE(LoadString(nullptr, 91, buf, sizeof buf), 9);
        QCOMPARE(std::string(buf), std::string("Error reg"));
        QCOMPARE(LoadString(nullptr, 601, buf, sizeof buf), 0);
        QCOMPARE(buf[0], '\0');
        HCURSOR wait = LoadCursor(nullptr, IDC_WAIT), arrow = LoadCursor(nullptr, IDC_ARROW);
        QVERIFY(wait && arrow && wait != arrow);
        // The wait cursor appears as Qt's application-wide override cursor, and setting the arrow
        // removes it again. SetCursor returns the cursor that was set before.
        SetCursor(wait);
        QVERIFY(QGuiApplication::overrideCursor() &&
                QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
        QCOMPARE(SetCursor(arrow), wait);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

// The tests create real widgets, so they need the QApplication that this macro makes.
QTEST_MAIN(TestWindow)
#include "test_window.moc"
