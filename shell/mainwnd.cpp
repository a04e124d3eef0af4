// The main window: a maximised grey frame with the About panel; every menu command goes to
// the part of the program that carries it out.
#include "shell/mainwnd.h"

#include "addresses/addrfile.h"
#include "common/dialogs.h"
#include "addresses/addrselect.h"
#include "labeldefs/labeldefs.h"
#include "platform/globalmem.h"
#include "prefs/barcodedlg.h"
#include "prefs/prefs.h"
#include "print/printer.h"
#include "resources/resource_ids.h"
#include "sheet/sheet.h"
#include "common/state.h"
#include "shell/session.h"

#include <cstring>

// Registers the program's window classes from one table and runs the main window. WNDPROC hands
// menu commands to command, which first notes the help topic in helpContext and then opens the
// dialog or window concerned; a help request ends in showContextHelp, which can fall back on that
// topic. mainClassName and appInstance must be set before registerClasses is called. Painting
// depends on aboutShown alone, and closing by menu or by window frame ends in exitCleanUp.
char mainClassName[20];
char helpFileName[14];
// Starts at 0, but WM_CREATE posts the About command, whose toggle makes it 1, so the panel is
// there when the program opens.
int16_t aboutShown = 0;

namespace {

// One row of the registration table. The row holds pointers, not copies, so the main window's row
// can point at mainClassName before that buffer is filled; the text counts only when the class is
// registered.
struct ClassRow {
    const char* name;
    WNDPROC_T proc;
    const char* icon;
    COLORREF background; // a new solid brush of this colour, unless stockBrush is set
    bool stockWhite;
    int classExtra;
    int windowExtra;
    const char* menu;
};

int registerOne(const ClassRow& row) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = row.proc;
    wc.cbClsExtra = row.classExtra;
    wc.cbWndExtra = row.windowExtra;
    wc.hInstance = appInstance;
    wc.hIcon = row.icon ? LoadIcon(appInstance, row.icon) : nullptr;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The stock brush is shared by the system and is not ours to delete, while CreateSolidBrush
    // makes a new one. This is why the failure path below looks at stockWhite.
    wc.hbrBackground = row.stockWhite ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))
                                      : CreateSolidBrush(row.background);
    wc.lpszMenuName = row.menu;
    wc.lpszClassName = row.name;
    if (RegisterClass(&wc)) return 0;
    // A class that is not registered holds no brush: the one made for it goes.
    if (!row.stockWhite) DeleteObject(wc.hbrBackground);
    return -1;
}

// The classes of the program, registered in this order. mainClassName is filled at start-up.
// clang-format off
const ClassRow classRows[] = {
    {mainClassName, WNDPROC, RES_MAIN_NAME, RGB(192, 192, 192), false, 0, 0, RES_MAIN_NAME},
    {LABEL_SHEET_CLASS, SHEETPROC, RES_MAIN_NAME, RGB(191, 191, 191), false, 0, 0, nullptr},
    {LABEL_WIN_CLASS, LABELWINPROC, nullptr, 0, true, 2, 2, nullptr},
    {ADDRSELECT_CLASS, ADDRSELECTWINPROC, RES_FILE_ICON, RGB(127, 127, 127), false, 0, 0, nullptr},
};
// clang-format on
const int ADDRSELECT_ROW = 3;

void setHelpContext(WORD id) { helpContext = MAKELONG(id, 0); }

// The About panel: bitmap 3 at (10, 10) and strings 600 to 608 in a column to its right.
void paintAbout(HDC dc) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int lineHeight = tm.tmHeight + tm.tmExternalLeading;
    int charWidth = tm.tmAveCharWidth;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP picture = LoadBitmap(appInstance, MAKEINTRESOURCE(IDB_ABOUT));
    // The DC's first bitmap is kept because a bitmap cannot be deleted while it is selected. The
    // clean-up follows from that: select the old one back, delete the DC, then delete the picture.
    HGDIOBJ before = SelectObject(memory, picture);
    BITMAP bm{};
    GetObject(picture, sizeof bm, &bm);
    SetBkMode(dc, TRANSPARENT);
    BitBlt(dc, 10, 10, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    for (int i = 0; i < IDS_ABOUT_LINES; ++i) {
        char line[50];
        // Cleared for each line, so a string that does not load gives an empty line and not
        // leftover bytes.
        std::memset(line, 0, sizeof line);
        LoadString(appInstance, IDS_ABOUT_FIRST + i, line, sizeof line);
        // The line step is three average character widths, not the text height: with a width of 8
        // the lines start at 24, 48, 72 and so on.
        TextOut(dc, lineHeight + bm.bmWidth - 2, (i + 1) * charWidth * 3, line,
                static_cast<int>(std::strlen(line)));
    }
    SelectObject(memory, before);
    DeleteDC(memory);
    DeleteObject(picture);
}

// BeginPaint and EndPaint run even when the panel is hidden, since they mark the window as
// painted; without them WM_PAINT would keep coming.
void paintMain(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (aboutShown) paintAbout(dc);
    EndPaint(window, &ps);
}

void toggleAbout(HWND window) {
    aboutShown = aboutShown ? 0 : 1;
    // TRUE has the background erased first; without it a panel just switched off would stay on the
    // screen.
    InvalidateRect(window, nullptr, TRUE);
}

