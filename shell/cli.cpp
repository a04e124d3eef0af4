// The mardex command line: the options read and checked, then the program in a window or one
// of the modes that need no display.
#include "shell/cli.h"

#include "platform/platform.h"
#include "resources/resources.h"
#include "shell/cli_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const usage =
    "Usage: mardex [OPTION]... [FILE]\n"
    "Print address labels on sheets of laser labels.\n"
    "\n"
    "Without options Mardex starts in a window; with FILE, an address file (records of\n"
    "lines, a CSV address list or vCard contacts), it starts with that file open.\n"
    "\n"
    "  --show-settings      print the settings in use, one \"name: value\" line each\n"
    "  --print FILE         print every address of the address file FILE, page after page,\n"
    "                       as Print All... in the address window does; FILE is a file of\n"
    "                       records of lines, a CSV address list or vCard contacts\n"
    "  --output OUT.pdf     with --print: print on the built-in PDF printer into OUT.pdf\n"
    "  --printer QUEUE      with --print: print on the CUPS queue QUEUE\n"
    "                       (with neither, the default printer)\n"
    "  --paper NAME         with --print: print on paper NAME (Letter, Legal, A4, A5, ...);\n"
    "                       without it the PDF printer prints on Letter and a CUPS queue on\n"
    "                       its own default paper\n"
    "  --copies N           with --print: N copies of every page (1 to 9999)\n"
    "  --replicate          with --print: the first address of the list on every label of\n"
    "                       one sheet, as Replicate does\n"
    "  --label-def N        first apply stored label definition N, as choosing it in the\n"
    "                       Label dialog would (with --show-settings or --print)\n"
    "  --as-default         with --label-def: also keep it as the start-up default\n"
    "  --sheet PRODUCT      use the common sheet PRODUCT of the built-in catalogue for this\n"
    "                       run (with --show-settings or --print); nothing is stored\n"
    "  --start-at N         with --print: the first page starts at label N (counted row by\n"
    "                       row from 1), for a sheet whose first labels are used\n"
    "  --jobs N             with --print: N processes share the pages of a long job (one\n"
    "                       per processor core without it; 1 prints in one process)\n"
    "  --list-sheets        list the common sheets of the built-in catalogue\n"
    "  --calibration-page   print the calibration page (with --output or --printer)\n"
    "  --calibrate PRINTER DX,DY[,SX,SY]\n"
    "                       keep a correction for PRINTER (\"PDF\" for the built-in PDF\n"
    "                       printer): move right DX and down DY inches, scale across SX and\n"
    "                       down SY; 0,0 removes it\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Settings are read from Mardex.ini in $MARDEX_PROFILE_DIR, else $XDG_CONFIG_HOME/mardex,\n"
    "else ~/.config/mardex.\n"
    "\n"
    "--print exits with 0 when the job ran to its end, 1 when it could not print (the reason\n"
    "goes to standard error), 2 for a wrong command line, 130 when interrupted. A setting that\n"
    "could not be kept (--as-default, the next serial number) also makes the status 1.\n";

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

} // namespace

