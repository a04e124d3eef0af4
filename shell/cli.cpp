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
#include <getopt.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One option of the command line: its long name, its short letter (or 0), the name of its
// value in --help (null for an option without one), its lines in --help, and what it does with
// its value: null when taken, else the complaint. An option with a second value (--calibrate
// PRINTER VALUE) names that one too; it is the next word of the command line, taken whole, so
// a negative number is no option.
struct OptionDef {
    // Stored without its dashes. The same text goes to getopt_long, to the help and to the
    // complaints, so renaming an option here renames it in all three.
    const char* name;
    // With 0 the option has only its long form, and optionCode makes up a code for it from its
    // place in the table.
    char letter;
    // A non-null name makes the value mandatory: getopt_long is told required_argument, and
    // readOptions also refuses an empty one.
    const char* value;
    // Each newline starts a new line that usageText indents, so the text is broken by hand to fit
    // beside the left column.
    const char* help;
    // Called once per occurrence, so a repeated option overwrites the earlier value. The string
    // values kept in CliOptions are pointers into argv, not copies. For an option without a value,
    // value is null and must not be read.
    const char* (*take)(CliOptions& o, const char* value, const char* second);
    const char* second = nullptr;
};

// True only when the whole text is one decimal number that fits a long: "12" passes, "12x" fails
// because end stops at the x. The value is written even on failure, and a sign or leading blanks
// are accepted, so callers check the range themselves.
bool parseNumber(const char* text, long& value) {
    // strtol on an empty text gives 0 and leaves end on the terminator, which would pass the test
    // below as a number.
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would make
    // a good number fail.
    errno = 0;
    value = std::strtol(text, &end, 10);
    return *end == 0 && errno == 0;
}

using O = CliOptions;

