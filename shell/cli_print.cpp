// mardex --print FILE: every address of the file printed page after page, as Print All... in
// the address window does, on the printer the options name, without a display.
#include "shell/cli_internal.h"

#include "print/printer.h"

#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "common/state.h"
#include "shell/session.h"
#include "platform/platform.h"
#include "print/printer.h"
#include "print/printjob.h"
#include "shell/mainwnd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sched.h>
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

volatile std::sig_atomic_t batchSignal = 0;
// Set while the address file loads: nothing has been written or claimed yet, so an interrupt
// ends the process at once instead of after the freeing of a list of millions of entries.
volatile std::sig_atomic_t batchLoading = 0;

void batchInterrupt(int sig) {
    if (batchLoading) {
        static const char text[] = "mardex: interrupted; nothing was printed\n";
        ssize_t ignored = ::write(STDERR_FILENO, text, sizeof text - 1);
        (void)ignored;
        _exit(sig == SIGHUP ? 129 : 130);
    }
    batchSignal = sig;
    batchInterrupted = 1;
    abortFlag = 1;
}

// SIGINT, SIGTERM and SIGHUP (the terminal gone) without restarting the call they interrupt, so an
// open or read that waits (a FIFO with no writer, a pipe with no data) returns and the job can end.
void catchInterrupts(void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

// The exit status of an interrupted job: 129 for a hang-up, else 130.
int interruptedStatus() { return batchSignal == SIGHUP ? 129 : 130; }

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
    // A target there that is no file is refused, unless it is a device or a FIFO (standard
    // output, a pipe), which is written in place.
    if (o.output && stat(o.output, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode) &&
        !S_ISFIFO(st.st_mode)) {
        std::fprintf(stderr, "mardex: %s is not a regular file\n", o.output);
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
int report(long entries, long left, const CliOptions& o) {
    if (batchInterrupted) {
        std::fprintf(stderr, "mardex: interrupted; the document was abandoned\n");
        return interruptedStatus();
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
    // The default printer is the PDF printer: the file it wrote is named.
    if (!o.output && strcasecmp(printerNames.driver.c_str(), PDF_PRINTER_DRIVER) == 0) {
        std::string title = documentTitle();
        std::string path(
            static_cast<size_t>(PrintPdfOutputPath(nullptr, title.c_str(), nullptr, 0)), '\0');
        PrintPdfOutputPath(nullptr, title.c_str(), path.data(), static_cast<int>(path.size()) + 1);
        std::fprintf(stderr, "mardex: printed on the PDF printer into %s\n", path.c_str());
    }
    return kept ? 0 : 1;
}

// Why the last printer call failed, or empty.
std::string printReason() {
    char reason[4096 + 256];
    return PrintLastError(reason, sizeof reason) > 0 ? reason : "";
}

// A message box of the print job or the address reader, in the command line's voice: what went
// wrong in words a user knows, the printer named, the system's reason where there is one.
void commandLineMessage(LPCSTR text, LPCSTR, UINT) {
    std::string t = text ? text : "";
    std::string reason = printReason();
    bool pdf = strcasecmp(printerNames.driver.c_str(), PDF_PRINTER_DRIVER) == 0;
    std::string printer = pdf ? "the PDF printer" : std::string(printerNames.device.c_str());
    std::string said;
    if (t == "Cannot create printer DC!") {
        said = printerNames.device.empty() ? "cannot open the printer"
                                           : "cannot open printer " + printer;
        if (!reason.empty()) said += ": " + reason;
    } else if (t == "STARTDOC escape problem" || t == "The SetAbortProc function failed.") {
        // The PDF printer's reason names the file ("cannot write FILE: reason").
        said = pdf && !reason.empty() ? reason : "cannot start the print job on " + printer;
        if (!pdf && !reason.empty()) said += ": " + reason;
    } else if (t == "EndDoc function problem") {
        said =
            pdf && !reason.empty() ? reason : "the print job could not be finished on " + printer;
        if (!pdf && !reason.empty()) said += ": " + reason;
    } else {
        said = t;
        // "The print job stopped..." reads on as "mardex: the print job stopped...".
        if (said.size() > 1 && std::isupper(static_cast<unsigned char>(said[0])) &&
            std::islower(static_cast<unsigned char>(said[1])))
            said[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(said[0])));
        while (!said.empty() && (said.back() == '!' || said.back() == '.'))
            said.pop_back();
    }
    std::fprintf(stderr, "mardex: %s\n", said.c_str());
}

} // namespace

void useCommandLineVoice() { SetMessageSink(commandLineMessage); }

bool refuseWithoutDefaultPrinter(const CliOptions& o) {
    if (o.output || o.printer || PrintHaveDefaultPrinter()) return false;
    std::fprintf(stderr, "mardex: no default printer: use --printer QUEUE or --output FILE.pdf\n");
    return true;
}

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
        // The paper asked for holds over the sheet's own.
        paperChosen = true;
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
    batchSignal = 0;
    // A reader of the output pipe that goes away is a failed write, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    FileSetInterruptFlag(&batchInterrupted);
    catchInterrupts(batchInterrupt);
    PlatformInitHeadless(argc, argv);
    loadStartupSettings();
    if (int status = applyBarCodeOptions(o)) return status;
    if (int status = checkInput(o)) return status;
    if (refuseWithoutDefaultPrinter(o)) return 2;
    choosePrinter(o);

    batchLoading = !batchInterrupted;
    HWND window = makeSelectionWindow(o.printFile);
    batchLoading = 0;
    if (batchInterrupted) {
        std::fprintf(stderr, "mardex: interrupted; nothing was printed\n");
        if (window) DestroyWindow(window);
        return interruptedStatus();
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
    // The processors this job may run on (a machine's share given with taskset or a
    // container's set of them), else the machine's.
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        cores = CPU_COUNT(&allowed);
    printWorkers = static_cast<int>(o.jobs > 0 ? o.jobs : std::clamp(cores, 1L, 256L));
    sharedJobProgress = sharedPagesDone;
    long left = runBatch(window, entries, o);
    DestroyWindow(window);
    return report(entries, left, o);
}