// Label: the Define Label Style dialog between a snapshot of the layout and, after Cancel, its
// restore.
void defineLabelStyle(HWND window) {
    snapshotLayout();
    // A result of 0 is taken as Cancel; after any other result the layout stays as the dialog left
    // it.
    if (runDialog(window, DLG_LABEL_DEF, LABELDEFMSGPROC) == 0) restoreLayout();
}

// The help window is told to close, and PostQuitMessage ends the message loop. WNDPROC has no
// WM_DESTROY case, so destroying the window by another path would not end the program.
void exitCleanUp(HWND window) {
    resetSessionState();
    DestroyWindow(window);
    WinHelp(window, helpFileName, HELP_QUIT, 0);
    PostQuitMessage(0);
}

// The commands that are help topics: each sets helpContext to its own id before it acts.
bool isHelpTopic(WPARAM id) {
    // Exit and the help index are not listed, so choosing them leaves the previous topic in place.
    static const WORD topics[] = {IDM_FILE_OPEN,      IDM_PRINTER_SETUP, IDM_LABEL,
                                  IDM_QUICK_MULTIPLE, IDM_QUICK_SINGLE,  IDM_QUICK_REPLICATE,
                                  IDM_FONTS,          IDM_SERIAL_NUMBER, IDM_BAR_CODE,
                                  IDM_PREFERENCES,    IDM_ABOUT};
    for (WORD t : topics)
        if (id == t) return true;
    return false;
}

void openAddressFile(HWND window) {
    chooseAddressFile(window);
    // The flag decides, not a return value: the window opens only if an address file is open once
    // the choice is over.
    if (addressFileOpen) openAddressSelectWindow(window);
}

// The modes are set before the sheet window opens, so that it finds them in place. Replicate
// counts as a multiple sheet as well; the other two commands leave replicateMode as it is.
void openQuickSheet(HWND window, int16_t multiple, bool replicate) {
    if (replicate) replicateMode = 1;
    multiLabelMode = multiple;
    openLabelSheet(window);
}

LRESULT command(HWND window, WPARAM wParam, LPARAM lParam) {
    // Set before the command runs, because a dialog stays open inside the call and F1 pressed
    // there may already need the topic.
    if (isHelpTopic(wParam)) setHelpContext(static_cast<WORD>(wParam));
    switch (wParam) {
    case IDM_FILE_OPEN: openAddressFile(window); return 0;
    case IDM_PRINTER_SETUP: printerSetupDialog(window); return 0;
    // Posting WM_CLOSE sends Exit down the same path as closing the window by its frame.
    case IDM_EXIT: PostMessage(window, WM_CLOSE, 0, 0); return 0;
    case IDM_LABEL: defineLabelStyle(window); return 0;
    case IDM_QUICK_MULTIPLE: openQuickSheet(window, 1, false); return 0;
    case IDM_QUICK_SINGLE: openQuickSheet(window, 0, false); return 0;
    case IDM_QUICK_REPLICATE: openQuickSheet(window, 1, true); return 0;
    case IDM_FONTS: chooseFonts(window); return 0;
    case IDM_SERIAL_NUMBER: runSerialDialog(window); return 0;
    case IDM_BAR_CODE: runDialog(window, DLG_BARCODE, BARCODEMSGPROC); return 0;
    case IDM_PREFERENCES: runDialog(window, DLG_SETTINGS, SETTINGSMSGPROC); return 0;
    case IDM_ABOUT: toggleAbout(window); return 0;
    case IDM_HELP: WinHelp(window, helpFileName, HELP_INDEX, 0); return 0;
    default: return DefWindowProc(window, WM_COMMAND, wParam, lParam);
    }
}

} // namespace

// Stops at the first class that fails and returns -1; the classes registered before it stay
// registered.
int registerClasses() {
    for (const ClassRow& row : classRows)
        if (registerOne(row) == -1) return -1;
    return 0;
}

BOOL registerAddrSelectClass() {
    WNDCLASS wc{};
    // A class that is already registered counts as success, so this may be called more than once;
    // registering the name again would fail.
    if (GetClassInfo(appInstance, ADDRSELECT_CLASS, &wc)) return TRUE;
    // ADDRSELECT_ROW is a place in classRows, so a row added or moved ahead of the address
    // window's needs that constant changed too.
    return registerOne(classRows[ADDRSELECT_ROW]) == 0;
}

void unregisterMainClass() {
    WNDCLASS wc{};
    // The brush is reached through the class, so it must be fetched before the class is gone. The
    // main window's row does not use the stock brush, so this one was made by registerOne.
    if (GetClassInfo(appInstance, mainClassName, &wc)) DeleteObject(wc.hbrBackground);
    UnregisterClass(mainClassName, appInstance);
}

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Posted rather than sent, so the panel is switched on only after creation has finished.
    case WM_CREATE: PostMessage(window, WM_COMMAND, IDM_ABOUT, 0); return 0;
    case WM_PAINT: paintMain(window); return 0;
    case WM_MOVE:
    case WM_SIZE: return 0;
    case WM_CLOSE: exitCleanUp(window); return 0;
    case WM_COMMAND: return command(window, wParam, lParam);
    // wParam carries the hook code that FILTERFUNC posted, which tells a dialog box from a menu.
    case WM_HELP_REQUEST: showContextHelp(window, wParam); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