// Every option, in the order of --help. Adding an option is one entry here.
const OptionDef optionTable[] = {
    {"show-settings", 0, nullptr, "print the settings in use, one \"name: value\" line each",
     [](O& o, const char*, const char*) -> const char* { return o.showSettings = true, nullptr; }},
    {"print", 0, "FILE",
     "print every address of the address file FILE, page after page,\nas Print All... in the "
     "address window does; FILE is a file of\nrecords of lines, a CSV address list or vCard "
     "contacts;\n\"-\" reads standard input",
     [](O& o, const char* v, const char*) -> const char* {
         // A real path lets the print mode check standard input with stat and access like any
         // other file.
         o.printFile = std::strcmp(v, "-") == 0 ? "/dev/stdin" : v;
         return nullptr;
     }},
    {"output", 0, "OUT.pdf", "with --print: print on the built-in PDF printer into OUT.pdf",
     [](O& o, const char* v, const char*) -> const char* { return o.output = v, nullptr; }},
    {"printer", 0, "QUEUE",
     "with --print: print on the CUPS queue QUEUE (\"PDF\" for the\nbuilt-in PDF printer, "
     "with --output); with neither, the\ndefault printer",
     [](O& o, const char* v, const char*) -> const char* { return o.printer = v, nullptr; }},
    {"paper", 0, "NAME",
     "with --print: print on paper NAME (Letter, Legal, A4, A5, ...);\nwithout it the PDF "
     "printer prints on Letter and a CUPS queue on\nits own default paper",
     [](O& o, const char* v, const char*) -> const char* { return o.paper = v, nullptr; }},
    {"copies", 0, "N", "with --print: N copies of every page (1 to 9999)",
     [](O& o, const char* v, const char*) -> const char* {
         // The copies field starts at 1, so the number alone could not tell "--copies 1" from no
         // option. mardexMain needs the difference to refuse --copies without a print job.
         o.haveCopies = true;
         bool ok = parseNumber(v, o.copies) && o.copies >= 1 && o.copies <= 9999;
         return ok ? nullptr : "--copies needs a number from 1 to 9999";
     }},
    {"replicate", 0, nullptr,
     "with --print: the first address of the list on every label of\none sheet, as Replicate "
     "does",
     [](O& o, const char*, const char*) -> const char* { return o.replicate = true, nullptr; }},
    {"label-def", 0, "N",
     "first apply stored label definition N, as choosing it in the\nLabel dialog would (with "
     "--show-settings or --print)",
     [](O& o, const char* v, const char*) -> const char* {
         // Any whole number is taken here, 0 included, hence the separate flag. Whether such a
         // definition exists is settled later, against the stored list.
         o.haveLabelDef = true;
         return parseNumber(v, o.labelDef) ? nullptr
                                           : "--label-def needs the number of a stored definition";
     }},
    {"as-default", 0, nullptr, "with --label-def: also keep it as the start-up default",
     [](O& o, const char*, const char*) -> const char* { return o.asDefault = true, nullptr; }},
    {"sheet", 0, "PRODUCT",
     "use the common sheet PRODUCT (as --list-sheets lists it) for this\nrun (with "
     "--show-settings or --print); nothing is stored",
     [](O& o, const char* v, const char*) -> const char* { return o.sheet = v, nullptr; }},
    {"start-at", 0, "N",
     "with --print: the first page starts at label N (counted row by\nrow from 1), for a sheet "
     "whose first labels are used",
     [](O& o, const char* v, const char*) -> const char* {
         // Refusing 0 keeps it free to mean "not given". The upper limit depends on the layout, so
         // checkInput tests it once the settings are loaded; printFile then counts from 0, so 5
         // becomes index 4.
         bool ok = parseNumber(v, o.startAt) && o.startAt >= 1;
         return ok ? nullptr : "--start-at needs the number of a label, from 1";
     }},
    {"jobs", 'j', "N",
     "with --print: N processes share the pages of a long job (one\nper processor core "
     "without it; 1 prints in this process alone)",
     [](O& o, const char* v, const char*) -> const char* {
         // As with --start-at, 0 is refused because it stands for "not given", which makes
         // printFile count the processors.
         bool ok = parseNumber(v, o.jobs) && o.jobs >= 1 && o.jobs <= 256;
         return ok ? nullptr : "--jobs needs a number of processes from 1 to 256";
     }},
    {"list-sheets", 0, nullptr,
     "list the common sheets of the built-in catalogue and of the\ninstalled label template "
     "database",
     [](O& o, const char*, const char*) -> const char* { return o.listSheets = true, nullptr; }},
    {"verbose", 0, nullptr,
     "with --list-sheets: also count the sheets and what the\ndatabase holds that is left out",
     [](O& o, const char*, const char*) -> const char* { return o.verbose = true, nullptr; }},
    {"calibration-page", 0, nullptr, "print the calibration page (with --output or --printer)",
     [](O& o, const char*, const char*) -> const char* {
         return o.calibrationPage = true, nullptr;
     }},
    {"calibrate", 0, "PRINTER",
     "keep a correction for PRINTER (\"PDF\" for the built-in PDF\nprinter): move right DX and "
     "down DY inches, scale across SX and\ndown SY; 0,0 removes it",
     [](O& o, const char* v, const char* c) -> const char* {
         // Only the presence of a correction is checked here. Its numbers are left as text for
         // calibrateMode.
         o.calibrate = v;
         o.calibration = c;
         return c && *c ? nullptr : "--calibrate needs a printer and its correction DX,DY[,SX,SY]";
     },
     "DX,DY[,SX,SY]"},
    {"barcode", 0, "KIND",
     "with --print or --show-settings: the postal bar code for this\nrun: none, imb (USPS "
     "Intelligent Mail), rm4scc (Royal Mail),\nkix (PostNL) or japanpost",
     [](O& o, const char* v, const char*) -> const char* { return o.barCode = v, nullptr; }},
    {"imb", 0, "MAILER,SERVICE,BARCODEID[,SERIAL]",
     "the Intelligent Mail fields for this run; without SERIAL each\nlabel's own serial number "
     "is its serial",
     [](O& o, const char* v, const char*) -> const char* { return o.imb = v, nullptr; }},
    {"help", 'h', nullptr, "show this help and exit",
     [](O& o, const char*, const char*) -> const char* { return o.help = true, nullptr; }},
    {"version", 'V', nullptr, "show the version, copyright and licence and exit",
     [](O& o, const char*, const char*) -> const char* { return o.version = true, nullptr; }},
};
constexpr int optionCount = static_cast<int>(sizeof optionTable / sizeof optionTable[0]);
// getopt_long's value for entry k of the table: its letter, or a number above every letter.
int optionCode(int k) { return optionTable[k].letter ? optionTable[k].letter : 256 + k; }

