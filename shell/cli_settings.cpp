// mardex --show-settings: the settings in use, one "name: value" line each, and the stored
// label definitions as the Label dialog lists them.
#include "shell/cli_internal.h"

#include "platform/print.h"
#include "print/calibration.h"
#include "print/printjob.h"
#include "print/postal.h"

#include "common/state.h"
#include "shell/session.h"
#include "labeldefs/labeldefs.h"
#include "platform/platform.h"
#include "resources/resource_ids.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Applies the command line's choices to the loaded settings and prints the result. showSettings
// drives it: it starts the platform headless and loads the settings, then takes the bar code
// options, a stored label definition and a catalogue sheet in that order, and at last prints from
// the shared globals such as currentLayout and barCodeSettings. The definitions are read back out
// of a hidden list box, and the same text lines serve both to find a definition by its number and
// to print the list. A choice that fails returns its exit status at once, before printSettings
// runs.
LRESULT hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// The name goes in front of each line so that the current and the default layout can be told apart
// in one listing. Sizes, margins and gaps are strings and print as stored, with no conversion.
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
    std::printf("%s.paper: %s\n", name, l.paper.c_str());
}

// Whether the current sheet fits the paper it prints on: its own, else the PDF printer's.
void printSheetFit() {
    char paper[32];
    if (currentLayout.paper.empty())
        PrintDefaultPaper(paper, sizeof paper);
    else
        std::snprintf(paper, sizeof paper, "%s", currentLayout.paper.c_str());
    DEVMODE dm{};
    // A paper name that gives no DEVMODE leaves the sheetFitsPaper line out; the rest of the
    // listing still follows.
    if (!PrintPaperFromName(paper, &dm)) return;
    // A DEVMODE gives paper sizes in tenths of a millimetre. Dividing by 10 last keeps the tenths
    // even in whole numbers: a width of 2159 counts as 215.9 mm, where dividing first could leave
    // 215.
    std::string past = sheetPastPaper(static_cast<Length>(dm.dmPaperWidth) * LENGTH_PER_MM / 10,
                                      static_cast<Length>(dm.dmPaperLength) * LENGTH_PER_MM / 10);
    // An empty result means that nothing runs past the paper. The temporary strings live until the
    // end of the whole printf statement, so their c_str pointers hold during the call.
    std::printf("sheetFitsPaper: %s\n",
                past.empty() ? (std::string("yes, on ") + paper).c_str()
                             : ("no, on " + std::string(paper) + ": " + past).c_str());
}

void printSettings(const std::vector<std::string>& lines) {
    char path[1024];
    GetPrivateProfilePath(PROFILE_FILE, path, sizeof path);
    std::printf("profile: %s\n", path);
    printLayout("currentLayout", currentLayout);
    printLayout("defaultLayout", defaultLayout);
    printSheetFit();
    std::printf("serialNumbering: %d\n", serialNumbering);
    std::printf("serialNext: %d\n", serialNext);
    std::printf("serialPrefix: %s\n", serialPrefix.c_str());
    std::printf("serialFillChar: %s\n", serialFillChar.c_str());
    std::printf("saveSerial: %d\n", saveSerial);
    std::printf("intelligentFonting: %d\n", intelligentFonting);
    std::printf("requiredFields:");
    for (int k = 0; k < 10; ++k)
        std::printf(" %d", requiredFields[k]);
    std::printf("\n");
    std::printf("labelDefCount: %d\n", labelDefCount);
    std::printf("currentDefNumber: %d\n", currentDefNumber);
    // cellCount comes from the layout while the table has a fixed size, so the second test keeps
    // the loop from reading past the table's end.
    for (int k = 0; k < currentLayout.cellCount && k < CELL_TABLE_SIZE; ++k)
        std::printf("cell.%d: %d %d\n", k, cellTable[k].row, cellTable[k].column);
    for (const std::string& line : lines) {
        std::string shown;
        // A tab between columns is written as a backslash and a t, so the field borders stay
        // visible in the output.
        for (char c : line)
            shown += c == '\t' ? std::string("\\t") : std::string(1, c);
        std::printf("labelDef: %s\n", shown.c_str());
    }
    const BarCodeSettings& b = barCodeSettings;
    std::printf("barCode: %s\n", barCodeKindName(b.kind));
    std::printf("barCode.barcodeId: %s\n", b.barcodeId.c_str());
    std::printf("barCode.serviceType: %s\n", b.serviceType.c_str());
    std::printf("barCode.mailerId: %s\n", b.mailerId.c_str());
    std::printf("barCode.serial: %s\n", b.serial.empty() ? "each label's own" : b.serial.c_str());
    std::printf("barCode.position: %s\n", b.above ? "above" : "below");
    for (const auto& [device, value] : storedCalibrations())
        std::printf("calibration.%s: %s\n", device.c_str(), value.c_str());
}

} // namespace

