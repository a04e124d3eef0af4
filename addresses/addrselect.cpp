// The address selection window: lays out its list and six buttons from the client size, loads
// the address file into the list, and starts the prints that take their labels from it.
#include "addresses/addrselect.h"

#include "addresses/addrfile.h"
#include "prefs/prefs.h"
#include "print/printer.h"
#include "print/printjob.h"
#include "common/int16.h"
#include "common/dialogs.h"
#include "common/state.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

ADDRPRINTPROC addressPrintProc = printLabels;

namespace {

struct ButtonPlace {
    int id;
    const char* text;
    int column; // 0, 1, 2: x = m + column x step
    bool upper; // upper row at H / 20, lower row at H / 5
};

// In the order they are created.
// clang-format off
const ButtonPlace buttons[] = {
    {IDC_ADDR_CLOSE, "Close", 0, true},          {IDC_ADDR_PRINT, "Print...", 0, false},
    {IDC_ADDR_PRINTALL, "Print All...", 1, false}, {IDC_ADDR_REPLICATE, "Replicate", 2, false},
    {IDC_ADDR_SERIAL, "Serial Number...", 2, true}, {IDC_ADDR_FONTS, "Fonts", 1, true},
};
// clang-format on

HMENU childId(int id) { return reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)); }

HWND listOf(HWND window) { return GetDlgItem(window, IDC_ADDRESS_LIST); }

long selectedCount(HWND window) {
    LRESULT n = SendMessage(listOf(window), LB_GETSELCOUNT, 0, 0);
    return n > 0 ? static_cast<long>(n) : 0;
}

// "Mardex - %s:%s - Addresses selected = %d" and the same without the blank after "Mardex"
// once a print has run. Long brands and product codes are kept whole.
void setSelectedTitle(HWND window, const char* lead, long n) {
    char title[256];
    int len = std::snprintf(title, sizeof title, "%s %s:%s - Addresses selected = %ld", lead,
                            currentLayout.brand.c_str(), currentLayout.productCode.c_str(), n);
    // Until the print that uses it, the title says where it will start.
    if (startLabelIndex > 0 && len > 0 && len < static_cast<int>(sizeof title))
        std::snprintf(title + len, sizeof title - static_cast<size_t>(len),
                      " - next print starts at label %d", startLabelIndex + 1);
    SetWindowText(window, title);
}

void setMainCountTitle(long n) {
    if (!mainWindow) return;
    std::string title = "Mardex - File:";
    title += addressFilePath.c_str();
    title += "- Count=" + std::to_string(n) + " label";
    if (n > 1) title += "s";
    SetWindowText(mainWindow, title.c_str());
}

void layOut(HWND window) {
    RECT rc;
    GetClientRect(window, &rc);
    int16_t W = to16(rc.right - rc.left), H = to16(rc.bottom - rc.top);
    CreateWindow("LISTBOX", "",
                 WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT |
                     LBS_MULTIPLESEL,
                 div16(W, 20), mul16(2, div16(H, 5)), mul16(9, div16(W, 10)), mul16(3, div16(H, 5)),
                 window, childId(IDC_ADDRESS_LIST), appInstance, nullptr);
    int16_t width = div16(W, 5), height = div16(H, 10);
    int16_t m = div16(W, 20);
    int16_t step = add16(div16(W, 5), div16(div16(W, 5), 2));
    for (const ButtonPlace& b : buttons)
        CreateWindow("BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                     add16(m, mul16(b.column, step)), b.upper ? div16(H, 20) : div16(H, 5), width,
                     height, window, childId(b.id), appInstance, nullptr);
}

