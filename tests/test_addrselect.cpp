// The address selection window: its layout, its titles, selection by clicks, the page fill, and
// the print buttons with their messages, printed on the recording printer and into real PDFs.
#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "platform/print.h"
#include "platform/recorddc.h"
#include "platform/testseam.h"
#include "platform/window_qt.h"
#include "print/printer.h"
#include "print/printjob.h"
#include "resources/resources.h"
#include "shell/mainwnd.h"
#include "common/state.h"
#include "support/addrwindow.h"
#include "support/pdfwords.h"
#include "support/seam_windows.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Entries run Name01/Street01/Town01 to Name25/Street25/Town25, so list index i is entry i + 1.
// The expected counts and names below (10, 10, 5, or Name07 for index 6) depend on those 25
// three-line records.
const QString kFile25 = FIXTURES_DIR "/addresses_25.lbl";

// Filters the seam log down to message boxes, each as "caption: text" in the order shown. An exact
// comparison therefore also catches an extra box, and an empty result means the command stayed
// silent.
std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const SeamShown& s : SeamLog())
        if (s.kind == SeamKind::MessageBox) out.push_back(s.caption + ": " + s.text);
    return out;
}

// Searches the whole log since it was last reset, not just the latest entry, so a negative check
// proves that no dialog of this kind came up at any point of the command.
bool shown(SeamKind kind) {
    for (const SeamShown& s : SeamLog())
        if (s.kind == kind) return true;
    return false;
}

// State for the keepTitle hook, which gets no context argument. It outlives a test, so a test that
// installs the hook must empty this vector and set titleWindow first.
std::vector<std::string> titlesPerPage;
HWND titleWindow = nullptr;
// The hook runs once a page has been filled, so the title it reads already counts that page's
// entries as taken.
void keepTitle(long, int) { titlesPerPage.push_back(windowText(titleWindow)); }

// What a command run meanwhile does to the job: Quick, Single sets multiLabelMode to 0 (on the
// second page); Cancel in the printing dialog (on the first).
void singleDuringPageTwo(long page, int) {
    // By the time the hook sees page 2, that page's ten entries have left the selection; with 25
    // entries, 5 are still selected when the mode changes.
    if (page == 2) multiLabelMode = 0;
}
// Holds the number of the latest page reported, not a running total, so a value of 1 after the job
// means that no later page was filled.
long pagesFilled = 0;
void cancelOnPageOne(long page, int) {
    // Recorded before the cancel is sent and for later pages too, so a page filled after the
    // cancel would show up as a value above 1.
    pagesFilled = page;
    if (page == 1 && printingDialog) SendMessage(printingDialog, WM_COMMAND, IDCANCEL, 0);
}

// The cell's lines as the page fill gave them.
std::vector<std::string> cellLines(int k) {
    // Copies the cell's texts into strings of its own, so the result can still be compared after
    // the cell table is refilled or released.
    std::vector<std::string> v;
    for (int j = 0; j < cellTable[k].lineCount; ++j)
        v.push_back(cellTable[k].lineText[j] ? cellTable[k].lineText[j] : "<none>");
    return v;
}

// A click on entry index of the list, as a user makes it, then the posted notification.
void clickEntry(HWND list, int index) {
    // The click goes to the viewport of the Qt widget behind the handle. QVERIFY in a helper
    // returns from the helper alone: the calling test is marked as failed but runs on.
    auto* area = qobject_cast<QAbstractScrollArea*>(list->frame.data());
    QVERIFY(area);
    // Rows are taken to be one font height tall and the list unscrolled. The click lands in the
    // middle of the row: with a height of 16, index 4 gives y = 4 * 16 + 8 = 72. The lower bound
    // of 1 keeps the height from being zero.
    int rh = std::max(1, area->fontMetrics().height());
    QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(20, index * rh + rh / 2));
    runQueuedMessages();
}

} // namespace

// Most tests call open(), set up a selection, queue the answer for the dialog to come, send the
// button's command, and then read the recorded document, the titles and the shared counters. The
// answer must be queued before the command is sent, since SendMessage returns only when the
// command is done.
class TestAddrSelect : public QObject {
    Q_OBJECT
    ProfileFolder profile;
    // The window under test. Whatever is stored here is destroyed by cleanup() or by the next
    // open(), so a test that opens a second window by other means must destroy that one itself.
    HWND window = nullptr;