// A result of 0 from GetProfileWriteError means no failed write. Otherwise the text it put in
// reason completes the message, and the caller turns false into exit status 1.
bool settingsKept() {
    char reason[4096 + 256];
    if (GetProfileWriteError(reason, sizeof reason) == 0) return true;
    std::fprintf(stderr, "mardex: the settings could not be kept in %s\n", reason);
    return false;
}

// Returns 0, or 2 after a message. --imb alone selects the IMB kind, --imb with another kind such
// as kix is refused, and --barcode imb alone relies on the fields already in barCodeSettings.
int applyBarCodeOptions(const CliOptions& o) {
    // The work is done on a copy that starts as the stored kind: without either option the kind
    // stays as it was, and an unknown name does not reach the settings.
    int kind = barCodeSettings.kind;
    if (o.barCode && !parseBarCodeKind(o.barCode, kind)) {
        std::fprintf(stderr, "mardex: --barcode takes none, imb, rm4scc, kix or japanpost\n");
        return 2;
    }
    if (o.imb) {
        if (o.barCode && kind != BARCODE_KIND_IMB) {
            std::fprintf(stderr, "mardex: --imb goes with --barcode imb\n");
            return 2;
        }
        kind = BARCODE_KIND_IMB;
        if (const char* wrong = parseImbOption(o.imb, barCodeSettings)) {
            std::fprintf(stderr, "mardex: %s\n", wrong);
            return 2;
        }
    }
    barCodeSettings.kind = kind;
    // The fields are checked here only when --barcode was given, so a stored IMB kind does not by
    // itself stop the settings from being shown.
    if (kind == BARCODE_KIND_IMB && o.barCode)
        if (const char* wrong = checkImbFields(barCodeSettings)) {
            std::fprintf(stderr, "mardex: %s (give them with --imb)\n", wrong);
            return 2;
        }
    return 0;
}

// Each call builds a list box, has fillLabelDefList fill it and copies the texts out, so the
// result is a snapshot that does not follow later changes.
std::vector<std::string> labelDefListLines() {
    const int listId = IDC_LDEF_LIST;
    WNDCLASS wc = {};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = appInstance;
    wc.lpszClassName = "MardexSettingsHost";
    // The result is not looked at because showSettings can call this twice: the class of the first
    // call is still registered and serves the second window.
    RegisterClass(&wc);
    HWND host = CreateWindow("MardexSettingsHost", "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                             appInstance, nullptr);
    // A child window passes its control id in the menu argument; SendDlgItemMessage finds the list
    // by that id.
    CreateWindow("LISTBOX", "", WS_CHILD | LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_VSCROLL, 0,
                 0, 400, 300, host, reinterpret_cast<HMENU>(static_cast<uintptr_t>(listId)),
                 appInstance, nullptr);
    fillLabelDefList(host, listId);
    std::vector<std::string> lines;
    int count = static_cast<int>(SendDlgItemMessage(host, listId, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int len = static_cast<int>(SendDlgItemMessage(host, listId, LB_GETTEXTLEN, i, 0));
        // LB_GETTEXTLEN does not count the closing zero, hence one byte more. An error result,
        // which is negative, counts as length 0.
        std::string text(static_cast<size_t>(len < 0 ? 0 : len) + 1, '\0');
        SendDlgItemMessage(host, listId, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        lines.push_back(text);
    }
    // This destroys the child list box too; the texts are already copied.
    DestroyWindow(host);
    return lines;
}

// n counts from zero and the shown numbers from one, so n = 0 looks for the line numbered 1. The
// number in the line decides, not its place, because the list box sorts by text. A negative n
// matches nothing.
bool applyStoredDefinition(long n, bool asDefault, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (n >= 0 && lineDisplayNumber(line.c_str()) == n + 1) {
            applyLabelDef(line.c_str(), asDefault ? 1 : 0);
            // Read only after applyLabelDef has run, so that the number follows the layout now in
            // use.
            currentDefNumber = currentLayout.chosenDefNumber;
            return true;
        }
    return false;
}

int showSettings(int argc, char** argv, const CliOptions& o) {
    PlatformInitHeadless(argc, argv);
    loadStartupSettings();
    if (int status = applyBarCodeOptions(o)) return status;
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
    if (int status = useSheetOption(o, "nothing was changed")) return status;
    printSettings(lines);
    // Called before the flush is tested: inside the condition below, a failed flush would skip its
    // message.
    bool kept = settingsKept();
    return std::fflush(stdout) == 0 && kept ? 0 : 1;
}