const char* const usageHead =
    "Usage: mardex [OPTION]... [FILE]\n"
    "Print address labels on sheets of laser labels.\n"
    "\n"
    "Without options Mardex starts in a window; with FILE, an address file (records of\n"
    "lines, a CSV address list or vCard contacts), it starts with that file open.\n"
    "An option's value follows it as the next word or after \"=\" (--print=FILE); a long\n"
    "option may be shortened to any unambiguous start; \"--\" ends the options.\n"
    "\n";
const char* const usageTail =
    "\n"
    "Settings are read from Mardex.ini in $MARDEX_PROFILE_DIR, else $XDG_CONFIG_HOME/mardex,\n"
    "else ~/.config/mardex.\n"
    "\n"
    "--print exits with 0 when the job ran to its end, 1 when it could not print (the reason\n"
    "goes to standard error), 2 for a wrong command line (or no default printer and neither\n"
    "--output nor --printer), 130 when interrupted. A setting that could not be kept\n"
    "(--as-default, the next serial number) also makes the status 1.\n";

// --help: the options from the table, their descriptions from column 23.
std::string usageText() {
    std::string text = usageHead;
    for (const OptionDef& d : optionTable) {
        // Builds the left column, for example "  -j, --jobs N", which is 14 characters and gets 9
        // blanks to reach the descriptions.
        std::string left = d.letter ? std::string("  -") + d.letter + ", --" : "  --";
        left += d.name;
        if (d.value) left += std::string(" ") + d.value;
        if (d.second) left += std::string(" ") + d.second;
        std::string help = d.help;
        size_t at = 0;
        bool first = true;
        // The test is <= so that an empty help text still yields its one line; the loop really
        // ends at the break, after the piece with no newline behind it.
        while (at <= help.size()) {
            size_t nl = help.find('\n', at);
            std::string line = help.substr(at, nl == std::string::npos ? nl : nl - at);
            // At 22 characters or fewer the first help line fits beside the option with at least
            // one blank between. A longer left side, such as --calibrate with its two values at
            // 35, stands on a line of its own and the help starts below it.
            if (first && left.size() < 23) {
                text += left + std::string(23 - left.size(), ' ') + line + "\n";
            } else {
                if (first) text += left + "\n";
                text += std::string(23, ' ') + line + "\n";
            }
            first = false;
            if (nl == std::string::npos) break;
            at = nl + 1;
        }
    }
    return text + usageTail;
}

// Returns the status for a wrong command line, so a caller can report and leave in one return
// statement.
int fail(const char* message, const char* detail = "") {
    std::fprintf(stderr, "mardex: %s%s\nTry 'mardex --help' for more information.\n", message,
                 detail);
    return 2;
}

// The complaint for a word getopt_long did not take: an unknown option, or a shortened long
// option that starts more than one.
int badOption(const char* word) {
    std::string w = word;
    // A word without two dashes cannot be a shortened long option, so it is quoted as it stands.
    if (w.rfind("--", 0) != 0) return fail("unknown option ", word);
    // The position of "=" counts the two dashes, so 2 is taken off to get a length: in "--pr=x" it
    // is at 4, which leaves the two letters "pr".
    std::string name = w.substr(2, w.find('=') == std::string::npos ? w.npos : w.find('=') - 2);
    std::string matches;
    int count = 0;
    // Collects the options that begin with the typed name: "--p" finds print, printer and paper. A
    // full name such as "--print" does not come here as ambiguous, since getopt_long prefers an
    // exact match.
    for (const OptionDef& d : optionTable)
        if (!name.empty() && std::string(d.name).rfind(name, 0) == 0) {
            matches += std::string(count++ ? ", --" : "--") + d.name;
        }
    if (count > 1) {
        std::string msg = "--" + name + " is ambiguous: it starts " + matches;
        return fail(msg.c_str());
    }
    return fail("unknown option ", std::string("--" + name).c_str());
}