int mardexMain(int argc, char** argv) {
    CliOptions o;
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
                   !std::strcmp(a, "--printer") || !std::strcmp(a, "--paper")) {
            if (i + 1 >= argc || !*argv[i + 1]) return fail(a, " needs a value");
            const char* value = argv[++i];
            if (!std::strcmp(a, "--print"))
                o.printFile = value;
            else if (!std::strcmp(a, "--output"))
                o.output = value;
            else if (!std::strcmp(a, "--paper"))
                o.paper = value;
            else
                o.printer = value;
        } else if (!std::strcmp(a, "--copies")) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], o.copies) || o.copies < 1 ||
                o.copies > 9999)
                return fail("--copies needs a number from 1 to 9999");
            o.haveCopies = true;
            ++i;
        } else if (!std::strcmp(a, "--sheet")) {
            if (i + 1 >= argc || !*argv[i + 1])
                return fail(a, " needs the product code of a sheet");
            o.sheet = argv[++i];
        } else if (!std::strcmp(a, "--start-at")) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], o.startAt) || o.startAt < 1)
                return fail("--start-at needs the number of a label, from 1");
            ++i;
        } else if (!std::strcmp(a, "--jobs")) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], o.jobs) || o.jobs < 1 || o.jobs > 256)
                return fail("--jobs needs a number of processes from 1 to 256");
            ++i;
        } else if (!std::strcmp(a, "--list-sheets")) {
            o.listSheets = true;
        } else if (!std::strcmp(a, "--calibration-page")) {
            o.calibrationPage = true;
        } else if (!std::strcmp(a, "--calibrate")) {
            if (i + 2 >= argc || !*argv[i + 1] || !*argv[i + 2])
                return fail("--calibrate needs a printer and its correction DX,DY[,SX,SY]");
            o.calibrate = argv[++i];
            o.calibration = argv[++i];
        } else if (!std::strcmp(a, "--replicate")) {
            o.replicate = true;
        } else if (!std::strcmp(a, "--label-def")) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], o.labelDef))
                return fail("--label-def needs the number of a stored definition");
            o.haveLabelDef = true;
            ++i;
        } else if (a[0] != '-' && !o.openFile) {
            o.openFile = a;
        } else if (a[0] != '-') {
            return fail("only one address file can be opened: ", a);
        } else {
            return fail("unknown option ", a);
        }
    }
    if (o.asDefault && !o.haveLabelDef) return fail("--as-default goes with --label-def N");
    if (o.showSettings && o.printFile) return fail("--show-settings and --print go separately");
    int modes = o.showSettings + (o.printFile != nullptr) + o.listSheets + o.calibrationPage +
                (o.calibrate != nullptr);
    if (modes > 1)
        return fail("--show-settings, --print, --list-sheets, --calibration-page and --calibrate "
                    "go separately");
    if (o.sheet && o.haveLabelDef) return fail("--sheet and --label-def go separately");
    if (o.startAt && (!o.printFile || o.replicate))
        return fail("--start-at goes with --print FILE (Replicate fills a whole sheet)");
    if (o.openFile && modes > 0)
        return fail("FILE opens in the window; use --print FILE to print it without one");
    if (o.listSheets) return listSheets();
    if (o.calibrate) {
        if (o.haveLabelDef || o.sheet || o.output || o.printer || o.paper || o.haveCopies ||
            o.replicate)
            return fail("--calibrate goes alone");
        return calibrateMode(argc, argv, o);
    }
    if (o.calibrationPage) {
        if (o.haveLabelDef || o.sheet || o.haveCopies || o.replicate)
            return fail("--calibration-page goes with --output or --printer and --paper only");
    } else if (!o.printFile && (o.output || o.printer || o.paper || o.haveCopies || o.replicate)) {
        return fail("--output, --printer, --paper, --copies and --replicate go with --print FILE");
    }
    DEVMODE probe{};
    if (o.paper && !PrintPaperFromName(o.paper, &probe)) return fail("unknown paper ", o.paper);
    if (o.output && o.printer) return fail("--output and --printer go separately");
    if (o.showSettings || o.printFile || o.calibrationPage) installResources();
    if (o.calibrationPage) return printCalibrationPageMode(argc, argv, o);
    if (o.showSettings) return showSettings(argc, argv, o);
    if (o.printFile) return printFile(argc, argv, o);
    if (o.haveLabelDef || o.sheet)
        return fail("--label-def and --sheet go with --show-settings or --print");
    std::string path;
    if (o.openFile) {
        struct stat st;
        errno = 0;
        if (stat(o.openFile, &st) != 0 || S_ISDIR(st.st_mode) || access(o.openFile, R_OK) != 0) {
            std::fprintf(stderr, "mardex: cannot read the address file %s: %s\n", o.openFile,
                         errno ? std::strerror(errno) : "it is a folder");
            return 1;
        }
        path = absolutePath(o.openFile);
    }
    if (!PlatformHasDisplay()) {
        std::fprintf(stderr, "mardex: no display to open a window on (DISPLAY is not set).\n"
                             "Try 'mardex --help' for the modes that need no display.\n");
        return 1;
    }
    if (o.openFile) {
        // The window program gets the file's full path as its command line.
        char* windowArgs[] = {argv[0], path.data(), nullptr};
        return PlatformWinMain(2, windowArgs);
    }
    return PlatformWinMain(argc, argv);
}
