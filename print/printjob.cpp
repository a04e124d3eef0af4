// The print job over the cell table: positions from the layout's decimal inches, fitted fonts,
// serial numbers with their filler, pages from the address list, copies and the abort dialog.
#include "print/printjob.h"

#include "addresses/addrfile.h"
#include "platform/commdlg_print.h"
#include "platform/print.h"
#include "platform/window.h"
#include "print/calibration.h"
#include "print/printer.h"
#include "common/int16.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int16_t abortFlag = 0;
HWND printingDialog = nullptr;

namespace {

// The per-job values the drawing needs.
struct JobMetrics {
    HDC dc = nullptr;
    int dpiX = 0;
    int dpiY = 0;
    int16_t lineH = 0;
    int16_t aveW = 0;
};

// One text of a page, kept so that later copies draw the same labels.
struct DrawnText {
    int16_t x, y;
    std::string text;
};
using PageRecord = std::vector<DrawnText>;

// Draws a text, keeping it for the copies after the first when page is given.
// The position is the one the layout gives; a calibrated printer is told it moved and scaled.
void drawText(const JobMetrics& m, PageRecord* page, int x, int y, const char* text, int len) {
    int cx = calibratedX(x, m.dpiX), cy = calibratedY(y, m.dpiY);
    TextOut(m.dc, cx, cy, text, len);
    if (page) page->push_back({static_cast<int16_t>(cx), static_cast<int16_t>(cy), std::string(text, len)});
}

// The text-to-double conversion of the C library, independent of the user's locale: white
// space skipped, a sign, digits with a point, an exponent; 0 when there is no number.
double decimalValue(const char* s) {
    while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    double v = 0;
    auto r = std::from_chars(s, s + std::strlen(s), v, std::chars_format::general);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return 0;
    return negative ? -v : v;
}

void readMetrics(JobMetrics& m) {
    TEXTMETRIC tm{};
    GetTextMetrics(m.dc, &tm);
    m.lineH = add16(tm.tmHeight, tm.tmExternalLeading);
    m.aveW = to16(tm.tmAveCharWidth);
}

// Shrinks the printer font when maxLineCount lines (and the serial line) do not fit the label.
void fitPrinterFont(JobMetrics& m) {
    if (maxLineCount == 0) maxLineCount = 6;
    int16_t serialLine = serialNumbering ? 1 : 0;
    int16_t slot = div16(inchesToDevice(currentLayout.height, m.dpiY), add16(maxLineCount, serialLine));
    if (slot >= m.lineH) return;
    int16_t charH = mul16(div16(slot, 5), 3);
    // A zero height would ask for the default size, larger than what did not fit.
    if (charH < 1) charH = 1;
    LOGFONT lf = chosenFont;
    lf.lfHeight = -charH;
    HFONT fitted = CreateFontIndirect(&lf);
    if (printerFont) DeleteObject(printerFont);
    printerFont = fitted;
    if (fitted) {
        SelectObject(m.dc, fitted);
        readMetrics(m);
    }
}

void drawCell(const JobMetrics& m, LabelCell& cell, PageRecord* page) {
    int16_t x = cellOriginX(cell, m.dpiX);
    int16_t y = cellOriginY(cell, m.dpiY);
    int16_t serialLine = serialNumbering ? 1 : 0;
    if (serialNumbering && cell.lineText[0]) {
        char s[80];
        int len = std::snprintf(s, sizeof s, "%s%d", serialPrefix.c_str(), static_cast<int>(serialNext));
        len = std::min(len, static_cast<int>(sizeof s) - 1);
        int16_t width = to16(LOWORD(GetTextExtent(m.dc, s, len)));
        int16_t xs = sub16(sub16(add16(x, inchesToDevice(currentLayout.width, m.dpiX)), width), m.aveW);
        drawText(m, page, xs, y, s, len);
        if (!serialFillChar.empty() && m.aveW > 0) {
            int16_t right = add16(x, m.aveW);
            // The filler is one character (one UTF-8 sequence).
            int fillLen = static_cast<int>(serialFillChar.length());
            for (int k = 1; k <= 32767; ++k) {
                int16_t fx = sub16(xs, mul16(k, m.aveW));
                drawText(m, page, fx, y, serialFillChar.c_str(), fillLen);
                if (fx <= right) break;
            }
        }
        serialNext = add16(serialNext, serialStep());
    }
    int lines = std::min<int>(cell.lineCount, CELL_LINES);
    for (int j = 0; j < lines; ++j) {
        if (!cell.lineText[j]) continue;
        int16_t ly = add16(y, mul16(add16(j, serialLine), m.lineH));
        drawText(m, page, add16(x, m.aveW), ly, cell.lineText[j], static_cast<int>(std::strlen(cell.lineText[j])));
    }
}

void printPageCells(const JobMetrics& m, PageRecord* page) {
    int count = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    int i = multiLabelMode ? 0 : singleCellIndex;
    if (i < 0) i = 0;
    for (; i < count; ++i) {
        LabelCell& cell = cellTable[i];
        if (cell.lineCount <= 0) continue;
        drawCell(m, cell, page);
        cell.lineCount = 0;
        if (!multiLabelMode) break;
    }
}

void showError(HWND owner, const char* text) { MessageBox(owner, text, "ERROR", MB_OK | MB_ICONSTOP); }

// One print job: its printer, the procedure instances, the drawing values, and the failed
// step's message.
struct PrintJob {
    HWND owner = nullptr;
    HDC dc = nullptr;
    FARPROC abortInstance = nullptr;
    FARPROC dialogInstance = nullptr;
    JobMetrics m;
    const char* error = nullptr; // shown in a message box owned by errorOwner
    HWND errorOwner = nullptr;
};

bool failStep(PrintJob& job, HWND messageOwner, const char* text) {
    job.error = text;
    job.errorOwner = messageOwner;
    return false;
}

// The owner disabled, the printing dialog shown, the printer font chosen and fitted.
void openJob(PrintJob& job) {
    abortFlag = 0;
    job.abortInstance = MakeProcInstance(reinterpret_cast<FARPROC>(PRINTABORTPROC), appInstance);
    job.dialogInstance = MakeProcInstance(reinterpret_cast<FARPROC>(PRINTABORTDLG), appInstance);
    EnableWindow(job.owner, FALSE);
    printingDialog = CreateDialogParam(appInstance, DLG_PRINTDLG, job.owner,
                                       reinterpret_cast<DLGPROC_T>(job.dialogInstance), 0);
    job.m.dc = job.dc;
    job.m.dpiX = GetDeviceCaps(job.dc, LOGPIXELSX);
    job.m.dpiY = GetDeviceCaps(job.dc, LOGPIXELSY);
    jobCalibration = readCalibration(printerNames.device.c_str());
    if (printerFont) SelectObject(job.dc, printerFont);
    readMetrics(job.m);
    if (intelligentFonting) fitPrinterFont(job.m);
}

// The number of entries to print: the selected addresses of the owner's list when a file is
// open, else the one sheet. Wider than 16 bits: a list of more than 32,767 selected entries
// must not wrap negative.
long entriesToPrint(HWND owner) {
    if (!addressFileOpen) return 1;
    HWND list = GetDlgItem(owner, IDC_ADDRESS_LIST);
    LRESULT selected = list ? SendMessage(list, LB_GETSELCOUNT, 0, 0) : 0;
    return selected > 0 ? static_cast<long>(selected) : 0;
}

bool beginDocument(PrintJob& job) {
    static const DOCINFO info{10, "PRNCDLG", nullptr};
    if (SetAbortProc(job.dc, reinterpret_cast<ABORTPROC_T>(job.abortInstance)) < 0)
        return failStep(job, job.owner, "The SetAbortProc function failed.");
    if (StartDoc(job.dc, &info) < 0) return failStep(job, job.owner, "STARTDOC escape problem");
    return true;
}

// The pages of the first copy: with an address file one page per fill of the cells, else the
// cells as they stand. Each page's texts are kept when copies follow.
std::vector<PageRecord> printFirstCopy(PrintJob& job, long count, bool keep) {
    std::vector<PageRecord> pages;
    int16_t pageNumber = 0;
    while (count > 0) {
        if (multiLabelMode == 1 && addressFileOpen) {
            int16_t n = fillAddressPage(job.owner);
            if (n <= 0) break;
            count -= n;
            pageNumber = add16(pageNumber, 1);
            char line[40];
            std::snprintf(line, sizeof line, "Now printing Page %d of", static_cast<int>(pageNumber));
            if (printingDialog) SetDlgItemText(printingDialog, IDC_PRINT_PAGE, line);
        } else {
            count = 0;
        }
        if (keep) pages.emplace_back();
        StartPage(job.dc);
        printPageCells(job.m, keep ? &pages.back() : nullptr);
        EndPage(job.dc);
    }
    return pages;
}

// Each later copy draws the same texts again, in the same document (collated), so no copy
// comes out blank.
void printLaterCopies(const PrintJob& job, const std::vector<PageRecord>& pages, int copies) {
    for (int copy = 2; copy <= copies && !abortFlag; ++copy)
        for (const PageRecord& page : pages) {
            StartPage(job.dc);
            for (const DrawnText& t : page)
                TextOut(job.dc, t.x, t.y, t.text.c_str(), static_cast<int>(t.text.size()));
            EndPage(job.dc);
        }
}

// A cancelled job is abandoned (no EndDoc): nothing of it is delivered.
bool endDocument(PrintJob& job) {
    if (!abortFlag && EndDoc(job.dc) < 0) return failStep(job, nullptr, "EndDoc function problem");
    return true;
}

// What every end of a job does; a normal end also empties the cells and keeps the serial.
void closeJob(PrintJob& job, bool normal) {
    EnableWindow(job.owner, TRUE);
    if (printingDialog) DestroyWindow(printingDialog);
    printingDialog = nullptr;
    FreeProcInstance(job.abortInstance);
    FreeProcInstance(job.dialogInstance);
    DeleteDC(job.dc);
    jobCalibration = Calibration();
    if (!normal) return;
    int count = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    for (int k = 0; k < count; ++k) {
        releaseCellLines(cellTable[k]);
        cellTable[k].lineCount = 0;
    }
    if (saveSerial) {
        char value[16];
        std::snprintf(value, sizeof value, "%d", static_cast<int>(serialNext));
        WritePrivateProfileString(PROFILE_SECTION, "SerialNumberStart", value, PROFILE_FILE);
    }
}

} // namespace