// Reads the options into o; 0, or the exit status after the message.
int readOptions(int argc, char** argv, CliOptions& o) {
    // Rebuilt from the table on each call, so the scanner and the help cannot disagree about which
    // options exist.
    std::vector<option> longOptions;
    std::string letters = ":"; // a missing value is told apart from an unknown option
    for (int k = 0; k < optionCount; ++k) {
        const OptionDef& d = optionTable[k];
        longOptions.push_back(
            {d.name, d.value ? required_argument : no_argument, nullptr, optionCode(k)});
        // A colon after a letter tells getopt that it takes a value. The present table gives
        // ":j:hV".
        if (d.letter) letters += std::string(1, d.letter) + (d.value ? ":" : "");
    }
    // getopt_long finds the end of the list by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    // Silences getopt's own messages, as the complaints are worded below.
    opterr = 0;
    optind = 0; // a fresh scan (GNU getopt), also when called again in one process
    for (;;) {
        // GNU getopt moves plain words behind the options as it goes, so FILE may stand before or
        // after them; the loop after this one picks it up.
        int code = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr);
        if (code == -1) break;
        // After a long option optind is already past its word, so this is the word to quote.
        // Within a group of short letters it may not have moved on yet, so an unknown letter is
        // named from optopt instead.
        const char* word = argv[optind - 1];
        if (code == '?' || code == ':') {
            int k = 0;
            // For a known option used wrongly optopt holds its code, for an unknown letter that
            // letter, and for an unknown or ambiguous long option 0. The search therefore
            // separates misuse of a table entry from a word that matches none.
            while (k < optionCount && optionCode(k) != optopt)
                ++k;
            if (optopt == 0 || k == optionCount) {
                if (optopt && code == '?') {
                    char shortName[3] = {'-', static_cast<char>(optopt), 0};
                    return fail("unknown option ", shortName);
                }
                return badOption(word);
            }
            std::string name = std::string("--") + optionTable[k].name;
            // Only an option declared with a value can give ':', so the value name is not null
            // here.
            if (code == ':')
                return fail((name + " needs a value: " + optionTable[k].value).c_str());
            // What remains is a known long option given a value it does not take, such as
            // "--help=x".
            return fail((name + " takes no value").c_str());
        }
        // One search serves both forms: -j, --jobs and a shortened --jo all return the letter's
        // code.
        int k = 0;
        while (k < optionCount && optionCode(k) != code)
            ++k;
        if (k == optionCount) return fail("unknown option ", word);
        const OptionDef& d = optionTable[k];
        std::string name = std::string("--") + d.name;
        // Catches "--output=", which getopt_long accepts with an empty value. The test of d.value
        // comes first because optarg is null for options without one.
        if (d.value && !*optarg) return fail((name + " needs a value: " + d.value).c_str());
        const char* second = nullptr;
        if (d.second) {
            if (optind >= argc)
                return fail((name + " needs " + d.value + " and " + d.second).c_str());
            // Moving optind on keeps getopt_long from reading this word again, so "-0.1,0" is not
            // taken for short options.
            second = argv[optind++];
        }
        // The first complaint ends the scan. o may then be partly filled, which does no harm since
        // mardexMain leaves on a nonzero status without using it.
        if (const char* complaint = d.take(o, optarg, second)) return fail(complaint);
        // As GNU programs do, --help and --version answer at once, whatever follows.
        if (o.help || o.version) return 0;
    }
    for (int i = optind; i < argc; ++i) {
        if (o.openFile) return fail("only one address file can be opened: ", argv[i]);
        o.openFile = argv[i];
    }
    return 0;
}

const char* const versionText =
    "mardex " MARDEX_VERSION "\n"
    "Copyright (C) " MARDEX_COPYRIGHT "\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

} // namespace

