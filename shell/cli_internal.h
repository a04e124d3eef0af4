// Inside the command line: its options, and the two modes that need no display.
#pragma once

#include <string>
#include <vector>

struct CliOptions {
    bool showSettings = false;
    bool asDefault = false;
    bool haveLabelDef = false;
    long labelDef = 0;
    const char* printFile = nullptr;
    const char* openFile = nullptr; // FILE, to open in the window
    const char* output = nullptr;
    const char* printer = nullptr;
    const char* paper = nullptr;
    bool haveCopies = false;
    long copies = 1;
    bool replicate = false;
    const char* sheet = nullptr;       // --sheet PRODUCT: a sheet of the catalogue, not stored
    long startAt = 0;                  // --start-at N: the first free label (from 1), 0 for none
    long jobs = 0;                     // --jobs N: processes printing; 0 for one per core
    bool listSheets = false;           // --list-sheets
    bool verbose = false;              // --verbose: with --list-sheets, what was left out
    bool calibrationPage = false;      // --calibration-page
    const char* calibrate = nullptr;   // --calibrate PRINTER VALUE: the printer ...
    const char* calibration = nullptr; // ... and its "dx,dy[,sx,sy]"
    bool help = false;                 // -h, --help
    bool version = false;              // -V, --version
    const char* barCode = nullptr;     // --barcode KIND, for this run
    const char* imb = nullptr;         // --imb MAILER,SERVICE,BARCODEID[,SERIAL], for this run
};

// --show-settings: the settings in use, one "name: value" line each (cli_settings.cpp).
int showSettings(int argc, char** argv, const CliOptions& o);
// --print FILE: every address of the file printed page after page (cli_print.cpp).
int printFile(int argc, char** argv, const CliOptions& o);

// --barcode and --imb over the stored bar code choice, after loadSettings; 0, or the exit
// status after the field's message (cli_settings.cpp).
int applyBarCodeOptions(const CliOptions& o);

// path made absolute against the working folder (cli_print.cpp).
std::string absolutePath(const char* path);

// Every profile write of a command-line run must have reached the file: a failure is said on
// standard error (with the system's reason) and makes the run end with 1 (cli_settings.cpp).
bool settingsKept();

// --list-sheets, --calibration-page and --calibrate (cli_sheets.cpp).
int listSheets(bool verbose);
int printCalibrationPageMode(int argc, char** argv, const CliOptions& o);
int calibrateMode(int argc, char** argv, const CliOptions& o);
// Makes the catalogue sheet of --sheet the layout in use; 0, or the exit status after its
// message.
int useSheetOption(const CliOptions& o, const char* nothingDone);
// Message boxes of a run without windows go to standard error as "mardex: what went wrong"
// (cli_print.cpp).
void useCommandLineVoice();
// Without --output or --printer and with no default printer: says so, true (exit 2).
bool refuseWithoutDefaultPrinter(const CliOptions& o);
// --output: the built-in PDF printer into that file; --printer: that CUPS queue; with
// neither, the default printer (cli_print.cpp).
void choosePrinter(const CliOptions& o);

// The lines of the Label dialog's list, in the list's order, from a real list box.
std::vector<std::string> labelDefListLines();
// Applies stored definition n as a click on its line in the Label dialog's list does; false
// when the list has no such line.
bool applyStoredDefinition(long n, bool asDefault, const std::vector<std::string>& lines);
