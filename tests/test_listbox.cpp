// The LISTBOX control: sorting, selection, texts, tab stops and a million entries.
#include "labeldefs/labeldefs.h"
#include "platform/platform.h"
#include "support/profile.h"
#include "support/seam_windows.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QtTest>

#include <string>
#include <vector>

// Drives the platform's LISTBOX control through window messages and compares the replies, the
// recorded notifications and, for tab stops, the painted pixels. The tests share one parent
// window, made in initTestCase, and the log of the messages it receives; the lists themselves are
// made and destroyed within a test. Checks read a list back through text() and all(), so those two
// have to agree with LB_GETTEXT and LB_GETTEXTLEN. Tests that click or grab pixels reach the Qt
// widget through viewportOf, which goes by the parent's title, so they keep a single list alive at
// a time.
class TestListBox : public QObject {
    Q_OBJECT
    ProfileFolder profile;
    // Parent of the lists and receiver of their WM_COMMAND notifications. Its title "Lists" is
    // what viewportOf looks for, so the two must change together.
    HWND parent = nullptr;

    // For a child window the HMENU argument carries the control id. The 599 comes back as wParam
    // of the notifications, and labelDefinitionListSetsStopsOfTenUnits passes it to
    // fillLabelDefList.
    HWND makeList(DWORD styles, int x = 10, int y = 10, int w = 300, int h = 200) {
        return CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | styles,
                            x, y, w, h, parent, reinterpret_cast<HMENU>(599), nullptr, nullptr);
    }
    // Asks for the length first, because LB_GETTEXT has no argument for the buffer size. A bad
    // index gives "<err>", which a comparison then shows as a wrong entry.
    static std::string text(HWND list, int i) {
        LRESULT n = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (n < 0) return "<err>";
        // The extra byte takes the terminating zero that LB_GETTEXT writes: "mid" has length 3,
        // gets a buffer of 4 and is cut back to 3 below.
        std::string s(static_cast<size_t>(n) + 1, '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
        s.resize(static_cast<size_t>(n));
        return s;
    }
    // Reads the entries by index from 0 up, so the vector shows the list's own order, not the
    // order in which they were added.
    static std::vector<std::string> all(HWND list) {
        std::vector<std::string> v;
        for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i)
            v.push_back(text(list, i));
        return v;
    }
    // Leaves the position to the list: sorted in with LBS_SORT, at the end without it. The reply
    // is dropped, so a refused entry shows up later as a wrong count or order.
    static void add(HWND list, const char* s) {
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // The handle plays no part in the search. The first visible scroll area in the window titled
    // "Lists" is taken, and its viewport is where rows are painted and clicks arrive.
    static QWidget* viewportOf(HWND list) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* a = qobject_cast<QAbstractScrollArea*>(w))
                if (a->isVisible() && a->window()->windowTitle() == "Lists") return a->viewport();
        return nullptr;
        (void)list;
    }

  private slots:
    void initTestCase() {
        QVERIFY(profile.fresh());
        parent = createRecorderWindow("Lists");
        QVERIFY(parent);
    }

    void sortIgnoresCaseAndKeepsEqualTextsInArrivalOrder() {
        HWND list = makeList(LBS_SORT | LBS_NOTIFY);
        for (const char* s : {"beta", "Alpha", "gamma", "ALPHA2", "alpha", "Zulu", "_under", "10"})
            add(list, s);
        // Letters compare as lower case, so '_' (0x5F) stands between digits and letters.
        std::vector<std::string> want = {"10",     "_under", "Alpha", "alpha",
                                         "ALPHA2", "beta",   "gamma", "Zulu"};
        // "Alpha" was added before "alpha", and they differ in case alone, so they keep that
        // order. "ALPHA2" follows because it is longer with the same beginning.
        QCOMPARE(all(list), want);
        // The same entries added with redraw off come out in the same order once it is back on.
        HWND lazy = makeList(LBS_SORT | LBS_NOTIFY);
        // With redraw off the list may put off its sorting, so the order is read after redraw is
        // on again.
        SendMessage(lazy, WM_SETREDRAW, FALSE, 0);
        for (const char* s : {"beta", "Alpha", "gamma", "ALPHA2", "alpha", "Zulu", "_under", "10"})
            add(lazy, s);
        SendMessage(lazy, WM_SETREDRAW, TRUE, 0);
        QCOMPARE(all(lazy), want);
        DestroyWindow(list);
        DestroyWindow(lazy);
    }

    // Runs one set of texts through both ways of filling a sorted list, since sorting entry by
    // entry and sorting in bulk could disagree on accents or on equal texts.
    void sortPutsAccentedLettersBesideTheirBaseLetter() {
        // Case is ignored for every letter; an accent weighs only between texts that are
        // otherwise equal (unaccented first); texts equal but for case keep their arrival order.
        const std::vector<std::string> arrival = {"Zoe",
                                                  "\u00c9mile",
                                                  "\u00e9ric",
                                                  "\u00c5sa",
                                                  "Emile",
                                                  "anna",
                                                  "\u00c9RIC",
                                                  "Eve",
                                                  "Stra\u00dfe",
                                                  "Strasse",
                                                  "Strauss",
                                                  "\u00d8re",
                                                  "Oscar",
                                                  "\u03a9mega",
                                                  "\u03c9mega",
                                                  "Mr and Mrs Smith ** \u00c9lan Road",
                                                  "MR AND MRS SMITH ** Elan Road",
                                                  "Mr and Mrs Smith ** Ewe"};
        const std::vector<std::string> want = {"anna",
                                               "\u00c5sa",
                                               "Emile",
                                               "\u00c9mile",
                                               "\u00e9ric",
                                               "\u00c9RIC",
                                               "Eve",
                                               "MR AND MRS SMITH ** Elan Road",
                                               "Mr and Mrs Smith ** \u00c9lan Road",
                                               "Mr and Mrs Smith ** Ewe",
                                               "\u00d8re",
                                               "Oscar",
                                               "Strasse",
                                               "Stra\u00dfe",
                                               "Strauss",
                                               "Zoe",
                                               "\u03a9mega",
                                               "\u03c9mega"};
        // One by one with redraw on, and all at once with redraw off: the same order.
        for (bool redraw : {true, false}) {
            HWND list = makeList(LBS_SORT | LBS_NOTIFY);
            SendMessage(list, WM_SETREDRAW, redraw, 0);
            for (const std::string& s : arrival)
                add(list, s.c_str());
            // Changes nothing in the first pass, where redraw is already on; in the second it ends
            // the bulk filling before the texts are read.
            SendMessage(list, WM_SETREDRAW, TRUE, 0);
            QCOMPARE(all(list), want);
            DestroyWindow(list);
        }
    }

    void unsortedListKeepsOrderAndInsertAndDeleteWork() {
        HWND list = makeList(0);
        add(list, "b");
        add(list, "a");
        // Index 1 puts "mid" in front of "a", giving b, mid, a; index -1 in the next message
        // appends.
        SendMessage(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("mid"));
        SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                    reinterpret_cast<LPARAM>("end"));
        QCOMPARE(all(list), (std::vector<std::string>{"b", "mid", "a", "end"}));
        // The reply is the number of entries left, 4 - 1 = 3, not the index that was deleted.
        QCOMPARE(SendMessage(list, LB_DELETESTRING, 0, 0), LRESULT(3));
        QCOMPARE(SendMessage(list, LB_DELETESTRING, 7, 0), LRESULT(LB_ERR));
        // After the deletion the list is mid, a, end. A start of -1 searches from the first entry,
        // and the match is a prefix without regard to case, so "E" finds "end" at 2.
        QCOMPARE(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>("E")),
                 LRESULT(2));
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        QCOMPARE(SendMessage(list, LB_GETCOUNT, 0, 0), LRESULT(0));
        DestroyWindow(list);
    }

    void textsAreCopiedWholeAndBadIndicesFail() {
        HWND list = makeList(LBS_SORT);
        std::string longText(999, 'x');
        add(list, longText.c_str());
        // The empty text sorts in front of the long one, which is why the long text is read at
        // index 1 below.
        add(list, "");
        QCOMPARE(SendMessage(list, LB_GETTEXTLEN, 1, 0), LRESULT(999));
        // Exactly 999 characters and the terminating zero fit. The '#' filling makes sure that the
        // zero found at the end was written by the list.
        std::vector<char> buf(1000, '#');
        QCOMPARE(SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf.data())),
                 LRESULT(999));
        QCOMPARE(std::string(buf.data()), longText);
        // Length 0 still has to write the terminator: the buffer begins with 'x' from the read
        // before, and buf[0] must turn into zero.
        QCOMPARE(SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf.data())),
                 LRESULT(0));
        QCOMPARE(buf[0], '\0');
        // Two entries have indices 0 and 1, so 2 is the first bad one. In the next check -1 is
        // refused too; it has no special meaning for LB_GETTEXTLEN.
        QCOMPARE(SendMessage(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf.data())),
                 LRESULT(LB_ERR));
        QCOMPARE(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0), LRESULT(LB_ERR));
        DestroyWindow(list);
    }

    // Texts larger than a block of the list's text store, between short ones, stay whole and
    // in order through the sort, a deletion and an emptying of the list.
    void textsOfAnySizeSurviveSortDeleteAndReset() {
        HWND list = makeList(LBS_SORT);
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        // 3 << 20 and 5 << 20 are 3 MiB and 5 MiB. Their letters place them apart: the 'b' text
        // between "alpha" and "charlie", the 'm' text after "delta".
        std::string big(3 << 20, 'm'), bigger(5 << 20, 'b');
        std::vector<std::string> texts = {"delta", big, "alpha", bigger, "charlie"};
        // The second round fills the same list again after LB_RESETCONTENT, so space that the
        // emptying gave up or kept must serve new texts correctly.
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < 2000; ++k)
                add(list, ("z" + std::to_string(k)).c_str());
            for (const std::string& t : texts)
                add(list, t.c_str());
            SendMessage(list, WM_SETREDRAW, TRUE, 0);
            std::vector<std::string> got = all(list);
            // 2000 short texts and the 5 of the table. The short ones begin with 'z', so the five
            // take indices 0 to 4 and "z0" comes at 5.
            QCOMPARE(got.size(), size_t(2005));
            QCOMPARE(got[0], std::string("alpha"));
            QCOMPARE(got[1], bigger);
            QCOMPARE(got[2], std::string("charlie"));
            QCOMPARE(got[3], std::string("delta"));
            QCOMPARE(got[4], big);
            QCOMPARE(got[5], std::string("z0"));
            // Removes the 5 MiB text. The later entries move up by one: "charlie" from 2 to 1 and
            // the 3 MiB text from 4 to 3.
            QCOMPARE(SendMessage(list, LB_DELETESTRING, 1, 0), LRESULT(2004));
            QCOMPARE(text(list, 1), std::string("charlie"));
            QCOMPARE(text(list, 3), big);
            SendMessage(list, LB_RESETCONTENT, 0, 0);
            QCOMPARE(SendMessage(list, LB_GETCOUNT, 0, 0), LRESULT(0));
            // Redraw goes off again so that the next round is filled in bulk like the first.
            SendMessage(list, WM_SETREDRAW, FALSE, 0);
        }
        DestroyWindow(list);
    }
    void singleSelection() {
        HWND list = makeList(LBS_SORT | LBS_NOTIFY);
        for (const char* s : {"c", "a", "b"})
            add(list, s);
        // A new list has no selection, and LB_GETCURSEL reports that as LB_ERR.
        QCOMPARE(SendMessage(list, LB_GETCURSEL, 0, 0), LRESULT(LB_ERR));
        QCOMPARE(SendMessage(list, LB_SETCURSEL, 2, 0), LRESULT(2));
        QCOMPARE(SendMessage(list, LB_GETCURSEL, 0, 0), LRESULT(2));
        // A new entry sorted in before the selection moves the selection with its entry.
        add(list, "0");
        QCOMPARE(SendMessage(list, LB_GETCURSEL, 0, 0), LRESULT(3));
        QCOMPARE(text(list, 3), std::string("c"));
        // Index -1 clears the selection. The reply is LB_ERR although the request succeeded, so it
        // can't be told from a failure by the reply alone.
        QCOMPARE(SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LRESULT(LB_ERR));
        QCOMPARE(SendMessage(list, LB_GETCURSEL, 0, 0), LRESULT(LB_ERR));
        // Multiple-selection messages are refused by a single-selection list.
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(LB_ERR));
        QCOMPARE(SendMessage(list, LB_SETSEL, TRUE, 0), LRESULT(LB_ERR));
        // Keys move the selection and notify.
        recordedMessages().clear();
        SendMessage(list, LB_SETCURSEL, 0, 0);
        SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
        QCOMPARE(SendMessage(list, LB_GETCURSEL, 0, 0), LRESULT(1));
        // The queue is run before the log is counted, so that a notification which was posted
        // rather than sent is in it.
        runQueuedMessages();
        // One message for two changes: the key press notifies, the LB_SETCURSEL before it does
        // not.
        QCOMPARE(recordedMessages().size(), size_t(1));
        // The notification code is in the high word of lParam and the control id is in wParam, the
        // 16-bit Windows layout; Win32 packs both into wParam.
        QCOMPARE(HIWORD(recordedMessages()[0].lParam), WORD(LBN_SELCHANGE));
        QCOMPARE(recordedMessages()[0].wParam, WPARAM(599));
        DestroyWindow(list);
    }

    // Sorted, the rows are alpha 0, bravo 1, charlie 2, delta 3 and echo 4; the row numbers below
    // refer to this order.
    void multipleSelectionTogglesOnClickAndReportsInListOrder() {
        HWND list = makeList(LBS_SORT | LBS_NOTIFY | LBS_MULTIPLESEL);
        for (const char* s : {"delta", "alpha", "charlie", "bravo", "echo"})
            add(list, s);
        // Clicks by the user: each toggles one entry and notifies the parent.
        runQueuedMessages();
        // Messages from creating and filling the list are run and dropped first, so that the count
        // of five below covers the clicks alone.
        recordedMessages().clear();
        QWidget* vp = viewportOf(list);
        QVERIFY(vp);
        // Takes a row to be as high as the font. Clicks aim at the middle of a row: with a height
        // of 16, row 3 is hit at 3 * 16 + 8 = 56.
        int rowH = vp->fontMetrics().height();
        for (int row : {3, 1, 4, 1, 1})
            QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier,
                              QPoint(20, row * rowH + rowH / 2));
        runQueuedMessages();
        // A click that deselects notifies as well, so row 1 accounts for three of the five.
        QCOMPARE(recordedMessages().size(), size_t(5));
        for (const RecordedMessage& m : recordedMessages()) {
            QCOMPARE(m.message, UINT(WM_COMMAND));
            QCOMPARE(HIWORD(m.lParam), WORD(LBN_SELCHANGE));
        }
        // Row 1 toggled three times (selected), 3 and 4 once.
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(3));
        int items[10] = {};
        // The reply is the number of indices copied, which is less than the capacity of 10. They
        // come in list order, although row 3 was clicked before row 1.
        QCOMPARE(SendMessage(list, LB_GETSELITEMS, 10, reinterpret_cast<LPARAM>(items)),
                 LRESULT(3));
        QCOMPARE(items[0], 1);
        QCOMPARE(items[1], 3);
        QCOMPARE(items[2], 4);
        // The count limits what is copied.
        int two[2] = {};
        QCOMPARE(SendMessage(list, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(two)), LRESULT(2));
        QCOMPARE(two[1], 3);
        // LB_GETSEL promises a positive value for a selected entry, not exactly 1.
        QCOMPARE(SendMessage(list, LB_GETSEL, 3, 0) > 0, true);
        QCOMPARE(SendMessage(list, LB_GETSEL, 0, 0), LRESULT(0));
        // Index -1 selects or clears every entry.
        SendMessage(list, LB_SETSEL, TRUE, -1);
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(5));
        // For LB_SETSEL the state is in wParam and the index in lParam. Clearing entry 2 alone
        // takes the count from 5 to 4.
        SendMessage(list, LB_SETSEL, FALSE, 2);
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(4));
        SendMessage(list, LB_SETSEL, FALSE, -1);
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(0));
        QCOMPARE(SendMessage(list, LB_SETSEL, TRUE, 5), LRESULT(LB_ERR));
        // Programmatic changes do not notify.
        runQueuedMessages();
        QCOMPARE(recordedMessages().size(), size_t(5));
        DestroyWindow(list);
    }

    void tabStopsAreInDialogUnits() {
        // Where the text after a tab starts, measured on the painted list: one stop of 10 units
        // puts it much nearer the start than the default of 32.
        auto columnOfSecondWord = [&](bool setStop) {
            HWND list = makeList(LBS_USETABSTOPS, 10, 10, 360, 60);
            if (setStop) {
                int stops[1] = {10};
                SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
            }
            // The text begins with the tab, so the first dark column is the left edge of the W,
            // placed by the first tab stop.
            add(list, "\tW");
            QWidget* vp = viewportOf(list);
            QImage img = vp->grab().toImage();
            int col = -1;
            // Goes through the columns from the left and stops at the first with a dark pixel; col
            // stays -1 if nothing was painted.
            for (int x = 0; x < img.width() && col < 0; ++x)
                for (int y = 0; y < img.height(); ++y)
                    if (qGray(img.pixel(x, y)) < 100) {
                        col = x;
                        break;
                    }
            // Destroyed before the next call makes its own list, or viewportOf could return this
            // one.
            DestroyWindow(list);
            return col;
        };
        int near = columnOfSecondWord(true), far = columnOfSecondWord(false);
        QVERIFY(near > 0);
        QVERIFY(far > near);
        LONG units = GetDialogBaseUnits();
        // The low word is the average character width, which equals four horizontal dialog units.
        // With a width of 8 the stops lie 22 * 8 / 4 = 44 pixels apart. Comparing the difference
        // cancels the left margin and the blank edge of the W; the tolerance of 2 allows for
        // rounding.
        int perFour = LOWORD(units);
        // 10 and 32 dialog units, a quarter of the base unit each.
        QVERIFY(qAbs((far - near) - (32 - 10) * perFour / 4) <= 2);
    }

    void labelDefinitionListSetsStopsOfTenUnits() {
        // The Label dialog's list as fillLabelDefList fills it, painted beside lists that
        // were given their stops by hand.
        LabelDefRecord d;
        d.brand = "AVERY";
        d.productCode = "5163";
        d.columns = "2";
        d.rows = "5";
        d.displayNumber = 1;
        // The program's own table is set to one record, so fillLabelDefList has the same single
        // line to show as the lists filled by hand.
        labelDefs = {d};
        profileHasKeys = 1;
        // A stop of 0 lets the program fill the list and set the stops; another value sets that
        // stop and adds the same formatted line here.
        auto painted = [&](int stop) {
            HWND list = makeList(LBS_USETABSTOPS, 10, 10, 360, 60);
            if (stop > 0) {
                int stops[1] = {stop};
                SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
                add(list, formatLabelDefLine(d).c_str());
            } else {
                fillLabelDefList(parent, 599);
            }
            QImage img = viewportOf(list)->grab().toImage();
            DestroyWindow(list);
            return img;
        };
        QImage filled = painted(0);
        // The images must agree pixel by pixel. The comparison with 32 shows that a different stop
        // would be noticed.
        QCOMPARE(filled, painted(10));
        QVERIFY(filled != painted(32));
        // The table is global, so the record is taken out again for the tests that follow.
        labelDefs.clear();
    }

    void millionEntriesWithRedrawOff() {
        HWND list = makeList(LBS_SORT | LBS_NOTIFY | LBS_MULTIPLESEL);
        // How fast this is, is measured in bench/bench_addrload; here: that it all arrives sorted.
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        char buf[64];
        const int total = 1000000;
        // 7919 has no common factor with 1000000, so the product modulo a million takes each
        // number from 0 to 999999 once, in scattered order: 0, 7919, 15838 and so on. The LL keeps
        // the product, up to about 7.9 billion, from overflowing an int.
        for (int i = 0; i < total; ++i) {
            std::snprintf(buf, sizeof buf, "%s %07d ** Main St", (i % 2) ? "name" : "NAME",
                          static_cast<int>((i * 7919LL) % 1000000));
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(buf));
        }
        SendMessage(list, WM_SETREDRAW, TRUE, 0);
        QCOMPARE(SendMessage(list, LB_GETCOUNT, 0, 0), LRESULT(1000000));
        // In order without regard to case.
        QCOMPARE(text(list, 0).substr(5, 7), std::string("0000000"));
        // The text is "name", a space and seven digits, so the number starts at offset 5. The
        // alternating upper and lower case must not split the list into two runs.
        QCOMPARE(text(list, 999999).substr(5, 7), std::string("0999999"));
        // Compares neighbours at 1004 places spread over the list, since checking a million pairs
        // would take much longer.
        for (int i = 1; i < 1000000; i += 997)
            QVERIFY(QString::fromStdString(text(list, i - 1))
                        .compare(QString::fromStdString(text(list, i)), Qt::CaseInsensitive) <= 0);
        SendMessage(list, LB_SETSEL, TRUE, -1);
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(1000000));
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        DestroyWindow(list);
    }

    void cleanupTestCase() { DestroyWindow(parent); }
};

QTEST_MAIN(TestListBox)
#include "test_listbox.moc"