// Works in a fixed order: scan, help or version, combinations that make no sense, then the one
// chosen mode, and the window last. The checks come before any mode starts, so a command line
// refused here has printed and stored nothing.
int mardexMain(int argc, char** argv) {
    CliOptions o;
    if (int status = readOptions(argc, argv, o)) return status;
    if (o.help) {
        std::fputs(usageText().c_str(), stdout);
        // Output to a file or pipe is buffered, so a full disk may show only at the flush;
        // checking it lets the status report the lost text.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (o.version) {
        std::fputs(versionText, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (o.asDefault && !o.haveLabelDef) return fail("--as-default goes with --label-def N");
    // The general count below would refuse this pair too; testing it first gives the shorter
    // message.
    if (o.showSettings && o.printFile) return fail("--show-settings and --print go separately");
    // Each term adds 0 or 1. More than one mode is refused, and the same count later tells whether
    // FILE was given beside a mode.
    int modes = o.showSettings + (o.printFile != nullptr) + o.listSheets + o.calibrationPage +
                (o.calibrate != nullptr);
    if (modes > 1)
        return fail("--show-settings, --print, --list-sheets, --calibration-page and --calibrate "
                    "go separately");
    if (o.sheet && o.haveLabelDef) return fail("--sheet and --label-def go separately");
    if (o.startAt && (!o.printFile || o.replicate))
        return fail("--start-at goes with --print FILE (Replicate fills a whole sheet)");
    if (o.jobs && !o.printFile) return fail("--jobs goes with --print FILE");
    if (o.openFile && modes > 0)
        return fail("FILE opens in the window; use --print FILE to print it without one");
    if ((o.barCode || o.imb) && !o.printFile && !o.showSettings)
        return fail("--barcode and --imb go with --print FILE or --show-settings");
    if (o.verbose && !o.listSheets) return fail("--verbose goes with --list-sheets");
    if (o.listSheets) return listSheets(o.verbose);
    if (o.calibrate) {
        if (o.haveLabelDef || o.sheet || o.output || o.printer || o.paper || o.haveCopies ||
            o.replicate)
            return fail("--calibrate goes alone");
        useCommandLineVoice();
        return calibrateMode(argc, argv, o);
    }
    if (o.calibrationPage) {
        if (o.haveLabelDef || o.sheet || o.haveCopies || o.replicate)
            return fail("--calibration-page goes with --output or --printer and --paper only");
    } else if (!o.printFile && (o.output || o.printer || o.paper || o.haveCopies || o.replicate)) {
        return fail("--output, --printer, --paper, --copies and --replicate go with --print FILE");
    }
    // Filled only to test the paper name early and then dropped; choosePrinter looks the name up
    // again for the real settings.
    DEVMODE probe{};
    if (o.paper && !PrintPaperFromName(o.paper, &probe)) return fail("unknown paper ", o.paper);
    // Case is ignored, so "pdf" names the built-in printer too. Together with --output it is
    // accepted, while any other queue with --output is refused.
    bool pdfPrinter = o.printer && strcasecmp(o.printer, PDF_PRINTER_DEVICE) == 0;
    if (o.output && o.printer && !pdfPrinter) return fail("--output and --printer go separately");
    if (pdfPrinter && !o.output)
        return fail("--printer " PDF_PRINTER_DEVICE " (the built-in PDF printer) needs --output "
                    "FILE.pdf");
    if (pdfPrinter) o.printer = nullptr; // --output alone says the PDF printer
    if (o.showSettings || o.printFile || o.calibrationPage) {
        useCommandLineVoice();
        installResources();
    }
    // At most one of these three can hold, as the count above let only one mode through, so their
    // order does not matter.
    if (o.calibrationPage) return printCalibrationPageMode(argc, argv, o);
    if (o.showSettings) return showSettings(argc, argv, o);
    if (o.printFile) return printFile(argc, argv, o);
    if (o.haveLabelDef || o.sheet)
        return fail("--label-def and --sheet go with --show-settings or --print");
    // Declared outside the block below because windowArgs points into its buffer, which must last
    // until PlatformWinMain returns.
    std::string path;
    if (o.openFile) {
        struct stat st;
        // For a folder stat succeeds and access is not reached, so errno stays 0 and the message
        // can say that it is a folder. An old error left in errno would be reported instead.
        errno = 0;
        // With a display the window program opens and says why in a message box: a file
        // opened from the file manager has no terminal to read a line on.
        if ((stat(o.openFile, &st) != 0 || S_ISDIR(st.st_mode) || access(o.openFile, R_OK) != 0) &&
            !PlatformHasDisplay()) {
            std::fprintf(stderr, "mardex: cannot read the address file %s: %s\n", o.openFile,
                         errno ? std::strerror(errno) : "it is a folder");
            return 1;
        }
        path = absolutePath(o.openFile);
    }
    // Comes after the file check, so that without a display an unreadable FILE is reported first.
    if (!PlatformHasDisplay()) {
        std::fprintf(stderr, "mardex: no display to open a window on (DISPLAY is not set).\n"
                             "Try 'mardex --help' for the modes that need no display.\n");
        return 1;
    }
    if (o.openFile) {
        // The window program gets the file's full path as its command line.
        char* windowArgs[] = {argv[0], path.data(), nullptr};
        // The count covers the program name and the path; the null after them ends the list as in
        // an ordinary argv.
        return PlatformWinMain(2, windowArgs);
    }
    return PlatformWinMain(argc, argv);
}
