// The print job's steps: the Print dialog, the printing dialog, the document begun, its pages
// and copies printed, the serial numbers claimed and settled, the document ended.
#include "print/jobparts.h"

#include "common/dialogs.h"
#include "platform/commdlg_file.h"
#include "platform/commdlg_print.h"
#include "platform/print.h"
#include "platform/profilelock.h"
#include "platform/window.h"
#include "print/calibration.h"
#include "print/jobsplit.h"
#include "print/postal.h"
#include "print/printer.h"
#include "common/int16.h"
#include "common/safetext.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

int16_t abortFlag = 0;

HWND printingDialog = nullptr;

int printWorkers = 1;

void (*sharedJobProgress)(long done, long pages) = nullptr;
int16_t (*addressPageFill)(HWND owner) = nullptr;
int16_t startLabelIndex = 0;
long addressesToPrint = 0;
void (*addressPageFilled)(long page, int filled) = nullptr;
long addressPagesFilled = 0;
bool (*beforeFirstDrawnPage)(HDC dc) = nullptr;

namespace {

// The most labels the job can number: one per selected entry (every label of the sheet in
// Replicate mode), or one per filled cell on the sheet.
long labelsToNumber(long count) {
    int cells = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    if (addressFileOpen) return replicateMode ? count * cells : count;
    long filled = 0;
    for (int k = 0; k < cells; ++k)
        filled += cellTable[k].lineCount > 0 ? 1 : 0;
    return multiLabelMode ? filled : std::min<long>(filled, 1);
}

// The job's paper is the one the Print dialog returned (it started on the sheet's own).
bool paperFromDialog = false;

// The Print dialog starts on the sheet's own paper, unless the user chose the paper.
void offerSheetPaper(PRINTDLG& pd) {
    if (currentLayout.paper.empty() || paperChosen) return;
    DEVMODE dm{};
    if (pd.hDevMode && GlobalSize(pd.hDevMode) >= sizeof(DEVMODE))
        if (auto* old = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode))) {
            dm = *old;
            GlobalUnlock(pd.hDevMode);
        }
    dm.dmSize = sizeof(DEVMODE);
    if (!PrintPaperFromName(currentLayout.paper.c_str(), &dm)) return;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
    auto* p = static_cast<DEVMODE*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return;
    }
    *p = dm;
    GlobalUnlock(block);
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    pd.hDevMode = block;
}

// The mode a job was started in; a job that finds it changed under it cannot go on with the
// same labels.
struct JobMode {
    int16_t multi, replicate, fileOpen;
    bool operator==(const JobMode&) const = default;
};

JobMode currentMode() { return {multiLabelMode, replicateMode, addressFileOpen}; }

// After Cancel, the entries still selected are let go at once (one deselection and the
// counts), instead of page by page with nothing drawn. The serial numbers they would have
// taken are not used: a cancelled job gives back all of its numbers.
void dropRemainingEntries(HWND owner) {
    HWND list = GetDlgItem(owner, IDC_ADDRESS_LIST);
    LRESULT left = list ? SendMessage(list, LB_GETSELCOUNT, 0, 0) : 0;
    if (left <= 0) return;
    SendMessage(list, LB_SETSEL, FALSE, -1);
    addressesSelected =
        to16(static_cast<long>(addressesSelected) - static_cast<long>(left & 0xFFFF));
    addressesToPrint -= static_cast<long>(left);
    if (addressesToPrint < 0) addressesToPrint = 0;
}

} // namespace

bool failStep(PrintJob& job, HWND messageOwner, const char* text) {
    job.error = text;
    job.errorOwner = messageOwner;
    return false;
}

