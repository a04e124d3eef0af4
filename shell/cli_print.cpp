// mardex --print FILE: every address of the file printed page after page, as Print All... in
// the address window does, on the printer the options name, without a display.
#include "shell/cli_internal.h"

#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "common/state.h"
#include "platform/platform.h"
#include "print/printjob.h"
#include "shell/mainwnd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

long batchCopies = 1;
int16_t batchResult = 0;
long batchPages = 0;
bool batchProgress = false;
volatile std::sig_atomic_t batchInterrupted = 0;

// The job on the printer chosen by the options, without the Print dialog.
int16_t batchPrintJob(HWND owner) {
    batchResult = runPrintJob(owner, static_cast<int>(batchCopies));
    return batchResult;
}

void batchPageFilled(long page, int) {
    // An interrupt makes the job abandon its document: nothing half-printed is delivered.
    if (batchInterrupted) abortFlag = 1;
    if (batchProgress)
        std::fprintf(stderr, "\rmardex: %ld of %ld pages done", page - 1, batchPages);
}

// The pages done by the processes that share a long job.
void sharedPagesDone(long done, long pages) {
    if (batchProgress) std::fprintf(stderr, "\rmardex: %ld of %ld pages done", done, pages);
}

void batchInterrupt(int) {
    batchInterrupted = 1;
    abortFlag = 1;
}

// SIGINT and SIGTERM without restarting the call they interrupt, so an open or read that waits
// (a FIFO with no writer, a pipe with no data) returns and the job can end.
void catchInterrupts(void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// The chosen definition, the address file and the layout checked before anything is made:
// 0 when the job can go on, else the exit status (after its message).
int checkInput(const CliOptions& o) {
    if (o.haveLabelDef && !applyStoredDefinition(o.labelDef, o.asDefault, labelDefListLines())) {
        std::fprintf(stderr,
                     "mardex: label definition %ld is not in the list of stored definitions; "
                     "nothing was printed\n",
                     o.labelDef);
        return 2;
    }
    if (int status = useSheetOption(o, "nothing was printed")) return status;
    if (o.startAt && (o.startAt < 1 || o.startAt > currentLayout.cellCount)) {
        std::fprintf(stderr,
                     "mardex: --start-at %ld is not a label of the sheet in use (1 to %d); nothing "
                     "was printed\n",
                     o.startAt, currentLayout.cellCount);
        return 2;
    }
    if (std::strlen(o.printFile) >= addressFilePath.capacity) {
        std::fprintf(stderr, "mardex: the path of the address file is too long\n");
        return 1;
    }
    // Looked at without opening it: opening a FIFO twice would lose its writer's data.
    struct stat st;
    errno = 0;
    if (stat(o.printFile, &st) != 0 || S_ISDIR(st.st_mode) || access(o.printFile, R_OK) != 0) {
        std::fprintf(stderr, "mardex: cannot read the address file %s: %s\n", o.printFile,
                     errno ? std::strerror(errno) : "it is a folder");
        return 1;
    }
    if (currentLayout.cellCount < 1) {
        std::fprintf(stderr,
                     "mardex: the label layout in use has no labels (%d rows, %d columns); "
                     "nothing was printed\n",
                     currentLayout.rows, currentLayout.columns);
        return 1;
    }
    return 0;
}

// The selection window, never shown: it reads the file into its list as on screen. Null,
// after the message, when it cannot be made.
HWND makeSelectionWindow(const char* file) {
    addressFilePath = file;
    addressFileOpen = 1;
    registerAddrSelectClass();
    HWND window =
        CreateWindow(ADDRSELECT_CLASS, ADDRSELECT_TITLE, WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 40,
                     576, 432, nullptr, nullptr, appInstance, nullptr);
    if (!window) {
        // A file that is not text leaves no window; its message is on standard error already.
        if (addressFileOpen && !batchInterrupted)
            std::fprintf(stderr, "mardex: the address window could not be made\n");
        return nullptr;
    }
    addressSelectWindow = window;
    return window;
}

// Presses Print All... (or, with --replicate, selects the first entry and presses Replicate)
// with the batch job in place of the Print dialog; returns the entries left selected.
long runBatch(HWND window, long entries, const CliOptions& o) {
    HWND list = GetDlgItem(window, IDC_ADDRESS_LIST);
    batchCopies = o.copies;
    batchResult = 0;
    batchPages =
        o.replicate ? 1 : (entries + currentLayout.cellCount - 1) / currentLayout.cellCount;
    batchProgress = isatty(STDERR_FILENO) != 0;
    addressPrintProc = batchPrintJob;
    addressPageFilled = batchPageFilled;
    if (o.replicate) {
        SendMessage(list, LB_SETSEL, TRUE, 0);
        SendMessage(window, WM_COMMAND, IDC_ADDR_REPLICATE, 0);
    } else {
        SendMessage(window, WM_COMMAND, IDC_ADDR_PRINTALL, 0);
    }
    long left = static_cast<long>(SendMessage(list, LB_GETSELCOUNT, 0, 0));
    catchInterrupts(SIG_DFL);
    FileSetInterruptFlag(nullptr);
    addressPageFilled = nullptr;
    addressPrintProc = printLabels;
    if (batchProgress && addressPagesFilled > 0)
        std::fprintf(stderr, "\rmardex: %ld of %ld pages done\n", addressPagesFilled, batchPages);
    return left;
}

// The exit status of a job that ran: 0 only when every address was printed.
int report(long entries, long left) {
    if (batchInterrupted) {
        std::fprintf(stderr, "mardex: interrupted; the document was abandoned\n");
        return 130;
    }
    bool kept = settingsKept();
    if (!batchResult) {
        // The job's own message stands above this line.
        std::fprintf(stderr, "mardex: the print job failed; nothing was printed\n");
        return 1;
    }
    if (left > 0) {
        std::fprintf(stderr, "mardex: %ld of %ld addresses were not printed\n", left, entries);
        return 1;
    }
    return kept ? 0 : 1;
}

} // namespace