int16_t inchesToDevice(const char* text, int dpi) {
    if (!text) text = "";
    if (std::strlen(text) == 1) return mul16(textToInt16(text), dpi);
    // The product in extended precision, as the x87 unit forms it, then truncated.
    long double product = static_cast<long double>(decimalValue(text)) * static_cast<long double>(dpi);
    if (!(std::fabs(product) < 9.0e18L)) return 0;
    return to16(static_cast<long>(static_cast<long long>(product)));
}

int16_t cellOriginX(const LabelCell& cell, int dpiX) {
    int16_t pitch = add16(inchesToDevice(currentLayout.width, dpiX), inchesToDevice(currentLayout.columnGap, dpiX));
    return add16(mul16(cell.column, pitch), inchesToDevice(currentLayout.leftMargin, dpiX));
}

int16_t cellOriginY(const LabelCell& cell, int dpiY) {
    int16_t pitch = add16(inchesToDevice(currentLayout.height, dpiY), inchesToDevice(currentLayout.rowGap, dpiY));
    return add16(mul16(cell.row, pitch), inchesToDevice(currentLayout.topMargin, dpiY));
}

int16_t serialStep() {
    if (serialIncrement > 0) return serialIncrement;
    // Before the serial settings dialog has run, the step kept in the profile (1 by default).
    char buf[16];
    GetPrivateProfileString(PROFILE_SECTION, "IncrementSerial", "1", buf, sizeof buf, PROFILE_FILE);
    int16_t stored = textToInt16(buf);
    return stored > 0 ? static_cast<int16_t>(stored) : 1;
}

