// The command line's sheet and printer modes: the built-in catalogue of common sheets, the
// calibration page, and a printer's stored correction.
#include "shell/cli_internal.h"

#include "common/state.h"
#include "shell/session.h"
#include "labeldefs/catalog.h"
#include "platform/platform.h"
#include "print/calibration.h"
#include "platform/print.h"
#include "print/printer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

// Lists the catalogue, puts one of its sheets to use, prints the calibration page or stores a
// printer's correction. Each function returns an exit status: 0 when done, 2 for a request that is
// refused and 1 for one that could not be carried out. useSheetOption is a step inside other modes
// and expects them to have loaded the settings, while the two printer modes start the platform
// themselves. Error messages go to standard error, so that standard output holds results only.
int listSheets(bool verbose) {
    const std::vector<CatalogSheet>& sheets = offeredSheets();
    const TemplateDatabaseReport& db = templateDatabaseReport();
    for (const std::string& problem : db.problems)
        std::fprintf(stderr, "mardex: template left out: %s\n", problem.c_str());
    // The heading and the rows use the same field widths. These are minimum widths: a longer value
    // is not cut but pushes the rest of its row to the right.
    std::printf("%-10s %-10s %-7s %-8s %-6s %-6s %-5s %-5s %-5s %-6s %-10s %s\n", "brand",
                "product", "paper", "labels", "width", "height", "top", "left", "gap", "rowgap",
                "source", "description");
    int builtIn = 0;
    for (const CatalogSheet& s : sheets) {
        char labels[16];
        // Columns come before rows: a sheet with 3 columns and 10 rows reads 3x10.
        std::snprintf(labels, sizeof labels, "%dx%d", s.columns, s.rows);
        std::string description = s.description;
        if (!s.sameAs.empty()) description += " (as " + s.sameAs + ")";
        std::printf("%-10s %-10s %-7s %-8s %-6s %-6s %-5s %-5s %-5s %-6s %-10s %s\n",
                    s.brand.c_str(), s.productCode.c_str(), s.paper.c_str(), labels,
                    s.width.c_str(), s.height.c_str(), s.topMargin.c_str(), s.leftMargin.c_str(),
                    s.columnGap.c_str(), s.rowGap.c_str(), s.source.c_str(), description.c_str());
        if (s.source == "built-in") ++builtIn;
    }
    if (verbose) {
        std::printf("sheets: %d (built-in %d, template database %d)\n",
                    static_cast<int>(sheets.size()), builtIn, db.sheets);
        std::printf("template files read: %d\n", db.files);
        std::printf("left out: %d built-in already, %d of other shapes or sizes, %d of several "
                    "layouts, %d aliases of nothing offered, %d unreadable\n",
                    db.shadowed, db.otherShapes, db.severalLayouts, db.unresolved,
                    static_cast<int>(db.problems.size()));
    }
    // Output is buffered, so a failed write, as on a full disk, may show only at this flush; it
    // gives status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Without --sheet this succeeds and does nothing, so a caller need not test for the option.
// nothingDone ends both messages and lets the caller say what was left undone; showSettings passes
// "nothing was changed".
int useSheetOption(const CliOptions& o, const char* nothingDone) {
    if (!o.sheet) return 0;
    const CatalogSheet* sheet = findCatalogSheet(o.sheet);
    if (!sheet) {
        std::fprintf(stderr,
                     "mardex: no sheet %s in the catalogue (mardex --list-sheets lists them); %s\n",
                     o.sheet, nothingDone);
        return 2;
    }
    if (!useCatalogSheet(*sheet)) {
        std::fprintf(stderr, "mardex: the sheet %s has more labels than Mardex lays out; %s\n",
                     o.sheet, nothingDone);
        return 1;
    }
    return 0;
}

// The refusal comes before a printer is chosen and gives 2; a page that does not print gives 1.
// The device name for the last message is read after choosePrinter has run.
int printCalibrationPageMode(int argc, char** argv, const CliOptions& o) {
    PlatformInitHeadless(argc, argv);
    loadStartupSettings();
    if (refuseWithoutDefaultPrinter(o)) return 2;
    choosePrinter(o);
    if (!printCalibrationPage(nullptr)) {
        std::fprintf(stderr, "mardex: the calibration page was not printed\n");
        return 1;
    }
    std::fprintf(stderr, "mardex: calibration page printed on %s\n", printerNames.device.c_str());
    return 0;
}

int calibrateMode(int argc, char** argv, const CliOptions& o) {
    // The name becomes a key of the profile, so it is checked before anything else. The later
    // messages can then print it as typed.
    if (!calibrationKeyName(o.calibrate)) {
        // The name is not echoed: it may hold control characters.
        std::fprintf(stderr, "mardex: the printer name cannot be a key of Mardex.ini: it holds a "
                             "control character or \"=\", begins with \"[\" or \";\", or has "
                             "blanks at either end\n");
        return 2;
    }
    Calibration c;
    // Both arguments are checked before the platform starts, so a mistyped one costs no printer
    // listing.
    if (!parseCalibration(o.calibration, c)) {
        std::fprintf(
            stderr,
            "mardex: %s is no correction: DX,DY or DX,DY,SX,SY in decimal inches and scales, moves "
            "of at most 2 inches and scales between 0.5 and 2\n",
            o.calibration);
        return 2;
    }
    PlatformInitHeadless(argc, argv);
    // Only a printer there is can be calibrated: a mistyped queue would keep a correction no
    // job ever reads.
    char entries[256][128];
    // The cap keeps the loop inside the array even if the returned count is larger than the 256
    // rows.
    int count = std::min(PrintListPrinters(entries, 256), 256);
    std::string known;
    bool found = false;
    for (int k = 0; k < count; ++k) {
        // The device name ends at the first comma: "Laser,driver,port" gives "Laser". An entry
        // without a comma is taken whole.
        std::string device(entries[k], std::strcspn(entries[k], ","));
        // Names must match exactly, except that the first entry also matches in other letter case:
        // "LASER" finds "Laser" in place 0 but not in place 1.
        found = found || device == o.calibrate ||
                (k == 0 && strcasecmp(device.c_str(), o.calibrate) == 0);
        known += (k ? ", " : "") + device;
    }
    if (!found) {
        std::fprintf(stderr, "mardex: no printer %s; known: %s\n", o.calibrate, known.c_str());
        return 2;
    }
    if (!writeCalibration(o.calibrate, c)) {
        char reason[4096 + 256];
        // The reason is printed only if a profile write error was recorded; otherwise the message
        // names just the file.
        if (GetProfileWriteError(reason, sizeof reason) > 0)
            std::fprintf(stderr, "mardex: the correction for %s could not be stored in %s\n",
                         o.calibrate, reason);
        else
            std::fprintf(stderr,
                         "mardex: the correction for %s could not be stored in Mardex.ini\n",
                         o.calibrate);
        return 1;
    }
    // The correction is read back from the store, so the line shows what later reads will get and
    // not merely what was typed.
    std::printf("calibration.%s: %s\n", o.calibrate,
                formatCalibration(readCalibration(o.calibrate)).c_str());
    return 0;
}