namespace {

// The owner disabled, the printing dialog shown, the printer font made for this printer and
// fitted.
void openJob(PrintJob& job) {
    abortFlag = 0;
    job.abortInstance = MakeProcInstance(reinterpret_cast<FARPROC>(PRINTABORTPROC), appInstance);
    job.dialogInstance = MakeProcInstance(reinterpret_cast<FARPROC>(PRINTABORTDLG), appInstance);
    EnableWindow(job.owner, FALSE);
    // Without a display (the command line) nobody sees the printing dialog: it is not made,
    // and no page repaints it.
    printingDialog = PlatformIsHeadless()
                         ? nullptr
                         : CreateDialogParam(appInstance, DLG_PRINTDLG, job.owner,
                                             reinterpret_cast<DLGPROC_T>(job.dialogInstance), 0);
    job.m.dc = job.dc;
    job.m.step = serialStep();
    job.m.dpiX = GetDeviceCaps(job.dc, LOGPIXELSX);
    job.m.dpiY = GetDeviceCaps(job.dc, LOGPIXELSY);
    int offX = GetDeviceCaps(job.dc, PHYSICALOFFSETX),
        offY = GetDeviceCaps(job.dc, PHYSICALOFFSETY);
    job.m.printable = {offX, offY, offX + GetDeviceCaps(job.dc, HORZRES),
                       offY + GetDeviceCaps(job.dc, VERTRES)};
    marginReach = MarginReach();
    jobCalibration = readCalibration(printerNames.device.c_str());
    // The font kept from an earlier run is made for this printer; a font chosen on another
    // printer is made again for this one, from the size chosen.
    if (!printerFont) realizeChosenFont(job.dc);
    realizePrinterFont(job.dc);
    if (printerFont) SelectObject(job.dc, printerFont);
    readMetrics(job.m);
    if (intelligentFonting) fitPrinterFont(job.m);
    // The cells of the sheet are filled already; an address file's pages fit as they come.
    if (intelligentFonting && !(multiLabelMode == 1 && addressFileOpen)) fitToWidth(job.m);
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

} // namespace

bool beginDocument(PrintJob& job) {
    std::string title = documentTitle();
    DOCINFO info{10, title.c_str(), job.pdfPath.empty() ? nullptr : job.pdfPath.c_str()};
    if (SetAbortProc(job.dc, reinterpret_cast<ABORTPROC_T>(job.abortInstance)) < 0)
        return failStep(job, job.owner, printerText(IDS_SETABORTPROC_FAILED));
    if (StartDoc(job.dc, &info) < 0) {
        job.documentError = true;
        return failStep(job, job.owner, printerText(IDS_STARTDOC_FAILED));
    }
    return true;
}

namespace {

// The printing dialog says the page being printed.
void showPageNumber(long pageNumber) {
    char line[48];
    std::snprintf(line, sizeof line, "Now printing Page %ld of", pageNumber);
    if (printingDialog) SetDlgItemText(printingDialog, IDC_PRINT_PAGE, line);
}

} // namespace

bool printPages(PrintJob& job, long count, int copies, bool collate) {
    CopyStore store;
    // A process that draws none of the pages keeps no copies of them.
    openCopyStore(store, drawFrom == LONG_MAX ? 1 : copies, collate);
    PageRecord* keep = store.copies > 1 ? &store.page : nullptr;
    long pageNumber = 0, drawnPages = 0;
    const JobMode mode = currentMode();
    bool cutShort = false;
    while (count > 0) {
        if (!(currentMode() == mode)) {
            cutShort = true;
            break;
        }
        if (multiLabelMode == 1 && addressFileOpen) {
            if (abortFlag) {
                dropRemainingEntries(job.owner);
                count = 0;
                break;
            }
            int16_t n = addressPageFill ? addressPageFill(job.owner) : 0;
            if (n <= 0) break;
            ++widthTurn; // new lines in the cells
            count -= n;
            ++pageNumber;
            showPageNumber(pageNumber);
            // Fitting follows the fullest label of the page about to print.
            if (intelligentFonting) fitToPage(job.m);
            if (pageNumber - 1 < drawFrom || pageNumber - 1 >= drawTo) {
                skipPageCells(job.m);
                // Past this process's range the job is done here; the rest is not its share.
                if (pageNumber >= drawTo) count = 0;
                continue;
            }
        } else {
            count = 0;
        }
        if (drawnPages == 0 && beforeFirstDrawnPage && !beforeFirstDrawnPage(job.dc)) {
            cutShort = true;
            break;
        }
        if (keep) startKeptPage(*keep);
        StartPage(job.dc);
        printPageCells(job.m, keep);
        EndPage(job.dc);
        reportWorkerPages(++drawnPages);
        if (keep && !abortFlag) copyPage(job.dc, store);
    }
    // Entries left that no page took: the document lacks pages, and a short document must
    // never go out as if it were whole.
    if ((count > 0 && !abortFlag) || cutShort) {
        if (store.spool) std::fclose(store.spool);
        AbortDoc(job.dc);
        return failStep(job, job.owner, printerText(IDS_JOB_STOPPED));
    }
    if (keep && store.collate && !abortFlag) printSpooledCopies(job.dc, store);
    if (store.spool) std::fclose(store.spool);
    if (store.spoolFailed && !abortFlag) {
        // Copies that cannot be made are not delivered as fewer copies.
        AbortDoc(job.dc);
        return failStep(job, job.owner, printerText(IDS_NO_COPY_SPOOL));
    }
    return true;
}

bool endDocument(PrintJob& job) {
    if (!abortFlag && EndDoc(job.dc) < 0) {
        job.documentError = true;
        return failStep(job, nullptr, printerText(IDS_ENDDOC_FAILED));
    }
    return true;
}

namespace {

// What every end of a job does; a normal end also empties the cells.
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
}

} // namespace