int16_t printLabels(HWND owner) {
    PRINTDLG pd{};
    pd.lStructSize = 52;
    pd.hwndOwner = owner;
    pd.hDevMode = printerSetup.hDevMode;
    pd.hDevNames = printerSetup.hDevNames;
    pd.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_COLLATE | PD_HIDEPRINTTOFILE;
    pd.nCopies = 1;
    pd.hInstance = appInstance;
    BOOL ok = PrintDlg(&pd);
    printerSetup.hDevMode = pd.hDevMode;
    printerSetup.hDevNames = pd.hDevNames;
    if (!ok) return 0;
    return runPrintJob(owner, pd.nCopies);
}

int16_t runPrintJob(HWND owner, int copies) {
    PrintJob job;
    job.owner = owner;
    job.dc = createPrinterDC();
    if (!job.dc) {
        showError(owner, "Cannot create printer DC!");
        return 0;
    }
    openJob(job);
    long count = entriesToPrint(owner);
    bool ok = beginDocument(job);
    if (ok) {
        printLaterCopies(job, printFirstCopy(job, count, copies > 1), copies);
        ok = endDocument(job);
    }
    if (!ok) showError(job.errorOwner, job.error);
    closeJob(job, ok);
    return ok ? 1 : 0;
}

BOOL PRINTABORTPROC(HDC, int) {
    MSG msg;
    while (!abortFlag && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit asked for while printing is kept for the main loop.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (printingDialog && IsDialogMessage(printingDialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return abortFlag ? FALSE : TRUE;
}

BOOL PRINTABORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SetFocus(dialog);
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_GRAYED);
        SetDlgItemText(dialog, IDC_PRINT_PAGE, "Now printing Page 1 of");
        FixedText<26> doc;
        FixedText<21> device, port;
        doc = "PRNCDLG";
        device = printerNames.device.c_str();
        port = printerNames.port.c_str();
        char line[128];
        std::snprintf(line, sizeof line, "'%s' on the", doc.c_str());
        SetDlgItemText(dialog, IDC_PRINT_DOCUMENT, line);
        std::snprintf(line, sizeof line, "%s on %s", device.c_str(), port.c_str());
        SetDlgItemText(dialog, IDC_PRINT_PRINTER, line);
        return TRUE;
    }
    case WM_COMMAND:
        // The page line's own notices (its text changes with every page) are no command.
        if (LOWORD(wParam) != IDC_PRINT_PAGE) abortFlag = 1;
        return TRUE;
    }
    return FALSE;
}
