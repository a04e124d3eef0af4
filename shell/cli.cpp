// The mardex command line: the program in a window, or one of the modes that need no display.
#include "shell/cli.h"

#include "addresses/addrfile.h"
#include "addresses/addrselect.h"
#include "labeldefs/labeldefs.h"
#include "platform/platform.h"
#include "platform/print.h"
#include "print/printjob.h"
#include "resources/resources.h"
#include "shell/mainwnd.h"
#include "common/state.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const usage =
    "Usage: mardex [OPTION]...\n"
    "Print address labels on sheets of laser labels.\n"
    "\n"
    "Without options Mardex starts in a window.\n"
    "\n"
    "  --show-settings      print the settings in use, one \"name: value\" line each\n"
    "  --print FILE         print every address of the address file FILE, page after page,\n"
    "                       as Print All... in the address window does\n"
    "  --output OUT.pdf     with --print: print on the built-in PDF printer into OUT.pdf\n"
    "  --printer QUEUE      with --print: print on the CUPS queue QUEUE\n"
    "                       (with neither, the default printer)\n"
    "  --copies N           with --print: N copies of every page (1 to 9999)\n"
    "  --replicate          with --print: the first address of the list on every label of\n"
    "                       one sheet, as Replicate does\n"
    "  --label-def N        first apply stored label definition N, as choosing it in the\n"
    "                       Label dialog would (with --show-settings or --print)\n"
    "  --as-default         with --label-def: also keep it as the start-up default\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Settings are read from Mardex.ini in $MARDEX_PROFILE_DIR, else $XDG_CONFIG_HOME/mardex,\n"
    "else ~/.config/mardex.\n"
    "\n"
    "--print exits with 0 when the job ran to its end, 1 when it could not print (the reason\n"
    "goes to standard error), 2 for a wrong command line, 130 when interrupted.\n";

struct Options {
    bool showSettings = false;
    bool asDefault = false;
    bool haveLabelDef = false;
    long labelDef = 0;
    const char* printFile = nullptr;
    const char* output = nullptr;
    const char* printer = nullptr;
    bool haveCopies = false;
    long copies = 1;
    bool replicate = false;
};

int fail(const char* message, const char* detail = "") {
    std::fprintf(stderr, "mardex: %s%s\nTry 'mardex --help' for more information.\n", message,
                 detail);
    return 2;
}

bool parseNumber(const char* text, long& value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *end == 0;
}

LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The lines of the Label dialog's list, in the list's order, from a real list box.
std::vector<std::string> labelDefListLines() {
    const int listId = IDC_LABEL_DEF_LIST;
    WNDCLASS wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = appInstance;
    wc.lpszClassName = "MardexSettingsHost";
    RegisterClass(&wc);
    HWND host = CreateWindow("MardexSettingsHost", "", WS_POPUP, 0, 0, 400, 300, nullptr,
                             nullptr, appInstance, nullptr);
    CreateWindow("LISTBOX", "", WS_CHILD | LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_VSCROLL,
                 0, 0, 400, 300, host, reinterpret_cast<HMENU>(static_cast<uintptr_t>(listId)),
                 appInstance, nullptr);
    fillLabelDefList(host, listId);
    std::vector<std::string> lines;
    int count = static_cast<int>(SendDlgItemMessage(host, listId, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int len = static_cast<int>(SendDlgItemMessage(host, listId, LB_GETTEXTLEN, i, 0));
        std::string text(static_cast<size_t>(len < 0 ? 0 : len) + 1, '\0');
        SendDlgItemMessage(host, listId, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        lines.push_back(text);
    }
    DestroyWindow(host);
    return lines;
}

// Applies stored definition n as a click on its line in the Label dialog's list does.
bool applyStoredDefinition(long n, bool asDefault, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (n >= 0 && lineDisplayNumber(line.c_str()) == n + 1) {
            applyLabelDef(line.c_str(), asDefault ? 1 : 0);
            currentDefNumber = currentLayout.chosenDefNumber;
            return true;
        }
    return false;
}

void printLayout(const char* name, const LabelLayout& l) {
    std::printf("%s.productCode: %s\n", name, l.productCode.c_str());
    std::printf("%s.brand: %s\n", name, l.brand.c_str());
    std::printf("%s.height: %s\n", name, l.height.c_str());
    std::printf("%s.width: %s\n", name, l.width.c_str());
    std::printf("%s.rows: %d\n", name, l.rows);
    std::printf("%s.columns: %d\n", name, l.columns);
    std::printf("%s.labelType: %d\n", name, l.labelType);
    std::printf("%s.cellCount: %d\n", name, l.cellCount);
    std::printf("%s.topMargin: %s\n", name, l.topMargin.c_str());
    std::printf("%s.leftMargin: %s\n", name, l.leftMargin.c_str());
    std::printf("%s.columnGap: %s\n", name, l.columnGap.c_str());
    std::printf("%s.rowGap: %s\n", name, l.rowGap.c_str());
    std::printf("%s.chosenDefNumber: %d\n", name, l.chosenDefNumber);
}

void printSettings(const std::vector<std::string>& lines) {
    char path[1024];
    GetPrivateProfilePath(PROFILE_FILE, path, sizeof path);
    std::printf("profile: %s\n", path);
    printLayout("currentLayout", currentLayout);
    printLayout("defaultLayout", defaultLayout);
    std::printf("serialNumbering: %d\n", serialNumbering);
    std::printf("serialNext: %d\n", serialNext);
    std::printf("serialPrefix: %s\n", serialPrefix.c_str());
    std::printf("serialFillChar: %s\n", serialFillChar.c_str());
    std::printf("saveSerial: %d\n", saveSerial);
    std::printf("intelligentFonting: %d\n", intelligentFonting);
    std::printf("requiredFields:");
    for (int k = 0; k < 10; ++k) std::printf(" %d", requiredFields[k]);
    std::printf("\n");
    std::printf("labelDefCount: %d\n", labelDefCount);
    std::printf("currentDefNumber: %d\n", currentDefNumber);
    for (int k = 0; k < currentLayout.cellCount && k < CELL_TABLE_SIZE; ++k)
        std::printf("cell.%d: %d %d\n", k, cellTable[k].row, cellTable[k].column);
    for (const std::string& line : lines) {
        std::string shown;
        for (char c : line) shown += c == '\t' ? std::string("\\t") : std::string(1, c);
        std::printf("labelDef: %s\n", shown.c_str());
    }
}

int showSettings(int argc, char** argv, const Options& o) {
    PlatformInitHeadless(argc, argv);
    loadSettings();
    std::vector<std::string> lines = labelDefListLines();
    if (o.haveLabelDef) {
        if (!applyStoredDefinition(o.labelDef, o.asDefault, lines)) {
            std::fprintf(stderr,
                         "mardex: label definition %ld is not in the list of stored "
                         "definitions; nothing was changed\n",
                         o.labelDef);
            return 2;
        }
        // The list as the dialog shows it after the choice (a default write changes no line).
        lines = labelDefListLines();
    }
    printSettings(lines);
    return std::fflush(stdout) == 0 ? 0 : 1;
}


// ---- --print: the address file printed without a display ----------------------------------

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
    if (batchProgress) std::fprintf(stderr, "\rmardex: %ld of %ld pages done", page - 1, batchPages);
}

void batchInterrupt(int) {
    batchInterrupted = 1;
    abortFlag = 1;
}

std::string absolutePath(const char* path) {
    if (path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

int printFile(int argc, char** argv, const Options& o) {
    batchInterrupted = 0;
    std::signal(SIGINT, batchInterrupt);
    std::signal(SIGTERM, batchInterrupt);
    PlatformInitHeadless(argc, argv);
    loadSettings();
    if (o.haveLabelDef && !applyStoredDefinition(o.labelDef, o.asDefault, labelDefListLines())) {
        std::fprintf(stderr,
                     "mardex: label definition %ld is not in the list of stored definitions; "
                     "nothing was printed\n",
                     o.labelDef);
        return 2;
    }
    if (std::strlen(o.printFile) >= addressFilePath.capacity) {
        std::fprintf(stderr, "mardex: the path of the address file is too long\n");
        return 1;
    }
    struct stat st;
    errno = 0;
    HFILE probe = stat(o.printFile, &st) == 0 && S_ISDIR(st.st_mode) ? HFILE_ERROR : _lopen(o.printFile, OF_READ);
    if (probe == HFILE_ERROR) {
        std::fprintf(stderr, "mardex: cannot read the address file %s: %s\n", o.printFile,
                     errno ? std::strerror(errno) : "it is a folder");
        return 1;
    }
    _lclose(probe);
    if (currentLayout.cellCount < 1) {
        std::fprintf(stderr, "mardex: the label layout in use has no labels (%d rows, %d columns); "
                             "nothing was printed\n",
                     currentLayout.rows, currentLayout.columns);
        return 1;
    }

    if (o.output) {
        std::string out = absolutePath(o.output);
        PrintSetDefaultOutput(out.c_str());
        printerSetup.hDevNames = PrintMakeDevNames(PDF_PRINTER_DRIVER, PDF_PRINTER_DEVICE, PDF_PRINTER_PORT, FALSE);
    } else if (o.printer) {
        printerSetup.hDevNames = PrintMakeDevNames(CUPS_PRINTER_DRIVER, o.printer, CUPS_PRINTER_PORT, FALSE);
    }

    // The selection window, never shown: it reads the file into its list as on screen.
    addressFilePath = o.printFile;
    addressFileOpen = 1;
    registerAddrSelectClass();
    HWND window = CreateWindow(ADDRSELECT_CLASS, ADDRSELECT_TITLE, WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 40,
                               576, 432, nullptr, nullptr, appInstance, nullptr);
    if (!window) {
        std::fprintf(stderr, "mardex: the address window could not be made\n");
        return 1;
    }
    addressSelectWindow = window;
    HWND list = GetDlgItem(window, IDC_ADDRESS_LIST);
    long entries = static_cast<long>(SendMessage(list, LB_GETCOUNT, 0, 0));
    if (entries < 1) {
        std::fprintf(stderr, "mardex: %s holds no addresses; nothing was printed\n", o.printFile);
        DestroyWindow(window);
        return 1;
    }

    if (batchInterrupted) {
        std::fprintf(stderr, "mardex: interrupted; nothing was printed\n");
        DestroyWindow(window);
        return 130;
    }
    batchCopies = o.copies;
    batchResult = 0;
    batchPages = o.replicate ? 1 : (entries + currentLayout.cellCount - 1) / currentLayout.cellCount;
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
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    addressPageFilled = nullptr;
    addressPrintProc = printLabels;
    if (batchProgress && addressPagesFilled > 0)
        std::fprintf(stderr, "\rmardex: %ld of %ld pages done\n", addressPagesFilled, batchPages);
    DestroyWindow(window);

    if (batchInterrupted) {
        std::fprintf(stderr, "mardex: interrupted; the document was abandoned\n");
        return 130;
    }
    if (!batchResult) {
        // The job's own message stands above this line.
        std::fprintf(stderr, "mardex: the print job failed; nothing was printed\n");
        return 1;
    }
    if (left > 0) {
        std::fprintf(stderr, "mardex: %ld of %ld addresses were not printed\n", left, entries);
        return 1;
    }
    return 0;
}

} // namespace

int mardexMain(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (!std::strcmp(a, "--version")) {
            std::printf("mardex %s\n", MARDEX_VERSION);
            return 0;
        } else if (!std::strcmp(a, "--show-settings")) {
            o.showSettings = true;
        } else if (!std::strcmp(a, "--as-default")) {
            o.asDefault = true;
        } else if (!std::strcmp(a, "--print") || !std::strcmp(a, "--output") ||
                   !std::strcmp(a, "--printer")) {
            if (i + 1 >= argc || !*argv[i + 1]) return fail(a, " needs a value");
            const char* value = argv[++i];
            if (!std::strcmp(a, "--print")) o.printFile = value;
            else if (!std::strcmp(a, "--output")) o.output = value;
            else o.printer = value;
        } else if (!std::strcmp(a, "--copies")) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], o.copies) || o.copies < 1 || o.copies > 9999)
                return fail("--copies needs a number from 1 to 9999");
            o.haveCopies = true;
            ++i;
        } else if (!std::strcmp(a, "--replicate")) {
            o.replicate = true;
        } else if (!std::strcmp(a, "--label-def")) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], o.labelDef))
                return fail("--label-def needs the number of a stored definition");
            o.haveLabelDef = true;
            ++i;
        } else {
            return fail("unknown option ", a);
        }
    }
    if (o.asDefault && !o.haveLabelDef) return fail("--as-default goes with --label-def N");
    if (o.showSettings && o.printFile) return fail("--show-settings and --print go separately");
    if (!o.printFile && (o.output || o.printer || o.haveCopies || o.replicate))
        return fail("--output, --printer, --copies and --replicate go with --print FILE");
    if (o.output && o.printer) return fail("--output and --printer go separately");
    if (o.showSettings || o.printFile) installResources();
    if (o.showSettings) return showSettings(argc, argv, o);
    if (o.printFile) return printFile(argc, argv, o);
    if (o.haveLabelDef) return fail("--label-def goes with --show-settings or --print");
    if (!PlatformHasDisplay()) {
        std::fprintf(stderr, "mardex: no display to open a window on (DISPLAY is not set).\n"
                             "Try 'mardex --help' for the modes that need no display.\n");
        return 1;
    }
    return PlatformWinMain(argc, argv);
}