std::string documentTitle() {
    std::string path = addressFileOpen ? addressFilePath.c_str() : "";
    if (path == "/dev/stdin") path.clear();
    std::string name = path.substr(path.rfind('/') + 1);
    return name.empty() ? "Mardex labels" : name;
}

bool labelsToPrint(HWND owner) {
    if (addressFileOpen) return entriesToPrint(owner) > 0;
    int cells = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    for (int k = multiLabelMode ? 0 : std::max<int>(singleCellIndex, 0); k < cells; ++k)
        if (cellTable[k].lineCount > 0) return true;
    return false;
}

int16_t printLabels(HWND owner) {
    // Nothing chosen: said before any dialog, and no blank page comes out.
    if (!labelsToPrint(owner)) {
        showMessage(owner, IDS_NO_LABELS, "Print Error", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    PRINTDLG pd =
        printDialogOf(owner, PD_NOSELECTION | PD_NOPAGENUMS | PD_COLLATE | PD_HIDEPRINTTOFILE);
    pd.nCopies = 1;
    offerSheetPaper(pd);
    BOOL ok = runPrintDialog(pd);
    if (!ok) return 0;
    // A file chosen in the Print dialog is where the PDF printer writes; only without one is
    // the user asked where to save.
    askPdfOutput = !(pd.Flags & PD_PRINTTOFILE);
    paperFromDialog = true;
    int16_t result = runPrintJob(owner, pd.nCopies, (pd.Flags & PD_COLLATE) != 0);
    askPdfOutput = false;
    paperFromDialog = false;
    return result;
}

namespace {

// The document with its serial numbers: begun (in each process of a shared job), its numbers
// claimed, its pages printed and ended, and the numbers settled as the job came out.
bool printDocument(PrintJob& job, long count, int copies, bool collate) {
    int workers = sharedWorkers(count);
    // A job shared among processes starts its document in each of them.
    if (workers < 2 && !beginDocument(job)) return false;
    bool ok;
    job.serials = claimSerials(labelsToNumber(count));
    if (!job.serials.error.empty()) {
        // Numbers that cannot be kept are never printed: the document is abandoned.
        if (workers < 2) AbortDoc(job.dc);
        ok = failStep(job, job.owner, job.serials.error.c_str());
    } else {
        ok = workers > 1 ? printShared(job, count, copies, collate, workers)
                         : printPages(job, count, copies, collate) && endDocument(job);
    }
    // Only a delivered job uses up serial numbers; a cancelled or failed one gives them back.
    settleSerials(job.serials, ok && !abortFlag);
    return ok;
}

} // namespace

int16_t runPrintJob(HWND owner, int copies, bool collate) {
    labelsCut = 0;
    labelsCutNames.clear();
    PrintJob job;
    job.owner = owner;
    // The sheet's own paper, unless the user chose one (or chose it in the Print dialog).
    job.dc = createPrinterDC(paperFromDialog ? nullptr : currentLayout.paper.c_str());
    if (!job.dc) {
        showError(owner, printerText(IDS_NO_PRINTER_DC));
        return 0;
    }
    // The window program asks where the PDF printer writes, so no earlier PDF is replaced
    // unasked; a cancelled question prints nothing.
    bool toPdf = strcasecmp(printerNames.driver.c_str(), PDF_PRINTER_DRIVER) == 0;
    if (askPdfOutput && toPdf && !choosePdfOutput(owner, job.pdfPath)) {
        DeleteDC(job.dc);
        return 0;
    }
    long count = entriesToPrint(owner);
    std::string barCodeProblem;
    if (!barCodeJobCheck(labelsToNumber(count), serialNumbering != 0, serialNext, serialStep(),
                         barCodeProblem)) {
        DeleteDC(job.dc);
        showError(owner, barCodeProblem.c_str());
        return 0;
    }
    openJob(job);
    const int paperW = GetDeviceCaps(job.dc, PHYSICALWIDTH),
              paperH = GetDeviceCaps(job.dc, PHYSICALHEIGHT);
    // A sheet larger than the paper is said before anything prints; it prints as far as the
    // paper goes.
    sayPastPaper(owner, job.m, paperW, paperH);
    bool ok = printDocument(job, count, copies, collate);
    if (ok && !abortFlag) sayMarginReach(owner, job.m, paperW, paperH);
    if (!ok && job.documentError)
        showDocError(job.errorOwner, job.error);
    else if (!ok)
        showError(job.errorOwner, job.error);
    closeJob(job, ok);
    if (ok && !abortFlag) tellCutLabels(owner);
    std::string missed = ok && !abortFlag ? barCodeJobSummary() : std::string();
    if (!missed.empty()) MessageBox(owner, missed.c_str(), "Postal Bar Code", MB_OK);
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
