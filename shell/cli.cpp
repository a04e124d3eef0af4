// The mardex command line: the program in a window, or one of the modes that need no display.
#include "shell/cli.h"

#include "labeldefs/labeldefs.h"
#include "platform/platform.h"
#include "shell/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "Usage: mardex [OPTION]...\n"
    "Print address labels on sheets of laser labels.\n"
    "\n"
    "Without options Mardex starts in a window.\n"
    "\n"
    "  --show-settings      print the settings in use, one \"name: value\" line each\n"
    "  --label-def N        first apply stored label definition N, as choosing it in the\n"
    "                       Label dialog would\n"
    "  --as-default         with --label-def: also keep it as the start-up default\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Settings are read from Mardex.ini in $MARDEX_PROFILE_DIR, else $XDG_CONFIG_HOME/mardex,\n"
    "else ~/.config/mardex.\n";

struct Options {
    bool showSettings = false;
    bool asDefault = false;
    bool haveLabelDef = false;
    long labelDef = 0;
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
    const int listId = 314;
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
    if (o.showSettings) return showSettings(argc, argv, o);
    if (o.haveLabelDef) return fail("--label-def goes with --show-settings");
    if (!PlatformHasDisplay()) {
        std::fprintf(stderr, "mardex: no display to open a window on (DISPLAY is not set).\n"
                             "Try 'mardex --help' for the modes that need no display.\n");
        return 1;
    }
    return PlatformWinMain(argc, argv);
}