    // Brings a test to a known start: profile, recorder and seam are set up before the window
    // opens, so anything shown while the file loads is logged too. The recording printer is the
    // default; a test that needs a real file passes kPdfPrinter. Settings that a test changes
    // itself are set after this call.
    void open(const QString& file, const char* printer = kRecordingPrinter) {
        if (IsWindow(window)) DestroyWindow(window); // a test that opens a second one
        prepareAddrTest(profile, printer);
        RecordReset();
        RecordConfig cfg;
        cfg.modelMetrics = true;
        RecordConfigure(cfg);
        SeamReset();
        SeamEnable(true);
        window = openSelectionOn(file);
        QVERIFY(window);
    }
    // Without a recorded document it gives an empty static one, since back() on an empty container
    // is undefined; page and text checks then fail normally. It means the latest document at the
    // moment of the call, so it is asked for again after another print.
    const RecordedDoc& lastDoc() {
        static RecordedDoc none;
        return RecordedDocs().empty() ? none : RecordedDocs().back();
    }
    // The texts printed at the left edge of the lines of each label, per page.
    std::map<int, std::vector<std::string>> firstLines(const RecordedDoc& d) {
        // Picks a label's first line by its "Name" prefix, not by its position, so it suits
        // kFile25 and not files with other names. Pages are keyed from 1, and a page without
        // labels reads as an empty vector through operator[].
        std::map<int, std::vector<std::string>> out;
        for (const RecordedText& t : d.texts)
            if (t.text.rfind("Name", 0) == 0) out[t.page].push_back(t.text);
        return out;
    }

  private slots:
    void initTestCase() {
        // The program's classes, as start-up registers them.
        installResources();
        // The class name is set before the classes are registered; fileOpenOfTheMainWindow later
        // creates its main window under this same name.
        std::strcpy(mainClassName, "MARDEX");
        QCOMPARE(registerClasses(), 0);
    }
    // Qt Test runs this after each test, also when a failed check made the test return early. That
    // is why the page hook is removed here and not at the end of the tests that install it.
    void cleanup() {
        if (IsWindow(window)) DestroyWindow(window);
        window = nullptr;
        addressPageFilled = nullptr;
        SeamEnable(false);
        SeamReset();
    }

    // Offsets are measured from the window's outer corner, as both rectangles come from
    // GetWindowRect. The buttons stand in columns 150 apart (25, 175, 325) and in rows at 15 and
    // 60, with the list below at 120.
    void layoutOfTheWorkedExample() {
        open(kFile25);
        RECT client;
        GetWindowRect(window, &client);
        struct Want {
            int id;
            const char* text;
            int x, y, w, h;
        } want[] = {{IDC_ADDR_CLOSE, "Close", 25, 15, 100, 30},
                    {IDC_ADDR_FONTS, "Fonts", 175, 15, 100, 30},
                    {IDC_ADDR_SERIAL, "Serial Number...", 325, 15, 100, 30},
                    {IDC_ADDR_PRINT, "Print...", 25, 60, 100, 30},
                    {IDC_ADDR_PRINTALL, "Print All...", 175, 60, 100, 30},
                    {IDC_ADDR_REPLICATE, "Replicate", 325, 60, 100, 30},
                    {IDC_ADDRESS_LIST, "", 25, 120, 450, 180}};
        for (const Want& w : want) {
            HWND c = GetDlgItem(window, w.id);
            QVERIFY2(c, w.text);
            RECT r;
            GetWindowRect(c, &r);
            QCOMPARE(r.left - client.left, w.x);
            QCOMPARE(r.top - client.top, w.y);
            QCOMPARE(r.right - r.left, w.w);
            QCOMPARE(r.bottom - r.top, w.h);
            QCOMPARE(windowText(c), std::string(w.text));
        }
        // The buttons are created in the order of the table, the list first.
        std::vector<int> order;
        for (HWND c : window->children)
            order.push_back(c->id);
        // The whole vector is compared, so an added or missing child window fails here even if the
        // seven controls above are in place.
        QCOMPARE(order, (std::vector<int>{IDC_ADDRESS_LIST, 504, 120, 503, 509, 507, 123}));
        QCOMPARE(windowText(window), std::string(ADDRSELECT_TITLE));
    }