// A file that cannot be read is said with the system's reason, instead of an empty list.
bool canReadAddressFile() {
    const char* path = addressFilePath.c_str();
    struct stat st;
    errno = 0;
    if (stat(path, &st) == 0 && !S_ISDIR(st.st_mode) && access(path, R_OK) == 0) return true;
    std::string text = std::string("Cannot open the address file ") + path + ": " +
                       (errno ? std::strerror(errno) : "it is a folder");
    MessageBox(mainWindow, text.c_str(), "ERROR", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The list is filled from the file and the main window's title counts it; a file without any
// address says so, so that an empty window is not taken for one still loading.
bool loadIntoList(HWND window) {
    if (!canReadAddressFile() || loadAddressFile(listOf(window)) < 0) return false;
    long n = static_cast<long>(SendMessage(listOf(window), LB_GETCOUNT, 0, 0));
    setMainCountTitle(n);
    if (n <= 0) {
        std::string text = std::string(addressFilePath.c_str()) + " holds no addresses.";
        MessageBox(mainWindow, text.c_str(), "Mardex", MB_OK | MB_ICONASTERISK);
    }
    return true;
}

// A print from this window always takes its labels from this window's list, even when a
// cancelled File, Open or another selection window's closing cleared addressFileOpen meanwhile.
int16_t runPrint(HWND window) {
    int16_t fileOpen = addressFileOpen;
    addressFileOpen = 1;
    addressPagesFilled = 0;
    int16_t result = addressPrintProc ? addressPrintProc(window) : 0;
    addressFileOpen = fileOpen;
    return result;
}

void startPrint(HWND window, long n) {
    multiLabelMode = 1;
    addressesSelected = to16(n);
    addressesToPrint = n;
    runPrint(window);
    setSelectedTitle(window, "Mardex-", 0);
}

void onPrint(HWND window) {
    long n = selectedCount(window);
    if (n < 1) {
        showMessage(window, IDS_NO_ADDRESSES, "Print Error", MB_OK);
        return;
    }
    startPrint(window, n);
}

void onPrintAll(HWND window) {
    HWND list = listOf(window);
    LRESULT n = SendMessage(list, LB_GETCOUNT, 0, 0);
    // An empty file prints nothing: said at once, before any dialog.
    if (n <= 0) {
        showMessage(window, IDS_NO_ADDRESSES, "Print Error", MB_OK);
        return;
    }
    SendMessage(list, LB_SETSEL, TRUE, -1);
    startPrint(window, n > 0 ? static_cast<long>(n) : 0);
}

void onReplicate(HWND window) {
    replicateMode = 1;
    multiLabelMode = 1;
    if (selectedCount(window) == 1) {
        addressesSelected = 1;
        addressesToPrint = 1;
        runPrint(window);
        // The print took the address out of the selection: the title counts what is selected.
        setSelectedTitle(window, "Mardex-", selectedCount(window));
    } else {
        showMessage(window, IDS_REPLICATE_ONE, "Replicate Error", MB_OK);
    }
    replicateMode = 0;
}

void onClose(HWND window) {
    addressFilePath.clear();
    if (mainWindow) SetWindowText(mainWindow, "Mardex");
    PostMessage(window, WM_CLOSE, 0, 0);
}

void onCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDC_ADDRESS_LIST:
        if (HIWORD(lParam) == LBN_SELCHANGE)
            setSelectedTitle(window, "Mardex -", selectedCount(window));
        break;
    case IDC_ADDR_PRINT: onPrint(window); break;
    case IDC_ADDR_PRINTALL: onPrintAll(window); break;
    case IDC_ADDR_REPLICATE: onReplicate(window); break;
    case IDC_ADDR_SERIAL: runSerialDialog(window); break;
    case IDC_ADDR_FONTS: chooseFonts(window); break;
    case IDC_ADDR_CLOSE: onClose(window); break;
    }
}

} // namespace

LRESULT ADDRSELECTWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Jobs from this window take their pages from its list.
        addressPageFill = fillAddressPage;
        layOut(window);
        // A file that cannot be read or is not text was reported: no window, nothing loaded,
        // no file open.
        if (!loadIntoList(window)) {
            addressFileOpen = 0;
            return -1;
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_MOVE:
    case WM_SIZE:
    case WM_LBUTTONDOWN: return 0;
    case WM_CLOSE:
        addressFileOpen = 0;
        DestroyWindow(window);
        return 0;
    case WM_COMMAND: onCommand(window, wParam, lParam); return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void refreshSelectionTitle(HWND window) {
    if (window && IsWindow(window)) setSelectedTitle(window, "Mardex -", selectedCount(window));
}