std::string absolutePath(const char* path) {
    if (path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

void choosePrinter(const CliOptions& o) {
    if (o.output) {
        std::string out = absolutePath(o.output);
        PrintSetDefaultOutput(out.c_str());
        printerSetup.hDevNames =
            PrintMakeDevNames(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, FALSE);
    } else if (o.printer) {
        printerSetup.hDevNames =
            PrintMakeDevNames(CUPS_PRINTER_DRIVER, o.printer, CUPS_PRINTER_PORT, FALSE);
    }
    if (o.paper) {
        // Settings that name the paper only: the printer keeps everything else its own.
        printerSetup.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODE));
        if (auto* dm = static_cast<DEVMODE*>(GlobalLock(printerSetup.hDevMode))) {
            *dm = DEVMODE{};
            dm->dmSize = sizeof(DEVMODE);
            PrintPaperFromName(o.paper, dm);
            GlobalUnlock(printerSetup.hDevMode);
        }
    }
}

int printFile(int argc, char** argv, const CliOptions& o) {
    batchInterrupted = 0;
    FileSetInterruptFlag(&batchInterrupted);
    catchInterrupts(batchInterrupt);
    PlatformInitHeadless(argc, argv);
    loadSettings();
    if (int status = checkInput(o)) return status;
    choosePrinter(o);

    HWND window = makeSelectionWindow(o.printFile);
    if (batchInterrupted) {
        std::fprintf(stderr, "mardex: interrupted; nothing was printed\n");
        if (window) DestroyWindow(window);
        return 130;
    }
    if (!window) return 1;
    long entries =
        static_cast<long>(SendDlgItemMessage(window, IDC_ADDRESS_LIST, LB_GETCOUNT, 0, 0));
    if (entries < 1) {
        std::fprintf(stderr, "mardex: %s holds no addresses; nothing was printed\n", o.printFile);
        DestroyWindow(window);
        return 1;
    }

    startLabelIndex = static_cast<int16_t>(o.startAt > 0 ? o.startAt - 1 : 0);
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    printWorkers = static_cast<int>(o.jobs > 0 ? o.jobs : std::clamp(cores, 1L, 256L));
    sharedJobProgress = sharedPagesDone;
    long left = runBatch(window, entries, o);
    DestroyWindow(window);
    return report(entries, left);
}