    // Follows the count in the title through selecting, deselecting and printing. Clicks on 0, 2
    // and 4 give 3, the second click on 2 gives 2, and the click on 3 leaves entries 0, 3 and 4,
    // which print as Name01, Name04 and Name05.
    void titlesFromSelectionByClicks() {
        open(kFile25);
        HWND list = selectionList(window);
        clickEntry(list, 0);
        clickEntry(list, 2);
        clickEntry(list, 4);
        QCOMPARE(windowText(window), std::string("Mardex - TEST:T10 - Addresses selected = 3"));
        clickEntry(list, 2); // a second click deselects
        QCOMPARE(windowText(window), std::string("Mardex - TEST:T10 - Addresses selected = 2"));
        clickEntry(list, 3);
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINT, 0);
        // The title written by a print has no space before its first hyphen ("Mardex- "), unlike
        // the one written by clicks ("Mardex - "). The tests compare both forms exactly.
        QCOMPARE(windowText(window), std::string("Mardex- TEST:T10 - Addresses selected = 0"));
        // Exactly the clicked entries were printed, in list order, and are no longer selected.
        QCOMPARE(firstLines(lastDoc())[1],
                 (std::vector<std::string>{"Name01", "Name04", "Name05"}));
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(0));
        QCOMPARE(static_cast<int>(multiLabelMode), 1);
    }

    void cancelledPrintDialogKeepsTheSelection() {
        open(kFile25);
        HWND list = selectionList(window);
        clickEntry(list, 1);
        clickEntry(list, 3);
        SeamAnswer cancel;
        cancel.kind = SeamKind::PrintDialog;
        // A result of 0 stands for Cancel; answers that leave the field alone are taken as OK, as
        // the other print tests show.
        cancel.result = 0;
        SeamQueue(cancel);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINT, 0);
        QVERIFY(shown(SeamKind::PrintDialog));
        QVERIFY(RecordedDocs().empty());
        QCOMPARE(windowText(window), std::string("Mardex- TEST:T10 - Addresses selected = 0"));
        // The title reads 0 after the cancelled dialog, so the list itself is asked for its
        // selection: entries 1 and 3 are still held and can be printed by another attempt.
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(2));
        // Compared with "> 0" and not just tested for non-zero, because LB_GETSEL gives LB_ERR,
        // which is -1, for an index it does not have.
        QVERIFY(SendMessage(list, LB_GETSEL, 1, 0) > 0 && SendMessage(list, LB_GETSEL, 3, 0) > 0);
    }

    // Calls the page fill directly, without a print job, so the test has to set the counters and
    // the mode that the print commands otherwise prepare.
    void pageFillTakesTheSelectionInOrder() {
        open(kFile25);
        HWND list = selectionList(window);
        // An index of -1 applies LB_SETSEL to every entry of the list.
        SendMessage(list, LB_SETSEL, TRUE, -1);
        addressesSelected = 25;
        addressesToPrint = 25;
        multiLabelMode = 1;
        std::vector<int> results;
        std::vector<std::string> titles;
        // One call more than the 25 entries need: the fourth finds nothing selected and returns 0,
        // fills no labels, and shows how a caller can tell that the selection is used up.
        for (int page = 0; page < 4; ++page) {
            results.push_back(fillAddressPage(window));
            titles.push_back(windowText(window));
            if (page == 2) {
                // The last page: five cells filled, the rest empty, each cell with its own lines.
                QCOMPARE(cellLines(0), (std::vector<std::string>{"Name21", "Street21", "Town21"}));
                QCOMPARE(cellLines(4), (std::vector<std::string>{"Name25", "Street25", "Town25"}));
                QCOMPARE(static_cast<int>(cellTable[5].lineCount), 0);
                // Compares the pointers, not the texts: the cells must hold separate strings, or a
                // later entry would overwrite the lines of an earlier cell.
                QVERIFY(cellTable[0].lineText[0] != cellTable[4].lineText[0]);
            }
        }
        QCOMPARE(results, (std::vector<int>{10, 10, 5, 0}));
        // The number in the title is one above what is left after the page: 25 - 10 + 1 = 16, then
        // 25 - 20 + 1 = 6, then 1. The closing 0 is written by the print command, which does not
        // run here.
        QCOMPARE(titles[0], std::string("Mardex- TEST:T10 - Addresses selected = 16"));
        QCOMPARE(titles[1], std::string("Mardex- TEST:T10 - Addresses selected = 6"));
        QCOMPARE(titles[2], std::string("Mardex- TEST:T10 - Addresses selected = 1"));
        QCOMPARE(static_cast<int>(addressesSelected), 0);
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(0));
        QCOMPARE(SendMessage(list, LB_GETCOUNT, 0, 0), LRESULT(25)); // entries stay in the list
        // No print job ran that could give the lines back, so the test releases the strings the
        // page fill left in the cell table.
        releaseAllCellLines();
    }

    void replicateFillsEveryCellOnce() {
        // A 3 x 10 sheet: all 30 cells get the one entry; it is deselected and counted once.
        prepareAddrTest(profile, kRecordingPrinter, "LabelDef0=WIDE,T30,3,10,1,2.5,0,.1,.5,.2\n");
        // Opened without open(), which has no parameter for a label definition and would prepare
        // the profile again with the default one.
        window = openSelectionOn(kFile25);
        HWND list = selectionList(window);
        SendMessage(list, LB_SETSEL, TRUE, 6);
        addressesSelected = 1;
        addressesToPrint = 1;
        replicateMode = 1;
        // The return value counts entries taken from the selection, not cells filled: 30 cells,
        // but a result of 1.
        QCOMPARE(static_cast<int>(fillAddressPage(window)), 1);
        // Set back before the cell checks, since a failing QCOMPARE returns from the test at once
        // and would leave the shared flag set for the next one.
        replicateMode = 0;
        for (int k = 0; k < 30; ++k)
            QCOMPARE(cellLines(k), (std::vector<std::string>{"Name07", "Street07", "Town07"}));
        QCOMPARE(static_cast<int>(addressesSelected), 0);
        QCOMPARE(SendMessage(list, LB_GETSEL, 6, 0), LRESULT(0));
        releaseAllCellLines();
    }

    void printAllGivesPagesOfTenTenFive() {
        open(kFile25);
        titlesPerPage.clear();
        titleWindow = window;
        // Installed after open(), with the vector cleared and the window set, so it records one
        // title per page of this job and nothing from before.
        addressPageFilled = keepTitle;
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        const RecordedDoc& d = lastDoc();
        QVERIFY(d.ended);
        QCOMPARE(d.pagesStarted, 3);
        std::map<int, std::vector<std::string>> pages = firstLines(d);
        QCOMPARE(pages[1].size(), size_t(10));
        QCOMPARE(pages[2].size(), size_t(10));
        QCOMPARE(pages[3].size(), size_t(5));
        QCOMPARE(pages[1].front(), std::string("Name01"));
        QCOMPARE(pages[3].back(), std::string("Name25"));
        QCOMPARE(titlesPerPage,
                 (std::vector<std::string>{"Mardex- TEST:T10 - Addresses selected = 16",
                                           "Mardex- TEST:T10 - Addresses selected = 6",
                                           "Mardex- TEST:T10 - Addresses selected = 1"}));
        QCOMPARE(windowText(window), std::string("Mardex- TEST:T10 - Addresses selected = 0"));
        // Numbering starts at 12 in the prepared profile and each printed label takes one number,
        // giving 37. The five unused cells of the third page take none.
        QCOMPARE(static_cast<int>(serialNext), 12 + 25);
        QVERIFY(messages().empty());
    }

    void copiesCollatedOrOnePageAtATime() {
        // Three pages of the 25 entries, two copies: collated the pages run 1 2 3 1 2 3,
        // uncollated 1 1 2 2 3 3; the copies carry the same labels and numbers.
        static bool collate = true;
        // Both orders must give the same three distinct pages; only their sequence in the document
        // differs.
        for (bool c : {true, false}) {
            open(kFile25);
            collate = c;
            // Replaces the print routine with a job of two copies, so no Print dialog has to be
            // answered. The lambda has no capture; it can read collate because that variable is
            // static.
            addressPrintProc = [](HWND owner) { return runPrintJob(owner, 2, collate); };
            SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
            // Put back right after the command, before any check can return from the test and
            // leave the replacement in force.
            addressPrintProc = printLabels;
            const RecordedDoc& d = lastDoc();
            QVERIFY(d.ended);
            QCOMPARE(d.pagesStarted, 6);
            // Seven slots for six pages: pages are numbered from 1 and slot 0 stays empty.
            std::vector<std::vector<std::string>> pages(7);
            // Joins each text with its position, so a copy that moved a label fails just as one
            // with a different text or serial number does.
            for (const RecordedText& t : d.texts)
                pages[t.page].push_back(t.text + "@" + std::to_string(t.x) + "," +
                                        std::to_string(t.y));
            std::vector<int> order =
                c ? std::vector<int>{1, 2, 3, 1, 2, 3} : std::vector<int>{1, 1, 2, 2, 3, 3};
            // Maps a page of the job to the first sheet that carries it: sheets 1, 2, 3 collated,
            // or 1, 3, 5 uncollated. Uncollated with k = 3, order[3] is 2 and first[2] is sheet 3,
            // so sheet 4 is compared with sheet 3.
            std::vector<std::vector<std::string>> first = {pages[0], pages[1], pages[c ? 2 : 3],
                                                           pages[c ? 3 : 5]};
            for (int k = 0; k < 6; ++k)
                QCOMPARE(pages[k + 1], first[order[k]]);
            // Without this the comparison above would also pass if every sheet carried the same
            // labels.
            QVERIFY(pages[1] != pages[c ? 2 : 3]);
            // Two copies still use 25 numbers, not 50: the second copy repeats the numbers of the
            // first.
            QCOMPARE(static_cast<int>(serialNext), 12 + 25);
        }
    }

    void fullestEntryOfThePageFitsItsLabel() {
        // A ten-line record among short ones, fitting on: the page is fitted to its ten lines
        // (and the serial line), so every line of it lies inside the one-inch label.
        QFile f(QDir::temp().filePath("mardex-ten-lines.lbl"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The blank line after "One" ends the first record; L1 to L10 form the second. The short
        // record comes first, so a page fitted to its first entry alone would leave the long one
        // too large.
        f.write("Short\r\nOne\r\n\r\nL1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8\r\nL9\r\nL10\r\n"
                "\r\n");
        f.close();
        open(f.fileName());
        intelligentFonting = 1;
        // Cleared so that the 10 read after the print must come from this job.
        maxLineCount = 0;
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        QFile::remove(f.fileName());
        const RecordedDoc& d = lastDoc();
        QVERIFY(d.ended);
        QCOMPARE(static_cast<int>(maxLineCount), 10);
        int lines = 0;
        for (const RecordedText& t : d.texts) {
            // Keeps the lines L1 to L10; the short record's lines begin with S and O and are
            // passed over.
            if (t.text.rfind("L", 0) != 0) continue;
            ++lines;
            QCOMPARE(t.shown, t.text); // nothing cut
            // The record's label: row 0 or 1 of the 1-inch rows from .5 inch down.
            int top = t.y >= 450 ? 450 : 150;
            // The recorder's units are 300 to the inch, so a label starting at 150 must end by
            // 450. Ten lines and the serial line share those 300 units, which leaves about 27 for
            // each if they are equally tall.
            QVERIFY2(t.y >= top && t.y + t.cellHeight <= top + 300, t.text.c_str());
        }
        // Guards the loop above: if lines were missing from the document, the position checks
        // would pass without having looked at them.
        QCOMPARE(lines, 10);
    }

    // The selection window's title changes once per page while the pages are filled, and
    // ends as before.
    void titleChangesOncePerPage() {
        open(kFile25);
        int changes = 0;
        // Connected after open(), so titles set while the window was being created are not
        // counted.
        QObject::connect(window->frame.data(), &QWidget::windowTitleChanged, window->frame.data(),
                         [&] { ++changes; });
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        QCOMPARE(lastDoc().pagesStarted, 3);
        QCOMPARE(changes, 3 + 1); // three pages, then the closing "= 0"
        QCOMPARE(windowText(window), std::string("Mardex- TEST:T10 - Addresses selected = 0"));
    }

    // A job whose mode is changed under it (Quick, Single while Print All runs) stops, says so
    // and delivers nothing; the entries not printed stay selected.
    void jobCutShortDeliversNothing() {
        // A PDF printer is used here because the check is about the file: a job that stops early
        // must not leave one at the chosen path.
        open(kFile25, kPdfPrinter);
        QString out = profile.path("short.pdf");
        answerPrint(out);
        addressPageFilled = singleDuringPageTwo;
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        QVERIFY(!QFile::exists(out));
        QCOMPARE(messages(),
                 (std::vector<std::string>{
                     "ERROR: The print job stopped before its last page: nothing was printed."}));
        // Pages 1 and 2 had taken 20 of the 25 entries before the job noticed the new mode; the
        // other 5 are still selected.
        QCOMPARE(SendMessage(selectionList(window), LB_GETSELCOUNT, 0, 0), LRESULT(5));
        // The early stop must go through the same tidying up as a finished job, or the user would
        // be left with a disabled window or a dialog that stays.
        QVERIFY(IsWindowEnabled(window));
        QVERIFY(!printingDialog);
    }

    // Cancel: the rest of the selection is let go at once and no further page is filled; the
    // cancelled job gives back every serial number it took.
    void cancelLetsTheRestGoAtOnce() {
        open(kFile25);
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        pagesFilled = 0;
        addressPageFilled = cancelOnPageOne;
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        QCOMPARE(pagesFilled, 1L);
        const RecordedDoc& d = lastDoc();
        QVERIFY(d.abandoned && !d.ended);
        // Unlike the job cut short by a mode change, which keeps 5 entries selected, a cancel
        // leaves none.
        QCOMPARE(SendMessage(selectionList(window), LB_GETSELCOUNT, 0, 0), LRESULT(0));
        QCOMPARE(static_cast<int>(serialNext), 12);
        QCOMPARE(static_cast<int>(addressesSelected), 0);
        QCOMPARE(windowText(window), std::string("Mardex- TEST:T10 - Addresses selected = 0"));
        // The user asked for the cancel, so no message box follows it.
        QVERIFY(messages().empty());
    }

    // A partly used sheet: the first page starts at its first free label, later pages at the
    // first; serial numbers count only the labels printed; the title says it until that print.
    void printAllFromTheFirstFreeLabel() {
        open(kFile25);
        // Counted from 0, while the title counts labels from 1: index 3 is shown as label 4.
        startLabelIndex = 3;
        refreshSelectionTitle(window);
        QCOMPARE(windowText(window),
                 std::string(
                     "Mardex - TEST:T10 - Addresses selected = 0 - next print starts at label 4"));
        int16_t serialBefore = serialNext;
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        const RecordedDoc& d = lastDoc();
        QVERIFY(d.ended);
        QCOMPARE(d.pagesStarted, 3);
        std::map<int, std::vector<std::string>> pages = firstLines(d);
        // Three labels of the first sheet are used already, which leaves 10 - 3 = 7; then 10, and
        // the remaining 25 - 17 = 8.
        QCOMPARE(pages[1].size(), size_t(7));
        QCOMPARE(pages[2].size(), size_t(10));
        QCOMPARE(pages[3].size(), size_t(8));
        QCOMPARE(pages[1].front(), std::string("Name01"));
        QCOMPARE(pages[2].front(), std::string("Name08"));
        // Name01 stands where the fourth label of a full page stands (Name11 on page 2).
        auto at = [&](const std::string& name) {
            // Gives the position of the first matching text on any page, or (-1, -1) when there is
            // none. Two missing names would compare equal, so the checks on the page contents come
            // first.
            for (const RecordedText& t : d.texts)
                if (t.text == name) return std::make_pair(t.x, t.y);
            return std::make_pair(-1, -1);
        };
        QCOMPARE(at("Name01"), at("Name11"));
        QVERIFY(at("Name01") != at("Name08"));
        // The three skipped labels use up no serial numbers.
        QCOMPARE(static_cast<int>(serialNext), serialBefore + 25);
        // The start index serves one print and then falls back to 0, which the next job with its
        // ten labels on page 1 confirms.
        QCOMPARE(static_cast<int>(startLabelIndex), 0);
        QCOMPARE(windowText(window), std::string("Mardex- TEST:T10 - Addresses selected = 0"));

        // The next job starts at label 1 again.
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        QCOMPARE(firstLines(lastDoc())[1].size(), size_t(10));

        // Replicate fills the whole sheet and keeps the start for the next print from the file.
        startLabelIndex = 5;
        SendMessage(selectionList(window), LB_SETSEL, TRUE, 2);
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_REPLICATE, 0);
        QCOMPARE(firstLines(lastDoc())[1].size(), size_t(10));
        QCOMPARE(static_cast<int>(startLabelIndex), 5);
        // The variable is shared by the whole program and replicate leaves it at 5, so it is put
        // back for the tests that follow.
        startLabelIndex = 0;
    }

    void printAllIntoPdfAtTheCellPositions() {
        open(kFile25, kPdfPrinter);
        QString out = profile.path("labels.pdf");
        answerPrint(out);
        LOGFONT lf{};
        // A negative lfHeight asks for a character height of 40 device units instead of a cell
        // height. The font is fixed so that the positions below can be worked out from its
        // measurements.
        lf.lfHeight = -40;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        printerFont = CreateFontIndirect(&lf);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        QVERIFY(QFile::exists(out));
        // Measures the same font on a device context of the same printer, so the expected
        // positions follow from the font's real metrics and not from numbers written into the
        // test.
        HDC dc = createPrinterDC();
        SelectObject(dc, printerFont);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        DeleteDC(dc);
        int aveW = tm.tmAveCharWidth, lineH = tm.tmHeight + tm.tmExternalLeading;
        QVector<PdfWord> words;
        QVector<PdfPage> pdfPages;
        QVERIFY(readPdfWords(out, words, &pdfPages));
        QCOMPARE(pdfPages.size(), 3);
        int names = 0;
        for (const PdfWord& w : words)
            if (w.text.startsWith("Name")) ++names;
        QCOMPARE(names, 25);
        for (int n = 1; n <= 25; ++n) {
            int page = (n - 1) / 10 + 1, k = (n - 1) % 10;
            // Two columns 1260 units apart and five rows of 300. For n = 14, page is 2 and k is 3:
            // column 1, row 1, so x = 1260 + 44 = 1304 and y = 300 + 150 = 450.
            int x = (k % 2) * (1200 + 60) + 44, y = (k / 2) * 300 + 150;
            const char* prefixes[] = {"Name", "Street", "Town"};
            for (int j = 0; j < 3; ++j) {
                // Pads the number to two digits, so 7 gives "Name07" as in the file. Each such
                // text occurs once, which makes it enough to find the label.
                QString text = QString("%1%2").arg(prefixes[j]).arg(n, 2, 10, QChar('0'));
                const PdfWord* got = nullptr;
                for (const PdfWord& w : words)
                    if (w.text == text) got = &w;
                QVERIFY2(got, qPrintable(text));
                QCOMPARE(got->page, page);
                // The text starts one average character width in from the cell's left edge, and
                // line j lies j + 1 line heights below its top. Device units become points at 300
                // per inch: 300 units are 72 points, so a tolerance of 1 point is about 4 units.
                QVERIFY2(std::abs(got->xMin - devToPoints(x + aveW, 300)) < 1.0, qPrintable(text));
                QVERIFY2(std::abs(got->yMin - devToPoints(y + (j + 1) * lineH, 300)) < 1.5,
                         qPrintable(text));
            }
        }
    }

    void replicateOneSelectedFillsOneSheet() {
        open(kFile25);
        HWND list = selectionList(window);
        SendMessage(list, LB_SETSEL, TRUE, 3);
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        // The Replicate button clicked as a user clicks it.
        QTest::mouseClick(GetDlgItem(window, IDC_ADDR_REPLICATE)->frame.data(), Qt::LeftButton);
        runQueuedMessages();
        const RecordedDoc& d = lastDoc();
        QCOMPARE(d.pagesStarted, 1);
        QCOMPARE(firstLines(d)[1], std::vector<std::string>(10, "Name04"));
        // The print took the address out of the selection, and the title says so.
        char title[256];
        GetWindowText(window, title, sizeof title);
        // Built from the current layout, so this check holds for whichever label definition the
        // profile has loaded.
        QCOMPARE(std::string(title), "Mardex- " + std::string(currentLayout.brand.c_str()) + ":" +
                                         currentLayout.productCode.c_str() +
                                         " - Addresses selected = 0");
        // Counts the serial lines by their prefix: every one of the ten copies carries its own.
        int serials = 0;
        for (const RecordedText& t : d.texts)
            serials += t.text.rfind("QuillSW", 0) == 0 ? 1 : 0;
        QCOMPARE(serials, 10);
        // The replicate flag must not outlast the command, or the next ordinary print would fill a
        // whole sheet with one address.
        QCOMPARE(static_cast<int>(replicateMode), 0);
        QCOMPARE(static_cast<int>(multiLabelMode), 1);
        QCOMPARE(SendMessage(list, LB_GETSELCOUNT, 0, 0), LRESULT(0));
        QVERIFY(messages().empty());
    }

    void refusedPrintsGiveTheirMessages() {
        open(kFile25);
        HWND list = selectionList(window);
        // Cleared beforehand so the test can tell the two refusals apart: a refused Print leaves
        // the mode at 0, a refused Replicate leaves it at 1.
        multiLabelMode = 0;
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINT, 0);
        QCOMPARE(messages(), std::vector<std::string>{"Print Error: No addresses chosen"});
        QVERIFY(!shown(SeamKind::PrintDialog));
        QCOMPARE(static_cast<int>(multiLabelMode), 0);

        // Replicate needs exactly one entry; two and none are the cases on either side, and both
        // give the same message.
        for (int selected : {2, 0}) {
            // Empties the log so that messages() holds just this round's box, and the next line
            // drops the entries selected in the round before.
            SeamReset();
            SendMessage(list, LB_SETSEL, FALSE, -1);
            for (int i = 0; i < selected; ++i)
                SendMessage(list, LB_SETSEL, TRUE, i);
            multiLabelMode = 0;
            SendMessage(window, WM_COMMAND, IDC_ADDR_REPLICATE, 0);
            QCOMPARE(messages(), std::vector<std::string>{
                                     "Replicate Error: Only one selection allowed in replication"});
            QVERIFY(!shown(SeamKind::PrintDialog));
            QCOMPARE(static_cast<int>(multiLabelMode), 1);
            QCOMPARE(static_cast<int>(replicateMode), 0);
        }
        QVERIFY(RecordedDocs().empty());
    }

    void printKeepsToItsOwnListAfterACancelledOpen() {
        // A cancelled File, Open clears addressFileOpen while this window stays open; its Print...
        // still prints its own selection, not an empty sheet.
        open(kFile25);
        HWND list = selectionList(window);
        SendMessage(list, LB_SETSEL, TRUE, 0);
        SendMessage(list, LB_SETSEL, TRUE, 1);
        addressFileOpen = 0;
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINT, 0);
        QCOMPARE(firstLines(lastDoc())[1], (std::vector<std::string>{"Name01", "Name02"}));
        // The print must leave the flag as it found it; it works from the window's own list and
        // does not declare a file open.
        QCOMPARE(static_cast<int>(addressFileOpen), 0);
    }

    // 40,000 is above 32,767, the largest 16-bit signed value, and would wrap to -25,536. The
    // set-up of open() is repeated by hand because the file is written into the prepared profile
    // before the window opens.
    void printAllOfMoreAddressesThanSixteenBitsCount() {
        // 40,000 addresses: the count of entries to print does not wrap to a negative number.
        prepareAddrTest(profile);
        RecordReset();
        RecordConfig cfg;
        cfg.modelMetrics = true;
        RecordConfigure(cfg);
        SeamReset();
        SeamEnable(true);
        QString path = profile.path("many.lbl");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 40000; ++i)
            f.write(QByteArray("A") + QByteArray::number(100000 + i) + "\r\n\r\n");
        f.close();
        // With numbering off and one line per record, a label prints exactly one text, so the
        // number of texts equals the number of addresses.
        serialNumbering = 0;
        window = openSelectionOn(path);
        QCOMPARE(QString::fromStdString(windowText(mainWindow)),
                 "Mardex - File:" + path + "- Count=40000 labels");
        SeamAnswer a;
        a.kind = SeamKind::PrintDialog;
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
        const RecordedDoc& d = lastDoc();
        // 40,000 addresses at ten to a sheet.
        QCOMPARE(d.pagesStarted, 4000);
        QCOMPARE(d.texts.size(), size_t(40000));
        QCOMPARE(d.texts.back().text, std::string("A139999"));
        QCOMPARE(SendMessage(selectionList(window), LB_GETSELCOUNT, 0, 0), LRESULT(0));
    }

    void mainTitleCountsTheLabels_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("ending");
        // Blank lines alone make no record, and a count of 0 takes the singular "label"; the
        // plural starts at 2.
        QTest::newRow("none") << QByteArray("\r\n\r\n") << "- Count=0 label";
        QTest::newRow("one") << QByteArray("Ann\r\n") << "- Count=1 label";
        QTest::newRow("two") << QByteArray("Ann\r\n\r\nBob\r\n") << "- Count=2 labels";
    }
    void mainTitleCountsTheLabels() {
        QFETCH(QByteArray, file);
        QFETCH(QString, ending);
        prepareAddrTest(profile);
        QString path = profile.path("count.lbl");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closed before the window opens the file, so the bytes are on disk and not still in the
        // QFile's buffer.
        f.close();
        window = openSelectionOn(path);
        QCOMPARE(QString::fromStdString(windowText(mainWindow)), "Mardex - File:" + path + ending);
    }

    // The two ways of closing differ: the system close keeps the path and the main title, while
    // the Close button clears both. Either way addressFileOpen ends at 0.
    void closeButtonAndSystemClose() {
        open(kFile25);
        std::string fileTitle = windowText(mainWindow);
        QVERIFY(fileTitle.rfind("Mardex - File:", 0) == 0);
        // Closed from the system menu: the path and the main title stay.
        SendMessage(window, WM_CLOSE, 0, 0);
        QVERIFY(!IsWindow(window));
        QCOMPARE(static_cast<int>(addressFileOpen), 0);
        QCOMPARE(windowText(mainWindow), fileTitle);
        QCOMPARE(QString(addressFilePath.c_str()), kFile25);

        window = openSelectionOn(kFile25);
        SendMessage(window, WM_COMMAND, IDC_ADDR_CLOSE, 0);
        QVERIFY(addressFilePath.empty());
        QCOMPARE(windowText(mainWindow), std::string("Mardex"));
        QVERIFY(IsWindow(window)); // WM_CLOSE was posted
        // The button clears the path and title at once but only posts WM_CLOSE, so the window
        // lives until the queue is run.
        runQueuedMessages();
        QVERIFY(!IsWindow(window));
        QCOMPARE(static_cast<int>(addressFileOpen), 0);
    }

    void openingPlacesTheWindowOnTheDesktop() {
        prepareAddrTest(profile);
        addressFilePath = kFile25.toUtf8().constData();
        window = openAddressSelectWindow(mainWindow);
        QCOMPARE(addressSelectWindow, window);
        RECT desk, r;
        GetClientRect(GetDesktopWindow(), &desk);
        GetWindowRect(window, &r);
        QCOMPARE(r.left, 10);
        QCOMPARE(r.top, 40);
        // The order of the integer arithmetic matters: a width of 1366 gives 136 * 9 = 1224, not
        // 1229. The height is rounded differently: 768 gives 768 - 76 = 692.
        QCOMPARE(r.right - r.left, desk.right / 10 * 9);
        QCOMPARE(r.bottom - r.top, desk.bottom - desk.bottom / 10);
        QVERIFY(IsWindowVisible(window));
        QCOMPARE(GetParent(window), mainWindow);
        QCOMPARE(listEntries(window).size(), size_t(25));
    }

    void fileOpenOfTheMainWindow() {
        // The main window's File, Open: the dialog, then the selection window on the file.
        prepareAddrTest(profile);
        // Keeps the main window the other tests use while a real one of the registered class takes
        // its place; the command under test is handled by that class's window procedure.
        HWND recorder = mainWindow;
        mainWindow = CreateWindow("MARDEX", "Mardex", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                                  nullptr, appInstance, nullptr);
        QVERIFY(mainWindow);
        SeamReset();
        SeamEnable(true);
        SeamAnswer a;
        a.kind = SeamKind::OpenFileDialog;
        a.result = 0;
        SeamQueue(a);
        // Cleared so that the check after the cancelled dialog shows whether a window was created,
        // and not one left from an earlier test.
        addressSelectWindow = nullptr;
        addressFilePath = "/home/user/earlier.lbl"; // the file of an earlier File, Open
        SendMessage(mainWindow, WM_COMMAND, 1102, 0);
        QVERIFY(!addressSelectWindow);
        QCOMPARE(static_cast<int>(addressFileOpen), 0);
        // Cancelling drops the earlier file's path as well; it is not kept for another try.
        QVERIFY(addressFilePath.empty());
        QCOMPARE(helpContext, DWORD(1102));
        a.result = 1;
        a.path = kFile25.toStdString();
        SeamQueue(a);
        SendMessage(mainWindow, WM_COMMAND, 1102, 0);
        window = addressSelectWindow;
        QVERIFY(IsWindow(window));
        QCOMPARE(windowText(window), std::string(ADDRSELECT_TITLE));
        QCOMPARE(listEntries(window).size(), size_t(25));
        QCOMPARE(QString::fromStdString(windowText(mainWindow)),
                 "Mardex - File:" + kFile25 + "- Count=25 labels");
        // The next Open starts in the folder of that file: a bare name there is found; its
        // window stands off the last one.
        a.path = "addresses_crlf.lbl";
        SeamQueue(a);
        SendMessage(mainWindow, WM_COMMAND, 1102, 0);
        HWND second = addressSelectWindow;
        QVERIFY(second && second != window);
        QCOMPARE(QString(addressFilePath.c_str()), QString(FIXTURES_DIR "/addresses_crlf.lbl"));
        RECT first, next;
        GetWindowRect(window, &first);
        GetWindowRect(second, &next);
        // Each side is moved by 24, so the second window does not cover the first one's title bar
        // exactly.
        QCOMPARE(QPoint(next.left, next.top), QPoint(first.left + 24, first.top + 24));
        // The member window holds the first selection window, so cleanup() would miss the second.
        // Everything made under the temporary main window goes before the earlier one is put back.
        DestroyWindow(second);
        DestroyWindow(window);
        DestroyWindow(mainWindow);
        mainWindow = recorder;
    }

    // The chosen face must reach chosenFont, and a font for the printer must exist once the
    // command returns.
    void fontsButtonOpensTheFontDialog() {
        open(kFile25);
        SeamAnswer a;
        a.kind = SeamKind::FontDialog;
        a.result = 1;
        std::strcpy(a.font.lfFaceName, "DejaVu Serif");
        a.pointSize = 100;
        SeamQueue(a);
        SendMessage(window, WM_COMMAND, IDC_ADDR_FONTS, 0);
        QVERIFY(shown(SeamKind::FontDialog));
        QCOMPARE(QString(chosenFont.lfFaceName), QString("DejaVu Serif"));
        QVERIFY(printerFont);
    }
};

// Supplies main() with an application object, which the widgets need. The .moc file is included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestAddrSelect)
#include "test_addrselect.moc"
